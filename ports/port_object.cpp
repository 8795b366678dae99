// Port objects: the 45 public fields, the hidden fields that tie an object
// to its system record, the state object, and the conversions between
// values and the bytes that ports read and write.
#include <gc.h>
#include <cstring>
#include <vector>
#include "core/memory.h"
#include "core/context.h"
#include "core/datatypes.h"
#include "core/series.h"
#include "core/symbols.h"
#include "loader/mold.h"
#include "natives/native.h"
#include "platform/huge_pages.h"
#include "ports/port.h"

namespace {

// Every record ever made; __sys holds the index + 1. The vector's storage is
// scanned by the collector, which keeps the records' buffers alive.
std::vector<PortSys*>& port_table() {
  static std::vector<PortSys*>* table = new std::vector<PortSys*>();
  return *table;
}

const char* kind_spelling(PortKind kind) {
  switch (kind) {
    case PK_TCP: return "tcp";
    case PK_UDP: return "udp";
    case PK_FILE: return "file";
    default: return "console";
  }
}

Value make_state_object(PortKind kind, int64_t serial) {
  Context* st = new_context(g_root, 16);
  Value v;
  auto add = [&](const char* name) { context_add(st, intern_symbol(name), &v); };
  // Kinds that are not files get their final flags and handler code from
  // the layer that opens them; these are the defaults.
  set_integer(&v, kind == PK_FILE ? 515 : 4719107); add("flags");
  v = make_block(3);
  Value item;
  set_integer(&item, 172 + 4 * serial); series_append_cell(v.ser, &item);
  item = make_block(); series_append_cell(v.ser, &item);
  set_integer(&item, 0); series_append_cell(v.ser, &item);
  add("misc");
  set_integer(&v, 0); add("tail");
  set_integer(&v, kind == PK_FILE ? 2048 : 0); add("num");
  v = make_string(kind == PK_UDP ? "\n" : "\r\n"); add("with");
  set_none(&v); add("custom");
  set_integer(&v, 0); add("index");
  set_integer(&v, kind == PK_UDP ? 4 : kind == PK_TCP ? 3 : 1); add("func");
  set_integer(&v, 0); add("fpos");
  set_none(&v); add("inBuffer");
  set_none(&v); add("outBuffer");
  Value obj;
  set_object(&obj, st);
  return obj;
}

}  // namespace

Value make_port_object(PortKind kind, PortSys** sys) {
  auto& table = port_table();
  int64_t serial = (int64_t)table.size();
  PortSys* rec = new PortSys();
  rec->kind = kind;
  table.push_back(rec);

  Context* c = new_context(g_root, 64);
  Value none, v;
  set_none(&none);
  // Servers make a port per connection, so the field words are interned once.
  static const std::vector<int32_t> field_syms = [] {
    std::vector<int32_t> syms;
    for (const char* name : kPortFieldNames) syms.push_back(intern_symbol(name));
    return syms;
  }();
  for (int32_t sym : field_syms) context_add(c, sym, &none);
  v = make_word(kind_spelling(kind));
  context_set(c, intern_symbol("scheme"), &v);
  set_logic(&v, true);
  context_set(c, intern_symbol("rts-cts"), &v);
  v = make_state_object(kind, serial);
  context_set(c, intern_symbol("state"), &v);
  set_logic(&v, true);
  context_add(c, intern_symbol("__port"), &v);
  v = make_word(kind_spelling(kind));
  context_add(c, intern_symbol("__kind"), &v);
  set_integer(&v, serial + 1);
  context_add(c, intern_symbol("__sys"), &v);

  if (sys) *sys = rec;
  Value port;
  set_object(&port, c);
  return port;
}

PortSys* native_port_sys(const Value* v) {
  if (v->type != T_OBJECT || !v->ctx) return nullptr;
  static const int32_t kind_sym = intern_symbol("__kind");
  static const int32_t sys_sym = intern_symbol("__sys");
  Value* kind = context_get(v->ctx, kind_sym);
  if (!kind || !is_any_word(kind->type)) return nullptr;
  // Symbols are interned by exact spelling, so the four kinds compare as ids.
  static const int32_t kinds[] = {intern_symbol("tcp"), intern_symbol("udp"), intern_symbol("file"),
                                  intern_symbol("console")};
  int32_t k = kind->word.sym;
  if (k != kinds[0] && k != kinds[1] && k != kinds[2] && k != kinds[3]) return nullptr;
  Value* sys = context_get(v->ctx, sys_sym);
  if (!sys || sys->type != T_INTEGER) return nullptr;
  auto& table = port_table();
  if (sys->i < 1 || sys->i > (int64_t)table.size()) return nullptr;
  return table[sys->i - 1];
}

int64_t part_limit(const Value* part) {
  if (!part || (part->type != T_INTEGER && part->type != T_DECIMAL)) return -1;
  int64_t n = to_int64(part);
  return n < 0 ? -1 : n;
}

Value* port_field(const Value* port, const char* name) {
  if (port->type != T_OBJECT || !port->ctx) return nullptr;
  return context_get(port->ctx, named_symbol(name));
}

void set_port_field(const Value* port, const char* name, const Value* v) {
  if (port->type == T_OBJECT && port->ctx) context_set(port->ctx, named_symbol(name), v);
}

void set_state_field(const Value* port, const char* name, const Value* v) {
  Value* st = port_field(port, "state");
  if (st && st->type == T_OBJECT && st->ctx) context_set(st->ctx, named_symbol(name), v);
}

Value make_placeholder_port() {
  Context* c = new_context(g_root, 4);
  Value none;
  set_none(&none);
  for (const char* name : {"feel", "spec", "state", "data"}) context_add(c, intern_symbol(name), &none);
  Value obj;
  set_object(&obj, c);
  return obj;
}

std::string_view port_write_bytes(const Value* v, std::string& scratch) {
  if (is_byte_series(v->type)) return value_bytes(v);
  if (v->type == T_CHAR) {
    scratch.assign(1, (char)v->c);
    return scratch;
  }
  scratch = mold_value(v);
  return scratch;
}


// A large buffer is filled once from start to end (a file read into it),
// and on these machines a page fault costs far more than the bytes it
// brings in. So it starts on a huge-page boundary and is backed by huge
// pages, one fault per 2 MiB, made by the read itself. The collector keeps
// the whole block alive through the pointer into it.
static void* byte_buffer_memory(int kind, size_t n) {
  // Only text keeps a NUL after its bytes; a binary of 8 KiB stays two
  // pages of the collector's heap instead of three.
  if (n < kHugeBufferMin || !GC_get_all_interior_pointers()) return gc_alloc_atomic(n + (kind == K_TEXT ? 1 : 0));
  void* block = gc_alloc_atomic(n + 1 + kHugePage);
  uint8_t* data = (uint8_t*)(((uintptr_t)block + kHugePage - 1) & ~(uintptr_t)(kHugePage - 1));
  advise_huge_pages(data, n + 1);
  return data;
}

Series* new_byte_buffer(int kind, size_t n) {
  void* data = byte_buffer_memory(kind, n);
  return series_over_bytes(kind, data, (int32_t)n, (int32_t)n);
}

void deliver_bytes(Value* out, const uint8_t* data, size_t n, bool lines, bool binary) {
  if (!lines) {
    Series* s = new_byte_buffer(binary ? K_BYTES : K_TEXT, n);
    if (n) std::memcpy(s->bytes, data, n);
    set_series(out, binary ? T_BINARY : T_STRING, s);
    return;
  }
  // A carriage return before a line feed is dropped; a last line without a
  // line feed is kept; a final line feed does not start an empty line.
  Value blk = make_block(16);
  size_t start = 0;
  while (start < n) {
    const uint8_t* nl = (const uint8_t*)std::memchr(data + start, '\n', n - start);
    size_t end = nl ? (size_t)(nl - data) : n;
    size_t stop = end;
    if (nl && stop > start && data[stop - 1] == '\r') stop--;
    Value line = make_string(std::string_view((const char*)data + start, stop - start));
    series_append_cell(blk.ser, &line);
    start = end + 1;
  }
  *out = blk;
}

void deliver_series(Value* out, Series* s, bool lines, bool binary) {
  if (lines) {
    deliver_bytes(out, s->bytes, (size_t)s->len, true, false);
    return;
  }
  series_set_kind(s, binary ? K_BYTES : K_TEXT);
  set_series(out, binary ? T_BINARY : T_STRING, s);
}

void refresh_port_timeout(PortSys* sys, const Value* port) {
  Value* t = port_field(port, "timeout");
  if (!t) return;
  // Saturated, so a huge timeout is a long wait rather than a wrapped one.
  auto ms = [](double d) { return d >= INT32_MAX ? INT32_MAX : d <= INT32_MIN ? INT32_MIN : (int32_t)d; };
  switch (t->type) {
    case T_INTEGER: sys->timeout_ms = ms((double)t->i * 1000); break;
    case T_DECIMAL: sys->timeout_ms = t->d != t->d ? 0 : ms(t->d * 1000); break;
    case T_TIME: sys->timeout_ms = ms((double)t->i * 1000 + t->nanos / 1000000); break;
    default: break;
  }
}

void port_read(Value* out, const Value* port, PortSys* sys, int64_t part, bool force_binary, bool force_lines) {
  if (sys->closed) {
    set_none(out);
    return;
  }
  bool binary = sys->binary || force_binary;
  bool lines = sys->lines || force_lines;
  switch (sys->kind) {
    case PK_FILE: file_port_read(out, sys, part, binary, lines); return;
    case PK_CONSOLE: console_read(out); return;
    default:
      socket_read(out, port, sys, part, binary, lines);
  }
}

void port_write(Value* out, const Value* port, PortSys* sys, const Value* data) {
  *out = *port;
  if (sys->closed) return;
  std::string scratch;
  std::string_view bytes = port_write_bytes(data, scratch);
  if (sys->lines && !bytes.empty() && bytes.back() != '\n') {
    if (bytes.data() != scratch.data()) scratch.assign(bytes);
    scratch += "\r\n";
    bytes = scratch;
  }
  bool ok = true;
  switch (sys->kind) {
    case PK_FILE: ok = file_port_write(port, sys, bytes); break;
    case PK_CONSOLE: ok = console_write(bytes); break;
    default: ok = socket_write(port, sys, bytes); break;
  }
  if (!ok) set_none(out);
}

void port_close(const Value* port, PortSys* sys) {
  if (sys->socket >= 0) socket_close(sys);
  sys->listening = false;
  sys->connected = false;
  bool written = sys->kind != PK_FILE || file_port_close(port, sys);
  sys->closed = true;
  sys->buffer = nullptr;
  Value v;
  set_integer(&v, 1024);
  set_state_field(port, "flags", &v);
  if (!written) {
    const Value* target = port_field(port, "target");
    raise_error("cannot-write", target && is_byte_series(target->type) ? arg_text(target).c_str() : "?");
  }
}
