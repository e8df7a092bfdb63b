/*
 * Supplies raw material for ids: random bytes from getrandom and the hardware address of the
 * lowest-numbered interface that is not the loopback.
 */
#include "backend/posix/systemid.h"

#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <sys/random.h>

#include <cerrno>
#include <climits>
#include <cstring>

namespace posixid {

bool RandomBytes(uint8_t* out, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    // getrandom may return fewer bytes than asked or be interrupted by a signal, so EINTR is
    // retried and each pass continues at done.
    const ssize_t got = getrandom(out + done, size - done, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(got);
  }
  return true;
}

bool FirstNetworkAddress(uint8_t out[6]) {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return false;
  // INT_MAX means nothing found yet; each accepted interface lowers it, so the smallest index
  // wins, and out is not written when none qualifies.
  int bestIndex = INT_MAX;
  for (ifaddrs* it = list; it; it = it->ifa_next) {
    if (!it->ifa_addr || it->ifa_addr->sa_family != AF_PACKET || (it->ifa_flags & IFF_LOOPBACK)) continue;
    const auto* link = reinterpret_cast<const sockaddr_ll*>(it->ifa_addr);
    if (link->sll_halen != 6 || link->sll_ifindex >= bestIndex) continue;
    bool zero = true;
    for (int i = 0; i < 6; ++i) zero = zero && link->sll_addr[i] == 0;
    if (zero) continue;
    bestIndex = link->sll_ifindex;
    std::memcpy(out, link->sll_addr, 6);
  }
  freeifaddrs(list);
  return bestIndex != INT_MAX;
}

}  // namespace posixid
