// The IMAP4 client: logs in, selects one mailbox and fetches every message
// whole without marking it seen. Each message is one string, exactly the
// bytes of its literal.
#include <strings.h>
#include <cstring>
#include <string>
#include "core/series.h"
#include "ports/client_conn.h"
#include "ports/client_url.h"
#include "ports/port.h"
#include "ports/url_clients.h"

namespace {

constexpr int kDefaultPort = 143;
constexpr size_t kMaxCommand = 4096;
// Literals up to this size are messages; larger ones are passed over.
constexpr size_t kMaxLiteral = 33554431;

// An IMAP quoted string.
std::string quoted(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

bool is_tagged(const std::string& line, const char* tag) {
  size_t n = std::strlen(tag);
  return line.size() >= n && strncasecmp(line.c_str(), tag, n) == 0 && (line.size() == n || line[n] == ' ');
}

// Sends a tagged command and reads up to its tagged reply, which must say
// OK. Untagged lines in between share the reply budget.
bool command(ClientConn& c, const char* tag, const std::string& text) {
  if (!c.send_command(std::string(tag) + " " + text, kMaxCommand)) return false;
  size_t budget = kReplyBudget;
  std::string line;
  for (;;) {
    if (!c.read_line(line, budget)) return false;
    if (is_tagged(line, tag)) return line.find(" OK") != std::string::npos;
  }
}

// The size of the literal a line announces at its end ("{n}"), or -1.
int64_t literal_size(const std::string& line) {
  size_t open = line.rfind('{');
  if (open == std::string::npos || line.back() != '}') return -1;
  int64_t n = 0;
  size_t i = open + 1;
  for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; i++) {
    n = n * 10 + (line[i] - '0');
    if (n > (int64_t)1 << 40) return INT64_MAX;
  }
  return i > open + 1 ? n : -1;
}

// Consumes n bytes of the budget, or fails when fewer are left.
bool spend(size_t& budget, size_t n) {
  if (n > budget) return false;
  budget -= n;
  return true;
}

// Reads the FETCH responses up to the tagged reply, appending each message
// literal to messages. A literal too large to be a message is read past,
// never taken for protocol lines; so is any further literal on the line.
bool fetch_all(ClientConn& c, Value& messages) {
  if (!c.send_command("a3 FETCH 1:* BODY.PEEK[]", kMaxCommand)) return false;
  size_t budget = transfer_limit();
  std::string line;
  for (;;) {
    if (!c.read_line(line, budget)) return false;
    if (is_tagged(line, "a3")) return true;
    if (line.find("FETCH") == std::string::npos) continue;
    bool first = true;
    for (int64_t size; (size = literal_size(line)) > 0; first = false) {
      if (!spend(budget, (size_t)size)) return false;
      if (first && (size_t)size <= kMaxLiteral) {
        TransferBuffer literal;
        if (!c.read_exact((size_t)size, &literal)) return false;
        Value message;
        deliver_series(&message, literal.data, false, false);
        series_append_cell(messages.ser, &message);
      } else if (!c.read_exact((size_t)size, nullptr)) {
        return false;
      }
      // The rest of the response line after the literal.
      if (!c.read_line(line, budget)) return false;
    }
  }
}

}  // namespace

bool imap_read(std::string_view url_text, Value* out) {
  ClientUrl url;
  if (!parse_client_url(url_text, url) || url.user.empty()) return false;
  size_t name = url.path.find_first_not_of('/');
  std::string mailbox = name == std::string::npos ? "INBOX" : url.path.substr(name);

  ClientConn c;
  std::string greeting;
  if (!c.open(url.host, url.port ? url.port : kDefaultPort) || !c.read_line(greeting) ||
      greeting.find("OK") == std::string::npos)
    return false;
  if (!command(c, "a1", "LOGIN " + quoted(url.user) + " " + quoted(url.pass)) ||
      !command(c, "a2", "SELECT " + quoted(mailbox)))
    return false;
  Value messages = make_block(16);
  if (!fetch_all(c, messages)) return false;
  c.send_command("a4 LOGOUT", kMaxCommand);
  *out = messages;
  return true;
}
