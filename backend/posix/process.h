#pragma once
// The running program's own facts: its path, the current folder and the
// environment.

#include <cstddef>
#include <string>

namespace posixprocess {

// Canonical path of the executable (from /proc/self/exe); empty on failure.
std::string ProgramPath();
// The current folder with a closing "/"; empty on failure.
std::string CurrentFolder();
bool SetCurrentFolder(const std::string& folder);
// Whether a process with this id runs (one of another user counts too).
bool IsProcessRunning(int pid);
// An environment variable, or fallback when it is unset.
std::string GetEnv(const std::string& name, const std::string& fallback = {});
// A write past the process's file-size limit (ulimit -f) fails with an error
// the caller logs, like a full disk, instead of the signal ending the program.
void FailWritesPastFileSizeLimit();
// Start-up frees and makes the same large blocks again and again (the
// display's test frames, decoded pictures, pixel copies, the driver's shader
// work). Handed back to the system each time, every page of the next block
// is faulted in anew, which costs more than the work itself; so until
// SettleHeapAfterStartup the heap keeps what is freed for the next block.
// A helper thread also makes the first pages ahead of the heap's used part
// while the main thread goes on (see process.cpp).
void KeepFreedMemoryDuringStartup();
// From here on large blocks (decoded pictures, pixel copies) go straight
// back to the system when freed instead of staying in the heap for its
// lifetime, and the heap's free pages are handed back now.
void SettleHeapAfterStartup();

// Until the heap settles, a block of 2 MiB or more for pixels starts on a
// 2 MiB boundary and is made of huge pages where the system allows: one
// fault then makes 2 MiB where 4 KiB pages take 512, each of them costly on
// a virtual machine. Null when the block is smaller, the start is over or
// the system refuses: the caller then allocates as usual. The block is not
// cleared; it is freed with std::free.
void* AllocateStartupPixels(size_t bytes);

// While it lives, until the heap settles, the next large block the heap
// carves from its free top (a driver's storage for a picture of `bytes`)
// starts on a 2 MiB boundary and is made of huge pages, as above.
class HugePagesForNextBlock {
 public:
  explicit HugePagesForNextBlock(size_t bytes);
  ~HugePagesForNextBlock();
  HugePagesForNextBlock(const HugePagesForNextBlock&) = delete;
  HugePagesForNextBlock& operator=(const HugePagesForNextBlock&) = delete;

 private:
  void* filler_ = nullptr;
  char* begin_ = nullptr;
  size_t length_ = 0;
};

}  // namespace posixprocess
