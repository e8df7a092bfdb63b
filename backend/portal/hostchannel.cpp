/*
 * Always fails here: no channel is opened, and error tells why.
 */
#include "backend/portal/hostchannel.h"

std::unique_ptr<HostChannel> OpenHostChannel(std::string& error) {
  error = "portal hosting is not available on this platform";
  return nullptr;
}
