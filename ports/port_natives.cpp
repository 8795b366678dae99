// The generic port natives (open, close, query, update, port?, read-io,
// write-io, get-modes, set-modes, wait) and the hooks through which first,
// length?, copy and insert reach ports.
#include <cctype>
#include <cstring>
#include "core/series.h"
#include "core/symbols.h"
#include "natives/native.h"
#include "ports/port.h"
#include "ports/port_natives.h"

namespace {

// Native ports are checked first and always give none. After them come sound ports and then other
// port-like objects, each returning what its own close gives.
Value* n_close(Value* r, Value* a, int) {
  if (PortSys* sys = native_port_sys(&a[0])) {
    port_close(&a[0], sys);
    return ret_none(r);
  }
  if (is_port(&a[0]) && close_sound_port(&a[0], r)) return r;
  if (is_port(&a[0]) && close_port_like(&a[0], r)) return r;
  return ret_none(r);
}

Value* n_query(Value* r, Value* a, int) {
  PortSys* sys = native_port_sys(&a[0]);
  // Socket ports answer false. File ports, console ports and non-ports answer none.
  if (sys && (sys->kind == PK_TCP || sys->kind == PK_UDP)) return ret_logic(r, false);
  return ret_none(r);
}

Value* n_update(Value* r, Value*, int) { return ret_none(r); }

Value* n_port_q(Value* r, Value* a, int) { return ret_logic(r, is_port(&a[0])); }

// The result is the byte count that the kind's reader puts into the buffer's series. It is 0 for a
// non-native or closed port, a buffer that is neither string nor binary, or a length that is not a
// positive integer.
Value* n_read_io(Value* r, Value* a, int) {
  PortSys* sys = native_port_sys(&a[0]);
  Value* buf = &a[1];
  if (!sys || sys->closed || (buf->type != T_STRING && buf->type != T_BINARY) || a[2].type != T_INTEGER ||
      a[2].i <= 0)
    return ret_int(r, 0);
  int64_t length = a[2].i;
  switch (sys->kind) {
    case PK_FILE: return ret_int(r, file_port_read_io(sys, buf->ser, length));
    case PK_CONSOLE: return ret_int(r, console_read_io(buf->ser, length));
    // The default case covers tcp and udp, the two remaining native kinds.
    default: return ret_int(r, socket_read_io(&a[0], sys, buf->ser, length));
  }
}

Value* n_write_io(Value* r, Value* a, int) {
  PortSys* sys = native_port_sys(&a[0]);
  if (!sys || sys->closed || a[2].type != T_INTEGER || a[2].i <= 0) return ret_int(r, 0);
  std::string scratch;
  std::string_view bytes = port_write_bytes(&a[1], scratch);
  // The length only shortens the bytes: write-io port "hello" 3 sends "hel", and a length above 5
  // sends all five.
  if ((uint64_t)a[2].i < bytes.size()) bytes = bytes.substr(0, (size_t)a[2].i);
  switch (sys->kind) {
    // File and console writes report all bytes or 0. Socket writes report whatever count the
    // socket layer returns.
    case PK_FILE: return ret_int(r, file_port_write(&a[0], sys, bytes) ? (int64_t)bytes.size() : 0);
    case PK_CONSOLE: return ret_int(r, console_write(bytes) ? (int64_t)bytes.size() : 0);
    default: return ret_int(r, socket_write_io(&a[0], sys, bytes));
  }
}

// The socket options get-modes knows, by their language names.
const char* known_mode(int32_t sym) {
  // Returns the static spelling, which socket_get_mode then receives as the option name.
  static const char* const kModes[] = {"broadcast", "no-delay", "keep-alive", "reuse-addr"};
  for (const char* m : kModes)
    if (same_word(sym, intern_symbol(m))) return m;
  return nullptr;
}

bool read_mode(PortSys* sys, const char* mode) {
  bool on = false;
  // Gives false when there is no socket, when the socket does not know the option, or when the
  // option is off.
  return sys->socket >= 0 && socket_get_mode(sys, mode, &on) && on;
}

// A single word gives one logic value, or none for an unknown mode. A block gives set-word and
// logic pairs for its known modes only, so [no-delay foo] yields [no-delay: ...] and skips foo.
Value* n_get_modes(Value* r, Value* a, int) {
  PortSys* sys = native_port_sys(&a[0]);
  if (!sys) return ret_none(r);
  const Value* modes = &a[1];
  if (modes->type == T_WORD || modes->type == T_SET_WORD || modes->type == T_LIT_WORD) {
    const char* m = known_mode(modes->word.sym);
    return m ? ret_logic(r, read_mode(sys, m)) : ret_none(r);
  }
  if (modes->type != T_BLOCK) return ret_none(r);
  *r = make_block(8);
  Value* cells = value_cells(modes);
  for (int32_t i = 0, n = value_len(modes); i < n; i++) {
    if (!is_any_word(cells[i].type)) continue;
    const char* m = known_mode(cells[i].word.sym);
    if (!m) continue;
    Value name = make_word(m, T_SET_WORD), on;
    set_logic(&on, read_mode(sys, m));
    series_append_cell(r->ser, &name);
    series_append_cell(r->ser, &on);
  }
  return r;
}

Value* n_set_modes(Value* r, Value* a, int) {
  PortSys* sys = native_port_sys(&a[0]);
  if (sys && sys->socket >= 0 && a[1].type == T_BLOCK) socket_set_modes(&a[0], sys, &a[1]);
  return ret_none(r);
}

const NativeRow rows[] = {
    {"open",
     "spec /binary /string /direct /seek /new /read /write /no-wait /lines /with end-of-line /allow access "
     "/mode args /custom params /skip length",
     n_open},
    {"close", "port", n_close},
    {"query", "target /clear", n_query},
    {"update", "port", n_update},
    {"port?", "value", n_port_q},
    {"read-io", "port buffer length", n_read_io},
    {"write-io", "port buffer length", n_write_io},
    {"get-modes", "target modes", n_get_modes},
    {"set-modes", "target modes", n_set_modes},
    {"wait", "value /all", n_wait},
};

}  // namespace

NATIVE_FAMILY(port_natives_family, rows);

bool port_first(const Value* port, Value* out) {
  PortSys* sys = native_port_sys(port);
  if (!sys) return false;
  // Only a listening tcp port with an open socket accepts; every other native port raises
  // invalid-action.
  if (sys->kind == PK_TCP && sys->listening && sys->socket >= 0) {
    socket_accept(out, port, sys);
    return true;
  }
  raise_error("invalid-action", "first");
}

bool port_length(const Value* port, Value* out) {
  PortSys* sys = native_port_sys(port);
  if (!sys && !is_port(port)) return false;
  int64_t n = 0;
  // Sockets, the console, other ports, and direct files without seek report 0. Other files report
  // the size recorded on their record.
  if (sys && sys->kind == PK_FILE && !(sys->direct && !sys->seek)) n = sys->size;
  set_integer(out, n);
  return true;
}

bool port_copy(const Value* port, const Value* part, Value* out) {
  if (PortSys* sys = native_port_sys(port)) {
    // Reads up to the /part limit with the port's own binary and lines settings, since neither is
    // forced.
    port_read(out, port, sys, part_limit(part), false, false);
    return true;
  }
  if (!is_port(port)) return false;
  set_none(out);
  return true;
}

// The order is native write, then sound port, then other port-like objects. A port that none of
// them takes gives none, and a non-port gives false so other hooks may handle it.
bool port_insert(const Value* port, const Value* value, Value* out) {
  if (PortSys* sys = native_port_sys(port)) {
    port_write(out, port, sys, value);
    return true;
  }
  if (!is_port(port)) return false;
  if (insert_sound_port(port, value, out)) return true;
  if (insert_port_like(port, value, out)) return true;
  set_none(out);
  return true;
}
