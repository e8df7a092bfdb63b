/*
 * Supplies the stdio versions of the loader's file operations and the ChunkFileReader block
 * source. Fill first drains a byte put back by Unget. It then calls the read operation until the
 * request is met or a zero read marks the end. Next hands out blocks of up to 512 bytes. In text
 * mode, Next drops the CR of each CR LF and uses held_cr_ to carry a CR across block boundaries.
 */
#include "lua/chunkfile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace qxlua {

namespace {

constexpr size_t kBlock = 512;

void* DiskOpen(void*, const char* name, int, std::string* error) {
  std::FILE* f = std::fopen(name, "rb");
  if (!f) *error = std::strerror(errno);
  return f;
}

size_t DiskRead(void*, void* file, char* buffer, size_t n, std::string* error) {
  auto* f = static_cast<std::FILE*>(file);
  const size_t got = std::fread(buffer, 1, n, f);
  // A failing fread can leave errno at 0, so EIO still yields a message; a non-empty error is what
  // callers test for failure.
  if (got == 0 && std::ferror(f)) *error = std::strerror(errno ? errno : EIO);
  return got;
}

void DiskClose(void*, void* file) { std::fclose(static_cast<std::FILE*>(file)); }

}  // namespace

const ChunkFileOps& DiskChunkFileOps() {
  static const ChunkFileOps ops{DiskOpen, DiskRead, DiskClose, nullptr};
  return ops;
}

size_t ChunkFileReader::Fill(char* out, size_t n) {
  size_t have = 0;
  if (has_pending_ && n > 0) {
    out[have++] = pending_;
    has_pending_ = false;
  }
  while (have < n && !ended_) {
    const size_t got = ops_.read(ops_.ud, file_, out + have, n - have, &error_);
    if (got == 0) {
      ended_ = true;
      break;
    }
    have += got;
  }
  return have;
}

const char* ChunkFileReader::Next(size_t* size) {
  if (!text_) {
    *size = Fill(block_, kBlock);
    return *size ? block_ : nullptr;
  }
  // Text mode: CR LF becomes LF; a CR at a block end waits for the next byte.
  size_t out = 0;
  // A block can yield nothing, for example a lone CR that is now held, so reading repeats until
  // there is output or the end is reached.
  while (out == 0) {
    // Reading 511 raw bytes leaves room for a held CR, so at most 1 + 511 = 512 bytes reach
    // block_.
    const size_t got = Fill(raw_, kBlock - 1);
    if (got == 0) {
      if (held_cr_) {
        held_cr_ = false;
        block_[out++] = '\r';
      }
      break;
    }
    size_t i = 0;
    if (held_cr_) {
      held_cr_ = false;
      // A held CR followed by LF is dropped, and the loop still copies that LF from raw_[0].
      if (raw_[0] != '\n') block_[out++] = '\r';
    }
    for (; i < got; i++) {
      const char c = raw_[i];
      if (c == '\r') {
        if (i + 1 < got) {
          if (raw_[i + 1] == '\n') continue;
        } else {
          held_cr_ = true;
          continue;
        }
      }
      block_[out++] = c;
    }
  }
  *size = out;
  return out ? block_ : nullptr;
}

}  // namespace qxlua
