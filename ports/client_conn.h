// The connection under the FTP, POP3, IMAP4 and SMTP clients: connect with
// the clients' time-out, send commands, and read reply lines, exact byte
// counts or a data stream to its end. Every read is bounded, so a server
// that stalls, never ends a line or sends without end makes the step fail
// instead of hanging the interpreter or filling memory:
// - each receive waits at most kClientTimeoutMs for data;
// - a whole line must arrive within kClientTimeoutMs of asking for it;
// - a line takes in at most its budget of bytes (kReplyBudget for replies);
// - streams and byte counts go into a TransferBuffer under its limit.
// A step that fails closes the connection: what the server would say next
// can no longer be known.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include "ports/transfer.h"

constexpr int kClientTimeoutMs = 12000;
// The most bytes one reply (all its lines) may take in.
constexpr size_t kReplyBudget = 1 << 20;

struct ClientConn {
  int fd = -1;

  ClientConn() = default;
  ClientConn(const ClientConn&) = delete;
  ClientConn& operator=(const ClientConn&) = delete;
  ~ClientConn() { close(); }

  // Connects to the first address of host that answers; port 1 to 65535.
  bool open(const std::string& host, int port);
  // Takes over a connected socket (a data connection).
  void adopt(int socket);
  void close();
  bool is_open() const { return fd >= 0; }

  bool send(std::string_view bytes);
  // Sends the command and a line break. A command longer than max, or
  // holding a line break or a zero byte (which would smuggle a second
  // command in), is not sent and fails.
  bool send_command(std::string_view command, size_t max);

  // The next line without its line feed, carriage returns dropped, at most
  // keep characters kept (the rest is read and dropped). The bytes it takes
  // in are counted off budget, which lines of one reply or transfer share;
  // it fails once it would take more. It also fails when the connection
  // ends before any byte and on a time-out. A line cut short by the end of
  // the connection is returned as it is.
  bool read_line(std::string& line, size_t& budget, size_t keep = 1023);
  // A line of a reply of one line.
  bool read_line(std::string& line) {
    size_t budget = kReplyBudget;
    return read_line(line, budget);
  }
  // Exactly n bytes, appended to into (or dropped when into is null).
  bool read_exact(size_t n, TransferBuffer* into);
  // Everything up to the end of the stream.
  bool read_to_end(TransferBuffer& into);

 private:
  std::string pending_;  // received and not yet consumed, from pos_ on
  size_t pos_ = 0;
  // Receives more bytes into pending_: > 0 the count, 0 at end of stream,
  // < 0 on a time-out or an error.
  int64_t fill(int timeout_ms);
  bool fail();  // closes; false
  size_t available() const { return pending_.size() - pos_; }
};
