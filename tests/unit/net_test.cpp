// The socket layer against real peers on loopback: both address families
// through one listener, data and end of stream, time-outs that end waits,
// resets, peers that stop reading, and several sockets polled at once.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <chrono>
#include <string>
#include <vector>
#include "platform/net.h"

namespace {

// Milliseconds since the given point, measured on the steady clock so that changes to the wall
// clock cannot shorten or stretch a measured wait.
int64_t elapsed_ms(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since).count();
}

// The port a socket is bound to, or 0 when its local address cannot be read; after listening on
// port 0 this gives the port the system picked.
int bound_port(int fd) {
  sockaddr_storage ss;
  return net_local_address(fd, &ss) ? net_address_port((sockaddr*)&ss) : 0;
}

// A listener on a system-chosen port with one accepted connection.
struct Pair {
  // A field left at -1 marks a step that failed; tests that close a socket themselves set its
  // field back to -1 so the destructor does not close it a second time.
  int listener = -1, client = -1, server = -1;
  // The connect comes before the accept because the listener's queue of 4 holds the finished
  // handshake until it is taken; each step waits up to 2000 ms.
  explicit Pair(const char* host = "127.0.0.1") {
    listener = net_listen("", 0, 4);
    client = net_connect_host(host, bound_port(listener), 2000);
    server = net_accept(listener, 2000);
  }
  ~Pair() {
    net_close(client);
    net_close(server);
    net_close(listener);
  }
};

TEST(Net, ResolvesNamesOfBothFamilies) {
  std::vector<NetAddress> v4 = net_resolve("127.0.0.1", 80, SOCK_STREAM);
  ASSERT_FALSE(v4.empty());
  EXPECT_EQ(v4[0].family, AF_INET);
  EXPECT_EQ(net_address_port((sockaddr*)&v4[0].addr), 80);
  std::vector<NetAddress> v6 = net_resolve("::1", 80, SOCK_STREAM);
  ASSERT_FALSE(v6.empty());
  EXPECT_EQ(v6[0].family, AF_INET6);
  // The address text writes IPv6 in full, uncompressed form, while the lookup below gives back the
  // short "::1".
  EXPECT_EQ(net_address_text((sockaddr*)&v6[0].addr), "0:0:0:0:0:0:0:1");
  EXPECT_TRUE(net_resolve("no-such-host.invalid", 80, SOCK_STREAM).empty());
  EXPECT_TRUE(net_resolve("127.0.0.1", 70000, SOCK_STREAM).empty());
  EXPECT_EQ(net_lookup("127.0.0.1"), "127.0.0.1");
  EXPECT_EQ(net_lookup("::1"), "::1");
  EXPECT_FALSE(net_host_name().empty());
}

TEST(Net, OneListenerTakesBothFamilies) {
  for (const char* host : {"127.0.0.1", "::1"}) {
    Pair p(host);
    ASSERT_GE(p.server, 0) << host;
    sockaddr_storage peer, local;
    ASSERT_TRUE(net_peer_address(p.server, &peer));
    ASSERT_TRUE(net_local_address(p.client, &local));
    // An IPv4 peer reaches the dual-stack listener as a mapped address and
    // is shown in dotted form.
    EXPECT_EQ(net_address_text((sockaddr*)&peer), std::string(host) == "::1" ? "0:0:0:0:0:0:0:1" : "127.0.0.1");
    // Both ends describe the same connection, so the port the server sees for its peer is the
    // client's own local port.
    EXPECT_EQ(net_address_port((sockaddr*)&peer), net_address_port((sockaddr*)&local));
  }
}

TEST(Net, DataThenEndOfStream) {
  Pair p;
  ASSERT_GE(p.server, 0);
  EXPECT_EQ(net_send_all(p.client, "hello", 5, 1000), 5u);
  char buf[16];
  EXPECT_EQ(net_receive(p.server, buf, sizeof buf, 2000), 5);
  EXPECT_EQ(std::string(buf, 5), "hello");
  // An orderly close of the client is an end of stream: the server's receive returns 0 rather than
  // a time-out or a failure.
  net_close(p.client);
  p.client = -1;
  EXPECT_EQ(net_receive(p.server, buf, sizeof buf, 2000), 0);
}

TEST(Net, WaitsEndAtTheirTimeOut) {
  Pair p;
  ASSERT_GE(p.server, 0);
  char buf[16];
  auto start = std::chrono::steady_clock::now();
  // A 300 ms wait is only required to last 250 ms, leaving slack for timer granularity; a time-out
  // of 0 checks once without waiting.
  EXPECT_EQ(net_receive(p.server, buf, sizeof buf, 300), kNetTimedOut);
  EXPECT_GE(elapsed_ms(start), 250);
  EXPECT_EQ(net_receive(p.server, buf, sizeof buf, 0), kNetTimedOut);
  EXPECT_EQ(net_accept(p.listener, 100), -1);
  EXPECT_EQ(net_wait_readable(p.server, 50), 0);
  // Nothing has arrived, so the socket is not readable, but its empty send buffer leaves it
  // writable.
  EXPECT_EQ(net_wait_writable(p.server, 50), 1);
}

TEST(Net, ResetPeerIsAFailureNotAnEnd) {
  Pair p;
  ASSERT_GE(p.server, 0);
  // Lingering on with a time of zero makes close send a reset instead of a normal end, so the
  // server's receive reports kNetFailed instead of 0.
  linger abort_on_close{1, 0};
  setsockopt(p.client, SOL_SOCKET, SO_LINGER, &abort_on_close, sizeof abort_on_close);
  net_close(p.client);
  p.client = -1;
  char buf[16];
  EXPECT_EQ(net_receive(p.server, buf, sizeof buf, 2000), kNetFailed);
}

TEST(Net, RefusedConnectsFail) {
  // Closing the listener frees its port, so a connect to that port a moment later is refused.
  int l = net_listen("", 0, 1);
  int port = bound_port(l);
  net_close(l);
  EXPECT_EQ(net_connect_host("127.0.0.1", port, 2000), -1);
  EXPECT_EQ(net_connect_host("", 80, 2000), -1);
}

TEST(Net, ConnectGivesUpAtItsTimeOut) {
  // A listener whose queue is full drops new handshakes, so a connect to
  // it waits until its time-out.
  int l = net_listen("", 0, 0);
  int port = bound_port(l);
  std::vector<int> queued;
  for (int i = 0; i < 4; i++) queued.push_back(net_connect_host("127.0.0.1", port, 300));
  auto start = std::chrono::steady_clock::now();
  int late = net_connect_host("127.0.0.1", port, 300);
  EXPECT_EQ(late, -1);
  EXPECT_GE(elapsed_ms(start), 250);
  // The upper bound catches a connect that keeps waiting far beyond its own 300 ms time-out.
  EXPECT_LT(elapsed_ms(start), 20000);
  for (int fd : queued) net_close(fd);
  net_close(late);
  net_close(l);
}

TEST(Net, SendStopsWhenThePeerStopsReading) {
  Pair p;
  ASSERT_GE(p.server, 0);
  // 64 MiB is more than the socket buffers can hold while the server never reads, so the send
  // stops at its 200 ms time-out with only part of the data sent.
  std::string big(64 << 20, 'x');
  auto start = std::chrono::steady_clock::now();
  size_t sent = net_send_all(p.client, big.data(), big.size(), 200);
  EXPECT_GT(sent, 0u);
  EXPECT_LT(sent, big.size());
  EXPECT_LT(elapsed_ms(start), 20000);
}

TEST(Net, PollNamesTheReadySockets) {
  Pair a, b;
  ASSERT_GE(a.server, 0);
  ASSERT_GE(b.server, 0);
  // The -1 in the middle slot checks that an unused entry is passed over and reported not ready;
  // the result counts the ready sockets.
  int fds[3] = {a.server, -1, b.server};
  bool ready[3];
  EXPECT_EQ(net_poll_readable(fds, 3, ready, 50), 0);
  net_send_all(b.client, "x", 1, 1000);
  EXPECT_EQ(net_poll_readable(fds, 3, ready, 2000), 1);
  EXPECT_FALSE(ready[0]);
  EXPECT_FALSE(ready[1]);
  EXPECT_TRUE(ready[2]);
  // A pending connection makes a listener readable.
  int l = net_listen("", 0, 1);
  int c = net_connect_host("127.0.0.1", bound_port(l), 2000);
  EXPECT_EQ(net_poll_readable(&l, 1, ready, 2000), 1);
  net_close(c);
  net_close(l);
}

TEST(Net, OptionsReadBackAsSet) {
  Pair p;
  ASSERT_GE(p.client, 0);
  for (NetOption o : {NET_BROADCAST, NET_NO_DELAY, NET_KEEP_ALIVE, NET_REUSE_ADDR}) {
    for (bool on : {true, false}) {
      // Starting from the opposite value means a read that never writes its result still fails the
      // check.
      bool got = !on;
      EXPECT_TRUE(net_set_option(p.client, o, on));
      EXPECT_TRUE(net_get_option(p.client, o, &got));
      EXPECT_EQ(got, on) << o;
    }
  }
  bool got;
  EXPECT_FALSE(net_get_option(-1, NET_NO_DELAY, &got));
}

TEST(Net, DatagramsReachABothFamiliesSocket) {
  // A datagram socket of no fixed family on a system-chosen port; the loop then sends to it once
  // over IPv4 and once over IPv6, each from a sender of the resolved address's family.
  int r = net_bind_datagram(AF_UNSPEC, 0);
  ASSERT_GE(r, 0);
  int port = bound_port(r);
  for (const char* host : {"127.0.0.1", "::1"}) {
    std::vector<NetAddress> to = net_resolve(host, port, SOCK_DGRAM);
    ASSERT_FALSE(to.empty());
    int s = net_bind_datagram(to[0].family, 0);
    EXPECT_TRUE(net_send_to(s, "ping", 4, (sockaddr*)&to[0].addr, to[0].len));
    char buf[16];
    EXPECT_EQ(net_receive(r, buf, sizeof buf, 2000), 4) << host;
    net_close(s);
  }
  net_close(r);
}

}  // namespace
