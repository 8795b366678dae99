// Reading and writing tcp and udp ports. A read takes what one receive
// brings (at most 8192 bytes, or one datagram); bytes beyond a /part count
// wait in the port's buffer for the next read. Sends are bounded: a peer
// that stops taking data stops the write instead of blocking the program.
#include <gc.h>
#include <algorithm>
#include <cstring>
#include "core/memory.h"
#include "core/series.h"
#include "natives/native.h"
#include "platform/net.h"
#include "ports/port.h"

namespace {

constexpr size_t kReceiveChunk = 8192;
// How long a read or read-io waits when the port's timeout is 0 or less,
// and how long a send waits for the peer to make room.
constexpr int kFallbackReadMs = 5000;
constexpr int kSendStallMs = 5000;

// Receives once, waiting for the port's timeout (refreshed from its field).
// The wait is the socket's own receive time-out, so a read is one call to
// the system; the time-out is set again only when the port's changed.
int64_t receive(const Value* port, PortSys* sys, uint8_t* dst, size_t n) {
  refresh_port_timeout(sys, port);
  int32_t wait_ms = sys->timeout_ms > 0 ? sys->timeout_ms : kFallbackReadMs;
  if (wait_ms != sys->socket_receive_ms) {
    net_set_timeouts(sys->socket, wait_ms, 0);
    sys->socket_receive_ms = wait_ms;
  }
  return net_receive_blocking(sys->socket, dst, n);
}

size_t buffered(const PortSys* sys) { return sys->buffer ? (size_t)sys->buffer->len : 0; }

// Keeps bytes received beyond what a read delivered.
void keep_bytes(PortSys* sys, const uint8_t* data, size_t n) {
  if (n == 0) return;
  if (!sys->buffer) sys->buffer = new_series(K_TEXT, 4096);
  series_append_bytes(sys->buffer, data, n);
}

void drop_front(PortSys* sys, size_t n) { series_remove(sys->buffer, 0, (int32_t)n); }

// Streaming reads are received straight into the memory of the value they
// deliver, which spares copying every byte of a bulk transfer. That memory
// is cut from blocks of 64 KiB shared by such reads: a collector allocation
// of a whole chunk costs thousands of instructions (its search of the free
// lists of large blocks), more than the receive itself. A read that is kept
// keeps its block alive, so it holds at most 64 KiB, and only while the
// peer streams full chunks; a small answer is copied out to its own size.
constexpr size_t kStreamBlock = 64 * 1024;

struct StreamSpace {
  uint8_t* block = nullptr;
  size_t used = kStreamBlock;
};
StreamSpace g_stream;

uint8_t* stream_space() {
  if (kStreamBlock - g_stream.used < kReceiveChunk + 1) {
    g_stream.block = (uint8_t*)gc_alloc_atomic(kStreamBlock);
    g_stream.used = 0;
  }
  return g_stream.block + g_stream.used;
}

// A byte series over n bytes just received into stream space, which it
// takes (with room for the NUL a text keeps after its bytes).
Series* take_stream_space(bool binary, size_t n) {
  uint8_t* data = g_stream.block + g_stream.used;
  g_stream.used += (n + 1 + 15) & ~(size_t)15;
  return series_over_bytes(binary ? K_BYTES : K_TEXT, data, (int32_t)n, (int32_t)n);
}

// Receives one chunk: into stream space when the last receive was full (the
// peer is streaming), otherwise into the caller's chunk on the stack.
int64_t receive_chunk(const Value* port, PortSys* sys, bool binary, uint8_t* stack_chunk, Series** direct) {
  *direct = nullptr;
  if (!sys->streaming || !GC_get_all_interior_pointers()) return receive(port, sys, stack_chunk, kReceiveChunk);
  uint8_t* space = stream_space();
  int64_t got = receive(port, sys, space, kReceiveChunk);
  if (got >= (int64_t)kReceiveChunk / 2) *direct = take_stream_space(binary, (size_t)got);
  else if (got > 0) std::memcpy(stack_chunk, space, (size_t)got);
  return got;
}

}  // namespace

void socket_read(Value* out, const Value* port, PortSys* sys, int64_t part, bool binary, bool lines) {
  if (sys->closed || sys->socket < 0) {
    set_none(out);
    return;
  }
  if (size_t have = buffered(sys)) {
    size_t n = part >= 0 ? std::min((size_t)part, have) : have;
    deliver_bytes(out, sys->buffer->bytes, n, lines, binary);
    drop_front(sys, n);
    return;
  }
  uint8_t chunk[kReceiveChunk];
  Series* direct = nullptr;
  int64_t got = lines ? receive(port, sys, chunk, sizeof chunk) : receive_chunk(port, sys, binary, chunk, &direct);
  sys->streaming = got == (int64_t)kReceiveChunk;
  if (got == kNetTimedOut) {
    if (part < 0) raise_error("no-data");
    set_none(out);
    return;
  }
  if (got <= 0) {
    sys->closed = true;
    set_none(out);
    return;
  }
  size_t n = (size_t)got;
  const uint8_t* bytes = direct ? direct->bytes : chunk;
  if (part >= 0 && (size_t)part < n) {
    keep_bytes(sys, bytes + part, n - (size_t)part);
    n = (size_t)part;
  }
  if (!direct) {
    deliver_bytes(out, bytes, n, lines, binary);
    return;
  }
  series_set_len(direct, (int32_t)n);
  set_series(out, binary ? T_BINARY : T_STRING, direct);
}

bool socket_write(const Value* port, PortSys* sys, std::string_view bytes) {
  if (sys->socket >= 0) {
    if (sys->kind == PK_TCP) net_send_all(sys->socket, bytes.data(), bytes.size(), kSendStallMs);
    else if (sys->has_peer && sys->send_target_len > 0)
      net_send_to(sys->socket, bytes.data(), bytes.size(), (const sockaddr*)sys->send_target,
                  (socklen_t)sys->send_target_len);
  }
  Value copy;
  deliver_bytes(&copy, (const uint8_t*)bytes.data(), bytes.size(), false, true);
  set_state_field(port, "outBuffer", &copy);
  // A failed send stops the write; the port is still the result.
  return true;
}

int64_t socket_read_io(const Value* port, PortSys* sys, Series* buffer, int64_t length) {
  if (sys->socket < 0) return 0;
  size_t want = std::min<size_t>((size_t)length, kReceiveChunk);
  if (size_t have = buffered(sys)) {
    size_t n = std::min(want, have);
    series_append_bytes(buffer, sys->buffer->bytes, n);
    drop_front(sys, n);
    return (int64_t)n;
  }
  uint8_t chunk[kReceiveChunk];
  int64_t got = receive(port, sys, chunk, want);
  if (got <= 0) return 0;
  series_append_bytes(buffer, chunk, (size_t)got);
  return got;
}

int64_t socket_write_io(const Value* port, PortSys* sys, std::string_view bytes) {
  if (sys->socket < 0) return 0;
  if (sys->kind == PK_TCP) return (int64_t)net_send_all(sys->socket, bytes.data(), bytes.size(), kSendStallMs);
  if (sys->has_peer && sys->send_target_len > 0)
    net_send_to(sys->socket, bytes.data(), bytes.size(), (const sockaddr*)sys->send_target,
                (socklen_t)sys->send_target_len);
  return (int64_t)bytes.size();
}
