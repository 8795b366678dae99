// Sockets over the BSD interface, for the socket ports and the protocol
// clients: name resolution for IPv4 and IPv6, connect with a time-out,
// listen, accept, bounded send and receive, readiness polling and the four
// socket options the ports expose. Every call is synchronous and every wait
// has a time-out in milliseconds; no call raises or prints anything.
#pragma once
#include <sys/socket.h>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One resolved address, ready for socket, connect, bind or sendto.
struct NetAddress {
  sockaddr_storage addr;
  socklen_t len;
  int family;    // AF_INET or AF_INET6
  int socktype;  // SOCK_STREAM or SOCK_DGRAM
  int protocol;
};

// The addresses of host and port in the resolver's order. family is
// AF_UNSPEC for both families. With passive and an empty host: the wildcard
// addresses to bind to. Port 0 lets the system choose when binding.
std::vector<NetAddress> net_resolve(const std::string& host, int port, int socktype, int family = AF_UNSPEC,
                                    bool passive = false);

// A connected (blocking) stream socket, or -1. net_connect tries one
// address for at most timeout_ms and leaves the socket's send time-out at
// that; net_connect_host resolves and tries each address in turn until one
// connects, and tells which one when connected is not null.
int net_connect(const NetAddress& a, int timeout_ms);
int net_connect_host(const std::string& host, int port, int timeout_ms, int family = AF_UNSPEC,
                     NetAddress* connected = nullptr);

// A listening stream socket with address reuse on, or -1. An empty host
// listens on every local address of both families where the system allows
// it (one IPv6 socket that also takes IPv4), else on every IPv4 address.
int net_listen(const std::string& host, int port, int backlog);
// A datagram socket with address reuse on, bound to the wildcard address of
// family on port (0: any). AF_UNSPEC binds both families where allowed.
int net_bind_datagram(int family, int port);

// Waits up to timeout_ms for a connection and accepts it: the new
// (blocking) socket, or -1 when none came in time or accept failed. peer,
// when not null, receives the remote address.
int net_accept(int fd, int timeout_ms, sockaddr_storage* peer = nullptr);

// Readiness of one socket: 1 ready, 0 time-out, -1 error. A socket at end
// of stream or with an error pending counts as readable.
int net_wait_readable(int fd, int timeout_ms);
int net_wait_writable(int fd, int timeout_ms);
// Waits up to timeout_ms until any of n sockets is readable (a listening
// socket: a connection is pending) and sets ready[i] for each that is. The
// count ready, 0 on time-out, -1 on error. Sockets below 0 are skipped.
int net_poll_readable(const int* fds, int n, bool* ready, int timeout_ms);

// Sends all n bytes. When the system cannot take more, waits up to stall_ms
// for room and goes on; stops when the wait runs out or the connection
// fails. The count sent (n when all went).
size_t net_send_all(int fd, const void* data, size_t n, int stall_ms);
// One datagram to the address; false when it was not sent.
bool net_send_to(int fd, const void* data, size_t n, const sockaddr* to, socklen_t to_len);

// Receives up to n bytes, after waiting up to timeout_ms for any: the count
// (> 0), 0 at end of stream, kNetTimedOut, or kNetFailed (reset, error).
constexpr int64_t kNetFailed = -1;
constexpr int64_t kNetTimedOut = -2;
int64_t net_receive(int fd, void* dst, size_t n, int timeout_ms);
// The same in one call on a blocking socket, waiting as long as the
// socket's receive time-out (net_set_timeouts) allows: for callers that
// keep that time-out set, as the ports do.
int64_t net_receive_blocking(int fd, void* dst, size_t n);

enum NetOption { NET_BROADCAST, NET_NO_DELAY, NET_KEEP_ALIVE, NET_REUSE_ADDR };
bool net_set_option(int fd, NetOption option, bool on);
// False when the socket cannot tell.
bool net_get_option(int fd, NetOption option, bool* on);
// Bounds on blocking recv and send calls made directly on the socket
// (0 leaves that direction unbounded).
void net_set_timeouts(int fd, int receive_ms, int send_ms);
void net_close(int fd);

// An address as text: dotted for IPv4 (and for IPv4 reached through a
// dual-stack socket), the eight groups in hexadecimal for IPv6, "0.0.0.0"
// for anything else. Its port in host order, 0 for other families.
std::string net_address_text(const sockaddr* a);
int net_address_port(const sockaddr* a);
// The local and remote ends of a socket; false when they cannot be had.
bool net_local_address(int fd, sockaddr_storage* out);
bool net_peer_address(int fd, sockaddr_storage* out);
// Connects to another port (1 to 65535) on the host at the far end of a
// connected socket, as net_connect does; -1 when it cannot.
int net_connect_peer_port(int fd, int port, int timeout_ms);

// The first address of host in numeric form (an IPv4 stream address when
// there is one, else any), or "" when the name does not resolve.
std::string net_lookup(const std::string& host);
// This machine's host name, or "" when it cannot be had.
std::string net_host_name();
