// Connections of the line protocol clients, over the platform socket layer.
#include "ports/client_conn.h"
#include <algorithm>
#include <cstring>
#include "platform/clock.h"
#include "platform/net.h"

namespace {

// The number of bytes each fill asks the socket for at once.
constexpr size_t kReceiveChunk = 16384;

}  // namespace

// Closing first drops any earlier socket and its buffered bytes, so a reused connection never
// reads stale data.
bool ClientConn::open(const std::string& host, int port) {
  close();
  fd = net_connect_host(host, port, kClientTimeoutMs);
  if (fd >= 0) net_set_timeouts(fd, kClientTimeoutMs, kClientTimeoutMs);
  return fd >= 0;
}

void ClientConn::adopt(int socket) {
  close();
  fd = socket;
  if (fd >= 0) net_set_timeouts(fd, kClientTimeoutMs, kClientTimeoutMs);
}

void ClientConn::close() {
  if (fd >= 0) net_close(fd);
  fd = -1;
  pending_.clear();
  pos_ = 0;
}

bool ClientConn::send(std::string_view bytes) {
  if (fd >= 0 && net_send_all(fd, bytes.data(), bytes.size(), kClientTimeoutMs) == bytes.size()) return true;
  return fail();
}

// The set of forbidden characters is given an explicit length of 3 so that it includes the zero
// byte.
bool ClientConn::send_command(std::string_view command, size_t max) {
  if (command.size() > max || command.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos)
    return false;
  std::string line(command);
  line += "\r\n";
  return send(line);
}

// Erases the consumed prefix once it is at least half the buffer. For example, with 1000 bytes
// buffered and pos_ at 600, 600 bytes are erased, which keeps the copying cheap over many calls.
// The buffer then grows by a full chunk for the receive and shrinks back to what actually arrived.
int64_t ClientConn::fill(int timeout_ms) {
  if (fd < 0) return -1;
  if (pos_ > 0 && pos_ >= pending_.size() / 2) {
    pending_.erase(0, pos_);
    pos_ = 0;
  }
  size_t old = pending_.size();
  pending_.resize(old + kReceiveChunk);
  int64_t got = net_receive(fd, &pending_[old], kReceiveChunk, timeout_ms);
  pending_.resize(old + (got > 0 ? (size_t)got : 0));
  return got;
}

bool ClientConn::fail() {
  close();
  return false;
}

// The deadline covers the whole line across every fill. A line that would take in more bytes than
// the remaining budget fails before any of it is copied.
bool ClientConn::read_line(std::string& line, size_t& budget, size_t keep) {
  line.clear();
  int64_t deadline = monotonic_ms() + kClientTimeoutMs;
  size_t taken = 0;
  bool any = false;
  for (;;) {
    const char* start = pending_.data() + pos_;
    size_t n = available();
    const char* nl = n ? (const char*)std::memchr(start, '\n', n) : nullptr;
    size_t use = nl ? (size_t)(nl - start) : n;
    if (use > budget - taken) return fail();
    // Appends each run of bytes between carriage returns, capped at keep characters, and i then
    // skips past the carriage return, so "ab\rc" becomes "abc".
    for (size_t i = 0; i < use && line.size() < keep;) {
      const char* cr = (const char*)std::memchr(start + i, '\r', use - i);
      size_t run = (cr ? (size_t)(cr - start) : use) - i;
      line.append(start + i, std::min(run, keep - line.size()));
      i += run + 1;
    }
    taken += use + (nl ? 1 : 0);
    // This records whether the line had any bytes or a line feed, so that an end of stream can
    // return a cut-short line but fails when nothing at all arrived.
    any = any || use > 0 || nl;
    pos_ += use + (nl ? 1 : 0);
    if (nl) {
      budget -= taken;
      return true;
    }
    if (taken >= budget) return fail();
    int64_t left = deadline - monotonic_ms();
    if (left <= 0) return fail();
    int64_t got = fill((int)left);
    if (got == 0 && any) {  // the end of the connection ends the line
      budget -= taken;
      return true;
    }
    if (got == 0) return fail();
    if (got < 0) return fail();
  }
}

// An end of stream before all n bytes arrive fails, and so does a buffer that refuses more bytes.
bool ClientConn::read_exact(size_t n, TransferBuffer* into) {
  while (n > 0) {
    if (available() == 0) {
      if (fill(kClientTimeoutMs) <= 0) return fail();
    }
    size_t use = available() < n ? available() : n;
    if (into && !into->append(pending_.data() + pos_, use)) return fail();
    pos_ += use;
    n -= use;
  }
  return true;
}

// Only a clean end of stream counts as success; a time-out or a receive error fails and closes the
// connection.
bool ClientConn::read_to_end(TransferBuffer& into) {
  for (;;) {
    if (available() > 0) {
      if (!into.append(pending_.data() + pos_, available())) return fail();
      pos_ = pending_.size();
    }
    int64_t got = fill(kClientTimeoutMs);
    if (got == 0) return true;
    if (got < 0) return fail();
  }
}
