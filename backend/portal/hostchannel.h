// The link to a portal that hosts the program in its own container window:
// commands go to the host as user messages of two 32-bit words each.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class HostChannel {
 public:
  virtual ~HostChannel() = default;
  // One user message to the host window; a vanished host goes unnoticed.
  virtual void Post(uint32_t wParam, uint32_t lParam) = 0;
};

// The channel to the host of this process; null with the reason in `error`
// when there is none (no portal can host a program on this platform).
std::unique_ptr<HostChannel> OpenHostChannel(std::string& error);
