// Datatype names, the port test and the public fields of a port.
#include "core/datatypes.h"
#include "core/context.h"
#include "core/symbols.h"
#include <string_view>

namespace {
// Indexed by type code, so the order must follow the T_ codes.
const char* const kTypeNames[T_COUNT] = {
    "none!", "unset!", "logic!", "integer!", "decimal!", "char!", "tuple!", "pair!", "string!", "binary!",
    "block!", "word!", "set-word!", "get-word!", "lit-word!", "refinement!", "paren!", "path!", "file!", "url!",
    "email!", "issue!", "tag!", "object!", "function!", "native!", "op!", "datatype!", "error!", "time!",
    "date!", "money!", "image!", "vector!", "bitset!", "set-path!", "get-path!", "lit-path!", "library!",
    "routine!", "struct!", "port!"};
}

// Codes outside 0..T_COUNT-1 give "?" and never index the table.
const char* type_name(int code) { return code >= 0 && code < T_COUNT ? kTypeNames[code] : "?"; }

// Only an object whose __port is a logic! set to true counts. A missing field, a false value or a
// value of any other type makes it a plain object. The symbol is interned once, on the first call.
bool is_port(const Value* v) {
  if (v->type != T_OBJECT || !v->ctx) return false;
  static const int32_t port_sym = intern_symbol("__port");
  const Value* p = context_get(v->ctx, port_sym);
  return p && p->type == T_LOGIC && p->i;
}

// The kind is compared by exact text with the four native kinds. A port whose __kind is not a word
// is port-like only.
bool is_native_port(const Value* v) {
  if (!is_port(v)) return false;
  static const int32_t kind_sym = intern_symbol("__kind");
  const Value* k = context_get(v->ctx, kind_sym);
  if (!k || !is_any_word(k->type)) return false;
  std::string_view kind = symbol_text(k->word.sym);
  return kind == "tcp" || kind == "udp" || kind == "file" || kind == "console";
}

// A port is an object cell, so its type code is swapped here for T_PORT.
int value_type_code(const Value* v) { return is_port(v) ? T_PORT : v->type; }

// Index 4 is pass, which kPortPassField names for masking.
const char* const kPortFieldNames[45] = {
    "scheme",     "host",          "port-id",        "user",          "pass",
    "target",     "path",          "proxy",          "access",        "allow",
    "buffer-size", "limit",        "handler",        "status",        "size",
    "date",       "url",           "sub-port",       "locals",        "state",
    "timeout",    "local-ip",      "local-service",  "remote-service", "last-remote-service",
    "direction",  "key",           "strength",       "algorithm",     "block-chaining",
    "init-vector", "padding",      "async-modes",    "remote-ip",     "local-port",
    "remote-port", "backlog",      "device",         "speed",         "data-bits",
    "parity",     "stop-bits",     "rts-cts",        "user-data",     "awake"};
