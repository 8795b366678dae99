// The FTP client: read a file or a listing, store or append a file, and
// test for a directory, each as one login on a fresh control connection.
// Data connections are passive; the data address a server names is not
// trusted: only its port is used, on the host the control connection
// reached, so a server cannot turn the client against a third host.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include "core/series.h"
#include "platform/net.h"
#include "ports/client_conn.h"
#include "ports/client_url.h"
#include "ports/port.h"
#include "ports/url_clients.h"

namespace {

constexpr size_t kMaxCommand = 2300;
constexpr int kDefaultPort = 21;
constexpr const char* kAnonymousPassword = "visitorxy@";

// A reply's code (0 when the first line does not start with a number)
// and its first line.
struct Reply {
  int code = 0;
  std::string text;
};

int leading_code(const std::string& line) {
  int code = 0;
  for (size_t i = 0; i < line.size() && i < 3 && std::isdigit((unsigned char)line[i]); i++)
    code = code * 10 + (line[i] - '0');
  return code;
}

// A reply whose fourth character is "-" runs on until a line of the same
// code followed by a space. All its lines share one budget.
bool read_reply(ClientConn& c, Reply& r) {
  size_t budget = kReplyBudget;
  if (!c.read_line(r.text, budget)) return false;
  r.code = leading_code(r.text);
  if (r.text.size() < 4 || r.text[3] != '-') return true;
  std::string prefix = r.text.substr(0, 3) + " ";
  std::string line;
  for (;;) {
    if (!c.read_line(line, budget)) return false;
    if (line.size() > 3 && line.compare(0, 4, prefix) == 0) return true;
  }
}

bool command(ClientConn& c, const std::string& text, Reply& r) {
  return c.send_command(text, kMaxCommand) && read_reply(c, r);
}

bool login(ClientConn& c, const ClientUrl& url) {
  Reply r;
  if (!c.open(url.host, url.port ? url.port : kDefaultPort) || !read_reply(c, r) || r.code != 220) return false;
  bool named = url.has_credentials && !url.user.empty();
  if (!command(c, "USER " + (named ? url.user : std::string("anonymous")), r)) return false;
  if (r.code == 331 && !command(c, "PASS " + (url.pass.empty() ? std::string(kAnonymousPassword) : url.pass), r))
    return false;
  return r.code == 200 || r.code == 202 || r.code == 230;
}

// Connects to port on the host of the control connection.
int connect_data(const ClientConn& control, int port) {
  return net_connect_peer_port(control.fd, port, kClientTimeoutMs);
}

// The port of a 227 reply: "(h1,h2,h3,h4,p1,p2)".
int passive_port(const std::string& text) {
  size_t open = text.find('(');
  int h[4], p1, p2;
  if (open == std::string::npos ||
      std::sscanf(text.c_str() + open, "(%d,%d,%d,%d,%d,%d)", &h[0], &h[1], &h[2], &h[3], &p1, &p2) != 6)
    return -1;
  if (p1 < 0 || p1 > 255 || p2 < 0 || p2 > 255) return -1;
  return p1 * 256 + p2;
}

// The port of a 229 reply: "(|||port|)", any delimiter.
int extended_passive_port(const std::string& text) {
  size_t open = text.find('(');
  if (open == std::string::npos || open + 4 >= text.size()) return -1;
  char d = text[open + 1];
  if (text[open + 2] != d || text[open + 3] != d) return -1;
  int port = 0;
  size_t i = open + 4;
  for (; i < text.size() && std::isdigit((unsigned char)text[i]) && port <= 65535; i++) port = port * 10 + (text[i] - '0');
  return i < text.size() && text[i] == d ? port : -1;
}

// PASV, or EPSV when that fails.
bool open_data(ClientConn& control, ClientConn& data) {
  Reply r;
  if (command(control, "PASV", r) && r.code == 227) {
    int fd = connect_data(control, passive_port(r.text));
    if (fd >= 0) {
      data.adopt(fd);
      return true;
    }
  }
  if (!control.is_open() || !command(control, "EPSV", r) || r.code != 229) return false;
  int fd = connect_data(control, extended_passive_port(r.text));
  if (fd < 0) return false;
  data.adopt(fd);
  return true;
}

bool preliminary(int code) { return code == 125 || code == 150; }
bool completed(int code) { return code == 226 || code == 250; }

// One transfer in from the server: data connection, command, all of the
// data, the final reply.
bool transfer_in(ClientConn& control, const std::string& cmd, TransferBuffer& into) {
  ClientConn data;
  Reply r;
  if (!open_data(control, data) || !command(control, cmd, r) || !preliminary(r.code)) return false;
  if (!data.read_to_end(into)) return false;
  data.close();
  return read_reply(control, r) && completed(r.code);
}

// A file value for each entry of a machine (MLSD) or a list (LIST)
// listing, "/" after directories, "." and ".." left out.
Value parse_listing(const uint8_t* bytes, size_t n) {
  constexpr size_t kMaxLine = 2047, kMaxFields = 32, kNameField = 8;
  Value out = make_block(16);
  size_t start = 0;
  while (start < n) {
    const uint8_t* nl = (const uint8_t*)std::memchr(bytes + start, '\n', n - start);
    size_t end = nl ? (size_t)(nl - bytes) : n;
    std::string line((const char*)bytes + start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line.size() > kMaxLine || line.compare(0, 6, "total ") == 0) continue;

    std::string name;
    bool dir = false;
    if (line.find(';') != std::string::npos) {
      size_t facts_end = line.find("; ");
      if (facts_end == std::string::npos) continue;
      name = line.substr(facts_end + 2);
      // Facts are named in any case.
      const char* type = strcasestr(line.c_str(), "type=");
      dir = type && strncasecmp(type + 5, "dir", 3) == 0;
    } else {
      std::vector<std::string> fields;
      size_t i = 0;
      while (i < line.size() && fields.size() < kMaxFields) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) i++;
        size_t f = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') i++;
        if (i > f) fields.push_back(line.substr(f, i - f));
      }
      if (fields.size() <= kNameField || (line[0] != 'd' && line[0] != 'l' && line[0] != '-')) continue;
      for (size_t k = kNameField; k < fields.size(); k++) name += (k > kNameField ? " " : "") + fields[k];
      dir = line[0] == 'd';
    }
    if (name.empty() || name == "." || name == "..") continue;
    if (dir) name += '/';
    Value file = make_string(name, T_FILE);
    series_append_cell(out.ser, &file);
  }
  return out;
}

// MLSD, else LIST, of the path ("." when empty).
bool listing(ClientConn& control, const std::string& path, Value* out) {
  Reply r;
  if (!command(control, "TYPE A", r)) return false;
  std::string target = path.empty() ? "." : path;
  TransferBuffer data;
  if (!transfer_in(control, "MLSD " + target, data)) {
    if (!control.is_open() || data.over) return false;
    data = TransferBuffer();
    if (!transfer_in(control, "LIST " + target, data)) return false;
  }
  *out = data.data ? parse_listing(data.data->bytes, data.size()) : make_block(1);
  return true;
}

}  // namespace

bool ftp_read(std::string_view url_text, const ReadMode& mode, Value* out) {
  ClientUrl url;
  ClientConn control;
  Reply r;
  if (!parse_client_url(url_text, url) || !login(control, url)) return false;
  if (url.path.empty() || url.path.back() == '/') return listing(control, url.path, out);

  TransferBuffer file;
  if (command(control, "TYPE I", r) && transfer_in(control, "RETR " + url.path, file)) {
    if (file.data) deliver_series(out, file.data, mode.lines, mode.binary);
    else deliver_bytes(out, nullptr, 0, mode.lines, mode.binary);
    return true;
  }
  // Not a file: perhaps a directory named without its trailing "/".
  if (file.over || !control.is_open() || !command(control, "CWD " + url.path, r) || r.code != 250) return false;
  return listing(control, ".", out);
}

bool ftp_write(std::string_view url_text, std::string_view bytes, bool append) {
  ClientUrl url;
  ClientConn control, data;
  Reply r;
  if (!parse_client_url(url_text, url) || url.path.empty() || !login(control, url)) return false;
  if (!command(control, "TYPE I", r) || !open_data(control, data)) return false;
  if (!command(control, (append ? "APPE " : "STOR ") + url.path, r) || !preliminary(r.code)) return false;
  if (!data.send(bytes)) return false;
  data.close();
  return read_reply(control, r) && completed(r.code);
}

bool ftp_is_dir(std::string_view url_text) {
  ClientUrl url;
  if (!parse_client_url(url_text, url)) return false;
  if (url.path.empty() || url.path == "/") return true;
  ClientConn control;
  Reply r;
  return login(control, url) && command(control, "CWD " + url.path, r) && r.code == 250;
}
