// tcp and udp ports: opening a client, a listener or a datagram socket,
// accepting with first, closing, and the socket options of set-modes and
// get-modes. Reads and writes are in socket_io.cpp.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "core/series.h"
#include "core/symbols.h"
#include "eval/eval.h"
#include "natives/native.h"
#include "platform/net.h"
#include "ports/port.h"

namespace {

// A connect that gets no answer gives up after this long per address, so
// open on an unreachable host fails instead of hanging for minutes.
constexpr int kConnectTimeoutMs = 12000;
// The backlog handed to net_listen for every listening tcp socket.
constexpr int kBacklog = 16;
// How long first waits for a connection when the port's timeout is 0 or less.
constexpr int kDefaultAcceptMs = 10000;

// Diagnostics to stderr are on whenever QX_PORT_DEBUG is set to any value, even an empty one; it
// is read anew on each call.
bool port_debug() { return std::getenv("QX_PORT_DEBUG") != nullptr; }

// A dotted text as a four-part tuple: up to four decimal numbers separated
// by dots, missing parts 0; any other text (an IPv6 address) is 0.0.0.0.
Value address_tuple(const char* text) {
  uint8_t parts[4] = {0, 0, 0, 0};
  bool numeric = true;
  // Any character other than a digit or a dot makes the text non-numeric, so an IPv6 text such as
  // "::1" or a host name leaves all four parts 0.
  for (const char* p = text; *p; p++)
    if (!(*p >= '0' && *p <= '9') && *p != '.') numeric = false;
  if (numeric) {
    const char* p = text;
    for (int i = 0; i < 4 && *p; i++) {
      long n = std::strtol(p, (char**)&p, 10);
      parts[i] = (uint8_t)n;
      if (*p != '.') break;
      p++;
    }
  }
  Value v;
  set_tuple(&v, parts, 4);
  return v;
}

void set_field(const Value* port, const char* name, const Value& v) { set_port_field(port, name, &v); }

void set_int_field(const Value* port, const char* name, int64_t n) {
  Value v;
  set_integer(&v, n);
  set_port_field(port, name, &v);
}

// One Value is reused for the three state fields; with is the line-ending text handed in.
void set_state(const Value* port, int64_t flags, int64_t func, const char* with) {
  Value v;
  set_integer(&v, flags);
  set_state_field(port, "flags", &v);
  set_integer(&v, func);
  set_state_field(port, "func", &v);
  v = make_string(with);
  set_state_field(port, "with", &v);
}

// Only credentials the spec carries are written; absent ones leave the port's user and pass fields
// as they were.
void set_credentials(const Value* port, const PortSpec& spec) {
  if (spec.has_user) set_field(port, "user", make_string(spec.user));
  if (spec.has_pass) set_field(port, "pass", make_string(spec.pass));
}

// The address texts and fields of a connected tcp port (client or
// accepted), whose peer is already known from connect or accept.
void fill_connected(const Value* port, PortSys* sys, const sockaddr* remote) {
  sockaddr_storage local{};
  int local_port = 0;
  std::snprintf(sys->local_address, sizeof sys->local_address, "0.0.0.0");
  if (net_local_address(sys->socket, &local)) {
    std::snprintf(sys->local_address, sizeof sys->local_address, "%s", net_address_text((sockaddr*)&local).c_str());
    local_port = net_address_port((sockaddr*)&local);
  }
  std::snprintf(sys->remote_address, sizeof sys->remote_address, "%s", net_address_text(remote).c_str());
  int remote_port = net_address_port(remote);
  // Both flags are set for every connected tcp port, client or accepted.
  sys->has_peer = true;
  sys->connected = true;
  Value remote_ip = address_tuple(sys->remote_address);
  set_field(port, "host", remote_ip);
  set_int_field(port, "port-id", remote_port);
  set_int_field(port, "local-port", local_port);
  set_int_field(port, "remote-port", remote_port);
  set_field(port, "local-ip", address_tuple(sys->local_address));
  set_field(port, "remote-ip", remote_ip);
  set_state(port, 524803, 3, "\r\n");
}

void open_tcp_client(const PortSpec& spec, const OpenFlags& flags, Value* out) {
  // A port number of 0 or less means 80.
  int port_number = spec.port_id > 0 ? spec.port_id : 80;
  NetAddress peer;
  // AF_UNSPEC lets either family be tried; peer is handed on to fill_connected as the remote
  // address.
  int fd = net_connect_host(spec.host, port_number, kConnectTimeoutMs, AF_UNSPEC, &peer);
  if (fd < 0) {
    if (port_debug()) std::fprintf(stderr, "[port] cannot connect to %s:%d\n", spec.host.c_str(), port_number);
    raise_error("cannot-connect", spec.host.c_str());
  }
  PortSys* sys;
  *out = make_port_object(PK_TCP, &sys);
  sys->socket = fd;
  sys->binary = flags.binary;
  sys->lines = flags.lines;
  fill_connected(out, sys, (const sockaddr*)&peer.addr);
  set_credentials(out, spec);
  if (port_debug())
    std::fprintf(stderr, "[port] connected to %s:%d from %s\n", sys->remote_address, port_number, sys->local_address);
}

void open_tcp_listener(const PortSpec& spec, const OpenFlags& flags, Value* out) {
  int fd = net_listen("", spec.port_id, kBacklog);
  if (fd < 0) {
    // 16 bytes hold any int in decimal with its sign and the NUL, as the longest is 11 characters.
    char text[16];
    std::snprintf(text, sizeof text, "%d", spec.port_id);
    raise_error("cannot-open", text);
  }
  PortSys* sys;
  *out = make_port_object(PK_TCP, &sys);
  sys->socket = fd;
  sys->listening = true;
  sys->binary = flags.binary;
  sys->lines = flags.lines;
  // The bound port, which is the requested one unless the system chose it.
  sockaddr_storage local{};
  int bound = net_local_address(fd, &local) ? net_address_port((sockaddr*)&local) : spec.port_id;
  // port-id keeps the number asked for and local-port the one bound, so the two differ when port 0
  // was requested.
  set_int_field(out, "port-id", spec.port_id);
  set_int_field(out, "local-port", bound);
  set_field(out, "local-ip", address_tuple("0.0.0.0"));
  set_credentials(out, spec);
  set_state(out, 4719107, 6, "\n");
  if (port_debug()) std::fprintf(stderr, "[port] listening on port %d\n", bound);
}

void open_udp(const PortSpec& spec, const OpenFlags& flags, Value* out) {
  // With a host the socket only sends (from any port) to the host's first
  // address, so it takes that address's family; without one it receives on
  // the requested port from both families.
  NetAddress target{};
  bool has_target = false;
  int family = AF_UNSPEC;
  int remote_port = spec.port_id > 0 ? spec.port_id : 80;
  if (!spec.host.empty()) {
    // The IPv4 lookup is tried first; only when it finds nothing is any family accepted.
    std::vector<NetAddress> found = net_resolve(spec.host, remote_port, SOCK_DGRAM, AF_INET);
    if (found.empty()) found = net_resolve(spec.host, remote_port, SOCK_DGRAM, AF_UNSPEC);
    if (!found.empty()) {
      target = found[0];
      has_target = true;
      family = target.family;
    } else {
      // A host that resolves to nothing still opens an IPv4 socket, but without a send target.
      family = AF_INET;
    }
  }
  // A sending socket asks for local port 0; only a receiving one binds the requested port.
  int fd = net_bind_datagram(family, spec.host.empty() ? spec.port_id : 0);
  if (fd < 0) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", spec.port_id);
    raise_error("cannot-open", text);
  }
  PortSys* sys;
  *out = make_port_object(PK_UDP, &sys);
  sys->socket = fd;
  sys->binary = flags.binary;
  sys->lines = flags.lines;
  set_credentials(out, spec);
  set_state(out, 4719107, 4, "\n");
  if (!spec.host.empty()) {
    sys->has_peer = true;
    if (has_target) {
      std::memcpy(sys->send_target, &target.addr, target.len);
      sys->send_target_len = (int32_t)target.len;
    }
    Value host = address_tuple(spec.host.c_str());
    set_field(out, "host", host);
    set_field(out, "remote-ip", host);
    set_int_field(out, "port-id", remote_port);
    set_int_field(out, "remote-port", remote_port);
    // local-port is set to 0 without asking the socket which port it got.
    set_int_field(out, "local-port", 0);
    set_field(out, "local-ip", address_tuple("0.0.0.0"));
    return;
  }
  sockaddr_storage local{};
  int bound = 0;
  std::string bound_text = "0.0.0.0";
  // A receiving socket reports the port it actually bound in both port-id and local-port.
  if (net_local_address(fd, &local)) {
    bound = net_address_port((sockaddr*)&local);
    bound_text = net_address_text((sockaddr*)&local);
  }
  set_int_field(out, "port-id", bound);
  set_int_field(out, "local-port", bound);
  set_field(out, "local-ip", address_tuple(bound_text.c_str()));
}

// An unknown name gives false and leaves option untouched; each name is interned again on every
// call.
bool option_by_name(int32_t sym, NetOption* option) {
  static const struct {
    const char* name;
    NetOption option;
  } kOptions[] = {{"broadcast", NET_BROADCAST},
                  {"no-delay", NET_NO_DELAY},
                  {"keep-alive", NET_KEEP_ALIVE},
                  {"reuse-addr", NET_REUSE_ADDR}};
  for (const auto& o : kOptions)
    if (same_word(sym, intern_symbol(o.name))) {
      *option = o.option;
      return true;
    }
  return false;
}

}  // namespace

bool socket_open(const PortSpec& spec, const OpenFlags& flags, Value* out) {
  std::string scheme = spec.scheme;
  // The scheme is compared without case, so UDP opens a datagram port; every scheme other than udp
  // opens tcp, listening without a host and connecting with one.
  for (char& c : scheme) c = (char)std::tolower((unsigned char)c);
  if (scheme == "udp") open_udp(spec, flags, out);
  else if (spec.host.empty()) open_tcp_listener(spec, flags, out);
  else open_tcp_client(spec, flags, out);
  // Always true; the open functions report failure through raise_error.
  return true;
}

void socket_accept(Value* out, const Value* port, PortSys* sys) {
  // The timeout is refreshed from the port's field before each accept, so a change applies to the
  // next first.
  refresh_port_timeout(sys, port);
  int wait_ms = sys->timeout_ms > 0 ? sys->timeout_ms : kDefaultAcceptMs;
  sockaddr_storage peer{};
  int fd = net_accept(sys->socket, wait_ms, &peer);
  // A timed-out or failed accept gives none, not an error.
  if (fd < 0) {
    set_none(out);
    return;
  }
  PortSys* conn;
  *out = make_port_object(PK_TCP, &conn);
  conn->socket = fd;
  // The accepted port takes binary and lines from the listener, but not user or pass.
  conn->binary = sys->binary;
  conn->lines = sys->lines;
  fill_connected(out, conn, (const sockaddr*)&peer);
  if (port_debug()) std::fprintf(stderr, "[port] accepted %s\n", conn->remote_address);
}

void socket_close(PortSys* sys) {
  net_close(sys->socket);
  // With the socket at -1 the reads and writes in socket_io send and receive nothing on this port.
  sys->socket = -1;
}

bool socket_get_mode(PortSys* sys, const char* name, bool* value) {
  NetOption option;
  // False both for a name outside the four options and for a failed query; value holds an answer
  // only when true is returned.
  return option_by_name(intern_symbol(name), &option) && net_get_option(sys->socket, option, value);
}

void socket_set_modes(const Value* port, PortSys* sys, const Value* spec) {
  Value* cells = value_cells(spec);
  int32_t n = value_len(spec);
  int32_t i = 0;
  // The spec is read as name/value pairs; a cell that is not a word or set-word is skipped alone,
  // and a trailing name without a value is ignored.
  while (i + 1 < n) {
    const Value* name = &cells[i];
    if (name->type != T_WORD && name->type != T_SET_WORD) {
      i++;
      continue;
    }
    const Value* v = &cells[i + 1];
    i += 2;
    // A word value is looked up once; an unbound word stays the word itself, and is_true decides
    // it.
    if (v->type == T_WORD) {
      const Value* looked_up = lookup_word(v);
      if (looked_up) v = looked_up;
    }
    NetOption option;
    // An unknown option name is skipped together with its value.
    if (!option_by_name(name->word.sym, &option)) continue;
    bool on = is_true(v);
    net_set_option(sys->socket, option, on);
    if (option == NET_BROADCAST && port_debug()) std::fprintf(stderr, "[port] broadcast=%d\n", on ? 1 : 0);
  }
}
