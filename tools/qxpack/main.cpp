// qxpack: makes and lists pack files ("QXPK").
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/files/packwriter.h"

namespace fs = std::filesystem;

namespace {

void Usage(std::FILE* out) {
  std::fputs(
      "usage: qxpack create <pack.qxp> <folder>   pack every file below <folder>,\n"
      "                                            named by its path relative to it\n"
      "       qxpack list <pack.qxp>              print offset, size and name of each entry\n"
      "       qxpack cat <pack.qxp> <name>        write one entry to standard output\n",
      out);
}

// Reads the whole file as raw bytes. Reaching end of file is normal; only a hard stream error
// (bad) counts as failure.
bool ReadFile(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// Prints the message with the tool prefix and returns exit code 1, so callers can return its
// result directly.
int Fail(const std::string& message) {
  std::fprintf(stderr, "qxpack: %s\n", message.c_str());
  return 1;
}

int Create(const std::string& packPath, const std::string& folder) {
  std::error_code ec;
  // The error_code overloads keep filesystem errors from throwing; a missing or unreadable folder
  // is reported as not a folder.
  if (!fs::is_directory(folder, ec)) return Fail("not a folder: " + folder);
  std::vector<fs::path> files;
  // Iteration stops at the first error, which is reported below. Only regular files are collected,
  // so directories produce no entries of their own.
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file()) files.push_back(it->path());
  if (ec) return Fail("cannot list " + folder + ": " + ec.message());
  std::vector<TPackEntry> entries;
  for (const fs::path& f : files) {
    TPackEntry e;
    // Names are paths relative to the folder with forward slashes, e.g. folder/a/b.txt becomes
    // a/b.txt.
    e.name = fs::relative(f, folder).generic_string();
    if (!ReadFile(f.string(), e.data)) return Fail("cannot read " + f.string());
    entries.push_back(std::move(e));
  }
  // Sorting by name fixes the entry order, so the pack does not depend on the order the directory
  // listing returns.
  std::sort(entries.begin(), entries.end(), [](const TPackEntry& a, const TPackEntry& b) { return a.name < b.name; });
  std::string bytes, error;
  if (!BuildPack(entries, bytes, error)) return Fail(error);
  std::ofstream out(packPath, std::ios::binary);
  if (!out || !out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())))
    return Fail("cannot write " + packPath);
  return 0;
}

int List(const std::string& packPath, const char* only) {
  std::string bytes, error;
  if (!ReadFile(packPath, bytes)) return Fail("cannot read " + packPath);
  std::vector<TPackListing> listing;
  if (!ListPack(bytes, listing, error)) return Fail(packPath + ": " + error);
  if (only) {
    // The reader lower-cases names and lets a later entry win.
    auto lower = [](std::string s) {
      for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      return s;
    };
    const TPackListing* found = nullptr;
    for (const TPackListing& l : listing)
      if (lower(l.name) == lower(only)) found = &l;
    if (!found) return Fail(std::string("no entry ") + only);
    // The entry's bytes are copied unchanged out of the pack at its listed offset and size.
    std::fwrite(bytes.data() + found->offset, 1, found->size, stdout);
    return 0;
  }
  for (const TPackListing& l : listing) std::printf("%10u %10u %s\n", l.offset, l.size, l.name.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    Usage(stdout);
    return 0;
  }
  // Each command is chosen by its word and an exact argument count; cat reuses List with the entry
  // name to look up.
  if (argc == 4 && std::strcmp(argv[1], "create") == 0) return Create(argv[2], argv[3]);
  if (argc == 3 && std::strcmp(argv[1], "list") == 0) return List(argv[2], nullptr);
  if (argc == 4 && std::strcmp(argv[1], "cat") == 0) return List(argv[2], argv[3]);
  // Any other command line prints usage to standard error and exits 2.
  Usage(stderr);
  return 2;
}
