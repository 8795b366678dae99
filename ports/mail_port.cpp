// The mail port: open on a block whose scheme is smtp or esmtp makes it,
// insert sends a message through SMTP (connecting and logging in on first
// use, then keeping the connection), close says QUIT.
//
// The port's __sock field names the open connection by a number this file
// hands out and never reuses, not by the socket itself: a copy of a closed
// port, or a changed field, then finds no connection instead of writing to
// whatever descriptor now has that number.
#include <map>
#include <memory>
#include <string>
#include <vector>
#include "codec/base_encoding.h"
#include "core/context.h"
#include "core/series.h"
#include "core/symbols.h"
#include "natives/native.h"
#include "platform/net.h"
#include "ports/client_conn.h"
#include "ports/port.h"

namespace {

constexpr int kDefaultPort = 25;
constexpr size_t kMaxCommand = 4096;
constexpr size_t kMaxRecipients = 128;

std::map<int64_t, std::unique_ptr<ClientConn>> g_connections;
int64_t g_next_connection = 1;

bool is_word_value(const Value* v) { return v->type == T_WORD || v->type == T_LIT_WORD; }

// The text of a string of any kind from its position, or a word's spelling;
// false for other values.
bool text_of(const Value* v, std::string& out) {
  if (!v) return false;
  if (is_any_string(v->type)) out = std::string(value_bytes(v));
  else if (is_word_value(v)) out = symbol_text(v->word.sym);
  else return false;
  return true;
}

Value text_or_none(const std::string& text) {
  Value v;
  if (text.empty()) set_none(&v);
  else v = make_string(text);
  return v;
}

// ---- opening --------------------------------------------------------------

struct MailSpec {
  Value scheme{};
  bool has_host = false, has_port = false, has_user = false, has_pass = false;
  std::string host, user, pass;
  int64_t port = 0;
};

MailSpec read_mail_spec(const Value* block) {
  MailSpec m;
  Value* cells = value_cells(block);
  for (int32_t i = 0, n = value_len(block); i + 1 < n; i++) {
    if (cells[i].type != T_WORD && cells[i].type != T_SET_WORD) continue;
    const Value* v = &cells[i + 1];
    std::string name = symbol_text(cells[i].word.sym);
    for (char& c : name) c = (char)std::tolower((unsigned char)c);
    if (name == "scheme" && is_word_value(v)) {
      m.scheme = *v;
      m.scheme.type = T_WORD;
    } else if (name == "host" && text_of(v, m.host)) {
      m.has_host = true;
    } else if (name == "port-id" && v->type == T_INTEGER) {
      m.port = v->i;
      m.has_port = true;
    } else if (name == "user" && text_of(v, m.user)) {
      m.has_user = true;
    } else if (name == "pass" && text_of(v, m.pass)) {
      m.has_pass = true;
    }
  }
  return m;
}

// A text setting of the system object; empty when missing or not text.
std::string system_text(const char* path) {
  std::string out;
  Value* v = get_system_field(path);
  if (v) text_of(v, out);
  return out;
}

// ---- the SMTP exchange ----------------------------------------------------

// A reply's code; its lines end at the first whose fourth character is not
// "-". All lines share the reply budget.
bool read_reply(ClientConn& c, int& code) {
  size_t budget = kReplyBudget;
  std::string line;
  code = -1;
  for (;;) {
    if (!c.read_line(line, budget)) return false;
    if (code < 0) code = std::atoi(line.substr(0, 3).c_str());
    if (line.size() < 4 || line[3] != '-') return true;
  }
}

bool command(ClientConn& c, const std::string& text, int& code) {
  return c.send_command(text, kMaxCommand) && read_reply(c, code);
}

bool expect(ClientConn& c, const std::string& text, int want, int also = -1) {
  int code;
  return command(c, text, code) && (code == want || code == also);
}

std::string local_host_name() {
  std::string name = net_host_name();
  return name.empty() ? "localhost" : name;
}

std::string base64(std::string_view bytes) { return encode_base(bytes, 64); }

// Connects, greets and logs in; the connection, or null.
std::unique_ptr<ClientConn> connect_mail(const std::string& host, int port, const std::string& user,
                                         const std::string& pass) {
  auto c = std::make_unique<ClientConn>();
  int code;
  if (!c->open(host, port) || !read_reply(*c, code) || code != 220) return nullptr;
  std::string me = local_host_name();
  if (!expect(*c, "EHLO " + me, 250) && !expect(*c, "HELO " + me, 250)) return nullptr;
  if (user.empty()) return c;
  std::string plain = std::string(1, '\0') + user + std::string(1, '\0') + pass;
  if (expect(*c, "AUTH PLAIN " + base64(plain), 235)) return c;
  if (!c->is_open() || !expect(*c, "AUTH LOGIN", 334) || !expect(*c, base64(user), 334) ||
      !expect(*c, base64(pass), 235))
    return nullptr;
  return c;
}

// The DATA section: every line ends in CR LF and a leading dot is doubled;
// the line "." ends it. Lines end at a line feed (a carriage return before
// it dropped) and at a carriage return on its own, which is never sent
// bare: a server that took it for a line end could be made to see the end
// of the message inside it.
std::string data_section(std::string_view message) {
  std::string out;
  size_t start = 0;
  while (start < message.size()) {
    size_t end = message.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = message.size();
    std::string_view line = message.substr(start, end - start);
    if (!line.empty() && line[0] == '.') out += '.';
    out.append(line);
    out += "\r\n";
    start = end + 1;
    if (end < message.size() && message[end] == '\r' && start < message.size() && message[start] == '\n') start++;
  }
  if (message.empty()) out += "\r\n";
  return out + ".\r\n";
}

bool send_message(ClientConn& c, const std::string& sender, const std::vector<std::string>& recipients,
                  std::string_view message) {
  int code;
  if (!expect(c, "MAIL FROM:<" + sender + ">", 250, 251)) return false;
  for (const std::string& r : recipients)
    if (!r.empty() && !expect(c, "RCPT TO:<" + r + ">", 250, 251)) return false;
  if (!expect(c, "DATA", 354)) return false;
  return c.send(data_section(message)) && read_reply(c, code) && code == 250;
}

std::vector<std::string> recipients_of(const Value* v) {
  std::vector<std::string> out;
  if (v->type == T_BLOCK) {
    Value* cells = value_cells(v);
    for (int32_t i = 0, n = value_len(v); i < n && out.size() < kMaxRecipients; i++) {
      int t = cells[i].type;
      if (t == T_FILE || t == T_URL || t == T_EMAIL || t == T_STRING) out.emplace_back(value_bytes(&cells[i]));
    }
  } else if (v->type == T_EMAIL || v->type == T_STRING) {
    out.emplace_back(value_bytes(v));
  }
  return out;
}

Value* field(const Value* port, const char* name) { return context_get(port->ctx, intern_symbol(name)); }

void set_field(const Value* port, const char* name, const Value& v) {
  context_set(port->ctx, intern_symbol(name), &v);
}

ClientConn* connection_of(const Value* port) {
  Value* sock = field(port, "__sock");
  if (!sock || sock->type != T_INTEGER) return nullptr;
  auto it = g_connections.find(sock->i);
  return it == g_connections.end() ? nullptr : it->second.get();
}

void forget_connection(const Value* port) {
  Value* sock = field(port, "__sock");
  if (sock && sock->type == T_INTEGER) g_connections.erase(sock->i);
  Value none;
  set_integer(&none, -1);
  set_field(port, "__sock", none);
}

bool is_mail_port(const Value* port) {
  if (port->type != T_OBJECT || !port->ctx) return false;
  Value* flag = field(port, "__smtp");
  return flag && is_true(flag);
}

[[noreturn]] void refuse(const std::string& host) { raise_error("cannot-open", host.c_str()); }

}  // namespace

bool open_mail_port(const Value* spec, Value* out) {
  MailSpec m = read_mail_spec(spec);
  std::string host = m.host;
  if (!m.has_host) {
    host = system_text("schemes/default/host");
    if (host.empty()) host = system_text("network/smtp");
  }
  Value port;
  Value* preset = get_system_field("schemes/esmtp/port-id");
  if (m.has_port) set_integer(&port, m.port);
  else if (preset && preset->type == T_INTEGER) port = *preset;
  else set_integer(&port, kDefaultPort);

  Context* c = new_context(g_root, 12);
  Value none, yes, closed;
  set_none(&none);
  set_logic(&yes, true);
  set_integer(&closed, -1);
  auto add = [&](const char* name, const Value& v) { context_add(c, intern_symbol(name), &v); };
  add("scheme", m.scheme);
  add("host", text_or_none(host));
  add("port-id", port);
  add("user", text_or_none(m.has_user ? m.user : system_text("schemes/esmtp/user")));
  add("pass", text_or_none(m.has_pass ? m.pass : system_text("schemes/esmtp/pass")));
  add("data", none);
  add("state", none);
  add("__port", yes);
  add("__smtp", yes);
  add("__sock", closed);
  set_object(out, c);
  return true;
}

bool insert_port_like(const Value* port, const Value* value, Value* out) {
  if (!is_mail_port(port)) return false;
  if (value->type != T_BLOCK || value_len(value) < 3) raise_error("invalid-arg", "smtp message");
  const Value* parts = value_cells(value);
  std::string sender, message, host, user, pass;
  text_of(&parts[0], sender);
  text_of(&parts[2], message);
  std::vector<std::string> recipients = recipients_of(&parts[1]);
  text_of(field(port, "host"), host);

  ClientConn* c = connection_of(port);
  if (!c) {
    Value* p = field(port, "port-id");
    text_of(field(port, "user"), user);
    text_of(field(port, "pass"), pass);
    int port_id = !p || p->type != T_INTEGER ? kDefaultPort : p->i >= 1 && p->i <= 65535 ? (int)p->i : 0;
    std::unique_ptr<ClientConn> fresh = connect_mail(host, port_id, user, pass);
    if (!fresh) refuse(host);
    int64_t id = g_next_connection++;
    c = fresh.get();
    g_connections[id] = std::move(fresh);
    Value sock;
    set_integer(&sock, id);
    set_field(port, "__sock", sock);
  }
  if (!send_message(*c, sender, recipients, message)) {
    c->send_command("QUIT", kMaxCommand);
    forget_connection(port);
    refuse(host);
  }
  *out = *port;
  return true;
}

bool close_port_like(const Value* port, Value* out) {
  if (!is_mail_port(port)) return false;
  if (ClientConn* c = connection_of(port)) {
    int code;
    command(*c, "QUIT", code);
  }
  forget_connection(port);
  set_none(out);
  return true;
}
