// Console ports: lines from standard input and writes to standard output,
// through the same C streams the console loop and print use, so their
// buffering interleaves correctly.
#include <cstdio>
#include <cstring>
#include "core/series.h"
#include "natives/native.h"
#include "ports/port.h"

namespace {

constexpr int kMaxLine = 4095;

// One line (its line break included), or false at the end of input.
bool read_line(std::string& line) {
  char buf[kMaxLine + 1];
  std::fflush(stdout);
  if (!std::fgets(buf, sizeof buf, stdin)) return false;
  line.assign(buf);
  return true;
}

}  // namespace

Value open_console_port(const OpenFlags&) {
  Value port = make_port_object(PK_CONSOLE, nullptr);
  return port;
}

void console_read(Value* out) {
  std::string line;
  if (!read_line(line)) {
    set_none(out);
    return;
  }
  *out = make_string(line);
}

bool console_write(std::string_view bytes) {
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size();
  return std::fflush(stdout) == 0 && ok;
}

int64_t console_read_io(Series* buffer, int64_t length) {
  std::string line;
  if (!read_line(line)) return 0;
  size_t n = line.size() < (uint64_t)length ? line.size() : (size_t)length;
  series_append_bytes(buffer, line.data(), n);
  return (int64_t)n;
}
