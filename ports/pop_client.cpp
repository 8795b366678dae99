// The POP3 client: logs in, fetches every message (up to 2000) and leaves
// them on the server. Each message is one string, its lines joined by line
// feeds, the dot that stuffs a line removed.
#include <cstdio>
#include <string>
#include "core/series.h"
#include "ports/client_conn.h"
#include "ports/client_url.h"
#include "ports/port.h"
#include "ports/url_clients.h"

namespace {

constexpr int kDefaultPort = 110;
constexpr size_t kMaxCommand = 4096;
constexpr long kMaxMessages = 2000;

bool positive(const std::string& reply) { return reply.compare(0, 3, "+OK") == 0; }

bool command(ClientConn& c, const std::string& text, std::string& reply) {
  return c.send_command(text, kMaxCommand) && c.read_line(reply) && positive(reply);
}

// The lines of one message up to the line ".". Lines are kept whole; all
// messages together stay under the transfer limit, counted in budget.
bool read_message(ClientConn& c, size_t& budget, Value* out) {
  TransferBuffer text;
  std::string line;
  for (bool first = true;; first = false) {
    if (!c.read_line(line, budget, SIZE_MAX)) return false;
    if (line == ".") break;
    size_t stuffed = !line.empty() && line[0] == '.' ? 1 : 0;
    if ((!first && !text.append("\n", 1)) || !text.append(line.data() + stuffed, line.size() - stuffed)) return false;
  }
  if (text.data) deliver_series(out, text.data, false, false);
  else *out = make_string("");
  return true;
}

}  // namespace

bool pop_read(std::string_view url_text, Value* out) {
  ClientUrl url;
  if (!parse_client_url(url_text, url) || !url.has_credentials || url.user.empty()) return false;
  ClientConn c;
  std::string reply;
  if (!c.open(url.host, url.port ? url.port : kDefaultPort) || !c.read_line(reply) || !positive(reply)) return false;
  if (!command(c, "USER " + url.user, reply) || !command(c, "PASS " + url.pass, reply)) return false;

  long count = 0;
  if (command(c, "STAT", reply)) std::sscanf(reply.c_str() + 3, "%ld", &count);
  if (count > kMaxMessages) count = kMaxMessages;
  Value messages = make_block(count > 0 ? (int32_t)count : 1);
  size_t budget = transfer_limit();
  for (long n = 1; n <= count; n++) {
    if (!c.send_command("RETR " + std::to_string(n), kMaxCommand) || !c.read_line(reply)) return false;
    if (!positive(reply)) continue;  // a message the server will not give is skipped
    Value message;
    if (!read_message(c, budget, &message)) return false;
    series_append_cell(messages.ser, &message);
  }
  c.send_command("QUIT", kMaxCommand);
  *out = messages;
  return true;
}
