// Sockets over the BSD interface. Sockets are made close-on-exec so started
// programs do not inherit them; sends never raise SIGPIPE; every wait goes
// through poll, which has no limit on descriptor numbers.
#include "platform/net.h"
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/time.h>
#include <unistd.h>
#include <cerrno>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include "platform/clock.h"

namespace {

// poll() on the descriptors until one is ready or the time-out passes,
// resuming after signals with the time that is left. timeout_ms < 0 waits
// without limit.
int poll_for(pollfd* fds, nfds_t n, int timeout_ms) {
  // The deadline is absolute so that time spent before a signal is taken off the next wait; -1
  // stands for no limit.
  int64_t deadline = timeout_ms < 0 ? -1 : monotonic_ms() + timeout_ms;
  for (;;) {
    int wait = -1;
    if (deadline >= 0) {
      int64_t left = deadline - monotonic_ms();
      // A deadline already past becomes a zero wait, so poll still reports what is ready now:
      // deadline 1000 and now 1003 give left -3 and wait 0.
      wait = left < 0 ? 0 : (int)left;
    }
    int r = poll(fds, n, wait);
    if (r >= 0 || errno != EINTR) return r;
  }
}

int wait_one(int fd, short events, int timeout_ms) {
  if (fd < 0) return -1;
  pollfd p{fd, events, 0};
  int r = poll_for(&p, 1, timeout_ms);
  // POLLNVAL means fd is not open and counts as an error; any other event, POLLHUP and POLLERR
  // included, counts as ready.
  if (r < 0 || (p.revents & POLLNVAL)) return -1;
  return r > 0 ? 1 : 0;
}

bool set_int_option(int fd, int level, int name, int value) {
  return setsockopt(fd, level, name, &value, sizeof value) == 0;
}

// The conditions under which a send is retried once the socket has room:
// the system's would-block, in-progress and timed-out conditions.
bool send_may_resume(int err) {
  return err == EAGAIN || err == EWOULDBLOCK || err == EINPROGRESS || err == EALREADY || err == ETIMEDOUT ||
         err == ENOBUFS;
}

// A socket of the address's family bound to the wildcard address and port.
int bind_wildcard(int family, int socktype, int port, bool nonblocking) {
  // Close-on-exec is set as the socket is made, not by a later call, so no program started in
  // between can inherit it.
  int fd = socket(family, socktype | SOCK_CLOEXEC | (nonblocking ? SOCK_NONBLOCK : 0), 0);
  if (fd < 0) return -1;
  set_int_option(fd, SOL_SOCKET, SO_REUSEADDR, 1);
  sockaddr_storage ss{};
  socklen_t len;
  if (family == AF_INET6) {
    // One socket for both families: IPv4 peers appear as mapped addresses.
    set_int_option(fd, IPPROTO_IPV6, IPV6_V6ONLY, 0);
    auto* a = (sockaddr_in6*)&ss;
    a->sin6_family = AF_INET6;
    a->sin6_addr = in6addr_any;
    a->sin6_port = htons((uint16_t)port);
    len = sizeof *a;
  } else {
    auto* a = (sockaddr_in*)&ss;
    a->sin_family = AF_INET;
    a->sin_addr.s_addr = htonl(INADDR_ANY);
    a->sin_port = htons((uint16_t)port);
    len = sizeof *a;
  }
  if (bind(fd, (sockaddr*)&ss, len) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

bool valid_port(int port) { return port >= 0 && port <= 65535; }

}  // namespace

std::vector<NetAddress> net_resolve(const std::string& host, int port, int socktype, int family, bool passive) {
  std::vector<NetAddress> out;
  if (!valid_port(port)) return out;
  addrinfo hints{};
  hints.ai_family = family;
  hints.ai_socktype = socktype;
  hints.ai_flags = AI_NUMERICSERV | (passive ? AI_PASSIVE : 0);
  char service[8];
  std::snprintf(service, sizeof service, "%d", port);
  addrinfo* list = nullptr;
  // An empty host passes null: with AI_PASSIVE the resolver gives the wildcard addresses, without
  // it the loopback ones.
  if (getaddrinfo(host.empty() ? nullptr : host.c_str(), service, &hints, &list) != 0) return out;
  for (addrinfo* ai = list; ai; ai = ai->ai_next) {
    // Other families, and addresses too long for sockaddr_storage, are skipped, so every entry can
    // be copied whole below.
    if ((ai->ai_family != AF_INET && ai->ai_family != AF_INET6) || ai->ai_addrlen > sizeof(sockaddr_storage))
      continue;
    NetAddress a{};
    std::memcpy(&a.addr, ai->ai_addr, ai->ai_addrlen);
    a.len = ai->ai_addrlen;
    a.family = ai->ai_family;
    a.socktype = ai->ai_socktype;
    a.protocol = ai->ai_protocol;
    out.push_back(a);
  }
  freeaddrinfo(list);
  return out;
}

int net_connect(const NetAddress& a, int timeout_ms) {
  // A blocking connect bounded by the send time-out: one call where a
  // non-blocking connect takes four.
  int fd = socket(a.family, a.socktype | SOCK_CLOEXEC, a.protocol);
  if (fd < 0) return -1;
  // A time-out of 0 or less sets no send time-out, and the connect then waits as long as the
  // system allows.
  if (timeout_ms > 0) net_set_timeouts(fd, 0, timeout_ms);
  int r = connect(fd, (const sockaddr*)&a.addr, a.len);
  if (r != 0 && errno == EINTR) {
    // Interrupted: the connection goes on in the background.
    int err = 0;
    socklen_t len = sizeof err;
    // The background connect's result is read from SO_ERROR once the socket turns writable; a
    // time-out or any pending error leaves r nonzero, so the socket is closed below.
    if (wait_one(fd, POLLOUT, timeout_ms) == 1 && getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0)
      r = 0;
  }
  if (r != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

int net_connect_host(const std::string& host, int port, int timeout_ms, int family, NetAddress* connected) {
  if (host.empty() || port <= 0 || port > 65535) return -1;
  // Addresses are tried in the resolver's order; net_connect closes each socket that fails before
  // the next is tried.
  for (const NetAddress& a : net_resolve(host, port, SOCK_STREAM, family)) {
    int fd = net_connect(a, timeout_ms);
    if (fd < 0) continue;
    if (connected) *connected = a;
    return fd;
  }
  return -1;
}

int net_listen(const std::string& host, int port, int backlog) {
  // The listening socket does not block, so a connection that is reset
  // between poll and accept cannot leave accept waiting.
  auto finish = [&](int fd) {
    if (fd >= 0 && listen(fd, backlog) != 0) {
      close(fd);
      return -1;
    }
    return fd;
  };
  if (!valid_port(port)) return -1;
  if (host.empty()) {
    // With no host, one dual-stack IPv6 socket is tried first; a plain IPv4 socket is made only
    // when that one cannot bind or listen.
    int fd = finish(bind_wildcard(AF_INET6, SOCK_STREAM, port, true));
    return fd >= 0 ? fd : finish(bind_wildcard(AF_INET, SOCK_STREAM, port, true));
  }
  for (const NetAddress& a : net_resolve(host, port, SOCK_STREAM, AF_UNSPEC, true)) {
    int fd = socket(a.family, a.socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a.protocol);
    if (fd < 0) continue;
    set_int_option(fd, SOL_SOCKET, SO_REUSEADDR, 1);
    if (bind(fd, (const sockaddr*)&a.addr, a.len) == 0 && listen(fd, backlog) == 0) return fd;
    close(fd);
  }
  return -1;
}

int net_bind_datagram(int family, int port) {
  if (!valid_port(port)) return -1;
  // A named family is bound as asked with no fallback; only AF_UNSPEC falls back from IPv6 to
  // IPv4.
  if (family != AF_UNSPEC) return bind_wildcard(family, SOCK_DGRAM, port, false);
  int fd = bind_wildcard(AF_INET6, SOCK_DGRAM, port, false);
  return fd >= 0 ? fd : bind_wildcard(AF_INET, SOCK_DGRAM, port, false);
}

int net_accept(int fd, int timeout_ms, sockaddr_storage* peer) {
  // One deadline spans every retry, so connections that vanish before they are accepted do not
  // lengthen the total wait.
  int64_t deadline = timeout_ms < 0 ? -1 : monotonic_ms() + timeout_ms;
  for (;;) {
    int left = deadline < 0 ? -1 : (int)std::max<int64_t>(0, deadline - monotonic_ms());
    if (wait_one(fd, POLLIN, left) != 1) return -1;
    sockaddr_storage ss{};
    socklen_t len = sizeof ss;
    // The accepted socket gets close-on-exec but not SOCK_NONBLOCK, so it blocks whatever the
    // listening socket's mode.
    int c = accept4(fd, (sockaddr*)&ss, &len, SOCK_CLOEXEC);
    if (c >= 0) {
      if (peer) *peer = ss;
      return c;
    }
    // A connection that went away before it was taken: wait for the next.
    bool gone = errno == EAGAIN || errno == EWOULDBLOCK || errno == ECONNABORTED || errno == EINTR ||
                errno == EPROTO;
    // Any other error ends the wait, and so does a passed deadline: with a 500 ms time-out, an
    // aborted connection seen at 520 ms returns -1 instead of polling again.
    if (!gone || (deadline >= 0 && monotonic_ms() >= deadline)) return -1;
  }
}

int net_wait_readable(int fd, int timeout_ms) { return wait_one(fd, POLLIN, timeout_ms); }

int net_wait_writable(int fd, int timeout_ms) { return wait_one(fd, POLLOUT, timeout_ms); }

int net_poll_readable(const int* fds, int n, bool* ready, int timeout_ms) {
  std::vector<pollfd> polled;
  std::vector<int> index;
  for (int i = 0; i < n; i++) {
    // Every flag is cleared first, so skipped and negative descriptors read false even on time-out
    // or error.
    ready[i] = false;
    if (fds[i] < 0) continue;
    polled.push_back(pollfd{fds[i], POLLIN, 0});
    index.push_back(i);
  }
  int r = poll_for(polled.data(), polled.size(), timeout_ms);
  if (r <= 0) return r;
  int count = 0;
  for (size_t k = 0; k < polled.size(); k++)
    if (polled[k].revents) {
      ready[index[k]] = true;
      count++;
    }
  return count;
}

size_t net_send_all(int fd, const void* data, size_t n, int stall_ms) {
  const char* p = (const char*)data;
  size_t sent = 0;
  while (sent < n) {
    // MSG_DONTWAIT keeps a send from blocking whatever the socket's mode, so every wait for room
    // goes through poll and stall_ms; MSG_NOSIGNAL turns a closed peer into EPIPE rather than
    // SIGPIPE.
    ssize_t w = send(fd, p + sent, n - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (w > 0) {
      sent += (size_t)w;
      continue;
    }
    if (w < 0 && errno == EINTR) continue;
    // stall_ms bounds each wait for room separately, not the whole send; a return of 0, a failed
    // wait or any other error ends the loop with the count so far.
    if (w < 0 && send_may_resume(errno) && wait_one(fd, POLLOUT, stall_ms) == 1) continue;
    break;
  }
  return sent;
}

bool net_send_to(int fd, const void* data, size_t n, const sockaddr* to, socklen_t to_len) {
  for (;;) {
    ssize_t w = sendto(fd, data, n, MSG_NOSIGNAL, to, to_len);
    // A count short of n is reported as not sent.
    if (w >= 0) return (size_t)w == n;
    if (errno != EINTR) return false;
  }
}

int64_t net_receive(int fd, void* dst, size_t n, int timeout_ms) {
  // Data already waiting is taken at once; only an empty socket is polled.
  // A poll that saw data that then was not there (a datagram dropped in
  // between) goes back to waiting for the time that is left.
  int64_t deadline = timeout_ms < 0 ? -1 : monotonic_ms() + timeout_ms;
  for (;;) {
    // MSG_DONTWAIT makes this check non-blocking even on a blocking socket; a result of 0 is end
    // of stream and is returned as is.
    ssize_t r = recv(fd, dst, n, MSG_DONTWAIT);
    if (r >= 0) return r;
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return kNetFailed;
    int64_t left = deadline < 0 ? -1 : deadline - monotonic_ms();
    if (deadline >= 0 && left <= 0) return kNetTimedOut;
    int w = wait_one(fd, POLLIN, (int)left);
    if (w < 0) return kNetFailed;
    if (w == 0) return kNetTimedOut;
  }
}

int64_t net_receive_blocking(int fd, void* dst, size_t n) {
  for (;;) {
    ssize_t r = recv(fd, dst, n, 0);
    if (r >= 0) return r;
    // On a blocking socket EAGAIN comes from the receive time-out running out, so it is reported
    // as kNetTimedOut rather than as a failure.
    if (errno == EAGAIN || errno == EWOULDBLOCK) return kNetTimedOut;
    if (errno != EINTR) return kNetFailed;
  }
}

namespace {
bool option_key(NetOption option, int* level, int* name) {
  switch (option) {
    case NET_BROADCAST: *level = SOL_SOCKET; *name = SO_BROADCAST; return true;
    case NET_NO_DELAY: *level = IPPROTO_TCP; *name = TCP_NODELAY; return true;
    case NET_KEEP_ALIVE: *level = SOL_SOCKET; *name = SO_KEEPALIVE; return true;
    case NET_REUSE_ADDR: *level = SOL_SOCKET; *name = SO_REUSEADDR; return true;
  }
  return false;
}
}  // namespace

bool net_set_option(int fd, NetOption option, bool on) {
  int level, name;
  return fd >= 0 && option_key(option, &level, &name) && set_int_option(fd, level, name, on ? 1 : 0);
}

bool net_get_option(int fd, NetOption option, bool* on) {
  int level, name, value = 0;
  socklen_t len = sizeof value;
  if (fd < 0 || !option_key(option, &level, &name) || getsockopt(fd, level, name, &value, &len) != 0) return false;
  *on = value != 0;
  return true;
}

void net_set_timeouts(int fd, int receive_ms, int send_ms) {
  auto put = [&](int name, int ms) {
    if (ms <= 0) return;
    // Milliseconds split into seconds and microseconds: 2500 becomes 2 s and 500000 µs. A failure
    // of setsockopt is ignored.
    timeval tv{ms / 1000, (ms % 1000) * 1000};
    setsockopt(fd, SOL_SOCKET, name, &tv, sizeof tv);
  };
  put(SO_RCVTIMEO, receive_ms);
  put(SO_SNDTIMEO, send_ms);
}

void net_close(int fd) {
  if (fd >= 0) close(fd);
}

std::string net_address_text(const sockaddr* a) {
  char text[64];
  const uint8_t* b = nullptr;
  if (a->sa_family == AF_INET) {
    b = (const uint8_t*)&((const sockaddr_in*)a)->sin_addr;
  } else if (a->sa_family == AF_INET6) {
    const in6_addr* six = &((const sockaddr_in6*)a)->sin6_addr;
    if (IN6_IS_ADDR_V4MAPPED(six)) {
      // The last four bytes of an IPv4-mapped address hold the IPv4 address, so dual-stack peers
      // print dotted like plain IPv4 ones.
      b = six->s6_addr + 12;
    } else {
      const uint8_t* s = six->s6_addr;
      // Each 16-bit group is printed in hexadecimal with no shortening of zero runs, so the
      // loopback address reads 0:0:0:0:0:0:0:1.
      std::snprintf(text, sizeof text, "%x:%x:%x:%x:%x:%x:%x:%x", s[0] << 8 | s[1], s[2] << 8 | s[3], s[4] << 8 | s[5],
                    s[6] << 8 | s[7], s[8] << 8 | s[9], s[10] << 8 | s[11], s[12] << 8 | s[13], s[14] << 8 | s[15]);
      return text;
    }
  } else {
    return "0.0.0.0";
  }
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
  return text;
}

int net_address_port(const sockaddr* a) {
  if (a->sa_family == AF_INET) return ntohs(((const sockaddr_in*)a)->sin_port);
  if (a->sa_family == AF_INET6) return ntohs(((const sockaddr_in6*)a)->sin6_port);
  return 0;
}

bool net_local_address(int fd, sockaddr_storage* out) {
  socklen_t len = sizeof *out;
  return fd >= 0 && getsockname(fd, (sockaddr*)out, &len) == 0;
}

bool net_peer_address(int fd, sockaddr_storage* out) {
  socklen_t len = sizeof *out;
  return fd >= 0 && getpeername(fd, (sockaddr*)out, &len) == 0;
}

std::string net_lookup(const std::string& host) {
  // Port 0 only fills the service argument; the lookup of any family runs only when the IPv4 one
  // finds nothing.
  std::vector<NetAddress> found = net_resolve(host, 0, SOCK_STREAM, AF_INET);
  if (found.empty()) found = net_resolve(host, 0, SOCK_STREAM, AF_UNSPEC);
  if (found.empty()) return "";
  char text[NI_MAXHOST];
  if (getnameinfo((const sockaddr*)&found[0].addr, found[0].len, text, sizeof text, nullptr, 0, NI_NUMERICHOST) != 0)
    return "";
  return text;
}

int net_connect_peer_port(int fd, int port, int timeout_ms) {
  NetAddress a{};
  // The peer's address is copied whole and only its port replaced below, so the new connection
  // goes to the same host over the same family.
  if (port <= 0 || port > 65535 || !net_peer_address(fd, &a.addr)) return -1;
  a.family = a.addr.ss_family;
  a.socktype = SOCK_STREAM;
  if (a.family == AF_INET) {
    a.len = sizeof(sockaddr_in);
    ((sockaddr_in*)&a.addr)->sin_port = htons((uint16_t)port);
  } else if (a.family == AF_INET6) {
    a.len = sizeof(sockaddr_in6);
    ((sockaddr_in6*)&a.addr)->sin6_port = htons((uint16_t)port);
  } else {
    return -1;
  }
  return net_connect(a, timeout_ms);
}

std::string net_host_name() {
  char name[512];
  if (gethostname(name, sizeof name) != 0) return "";
  // gethostname need not terminate a name that was cut short, so the last byte is forced to zero.
  name[sizeof name - 1] = 0;
  return name;
}
