// The value cell: the one record every datum of the language lives in.
//
// A cell is 32 bytes, copied whole, with the type code in its first byte.
// Scalars (numbers, chars, tuples, pairs, times, dates, money) are held by
// value; series, objects, functions, errors and images are held by
// reference to a record allocated from the garbage collector, so two cells
// that reference one buffer share it.
//
//   type   uint8   type code (enum Type)
//   flags  uint8   per-type flags (date: has-time)
//   extra  int16   tuple length; date zone in minutes
//   then 4 bytes named by type:
//     pos    int32   series types and image: the position
//     nanos  int32   time and date: nanoseconds past the whole second
//     stamp  int32   word types: the stamp (context stamp or epoch) their
//                    cached lookup was made under
//   payload 24 bytes, by type:
//     integer/money   i           decimal   d
//     char            c           logic     i (0 or 1)
//     tuple           bytes[0..9]  pair      xy.x, xy.y
//     series types    ser (Series*)
//     word types      word.bind (Context* or null), word.sym; word.slot,
//                     word.cache_key and stamp cache the last lookup
//     object          ctx         function/native/routine   fn
//     datatype        i (the type code it stands for)
//     error           err (ErrorRec*)
//     time            i (whole seconds), nanos
//     date            date.day, date.secs; nanos; extra zone;
//                     flags & kDateHasTime
//     image           img (ImageBuf*), pos
//     bitset          ser (byte series of the bits)
//
// Everything a cell references is allocated with the collector, and cells
// themselves live either in collector memory, on the C++ stack, or in
// containers whose storage is scanned (global operator new is routed to
// scanned memory), so the collector always sees every reference.
#pragma once
#include <cstdint>
#include <cstring>

struct Series;
struct Context;
struct Func;
struct ErrorRec;
struct ImageBuf;

enum Type : uint8_t {
  T_NONE = 0, T_UNSET, T_LOGIC, T_INTEGER, T_DECIMAL, T_CHAR, T_TUPLE, T_PAIR,
  T_STRING, T_BINARY, T_BLOCK, T_WORD, T_SET_WORD, T_GET_WORD, T_LIT_WORD,
  T_REFINEMENT, T_PAREN, T_PATH, T_FILE, T_URL, T_EMAIL, T_ISSUE, T_TAG,
  T_OBJECT, T_FUNCTION, T_NATIVE, T_OP, T_DATATYPE, T_ERROR, T_TIME, T_DATE,
  T_MONEY, T_IMAGE, T_VECTOR, T_BITSET, T_SET_PATH, T_GET_PATH, T_LIT_PATH,
  T_LIBRARY, T_ROUTINE, T_STRUCT, T_PORT,
  T_COUNT
};

enum : uint8_t { kDateHasTime = 1 };

struct Value {
  uint8_t type;
  uint8_t flags;
  int16_t extra;
  union {
    int32_t pos;
    int32_t nanos;
    int32_t stamp;
  };
  union {
    int64_t i;
    double d;
    uint8_t c;
    uint8_t bytes[24];
    struct { int64_t x, y; } xy;
    Series* ser;
    Context* ctx;
    Func* fn;
    ErrorRec* err;
    ImageBuf* img;
    void* ptr;
    struct { Context* bind; int32_t sym; int32_t slot; Context* cache_key; } word;
    struct { int64_t day; int64_t secs; } date;
  };
};
static_assert(sizeof(Value) == 32, "value cells are 32 bytes");

// ---- type families -------------------------------------------------------

inline bool is_any_string(int t) {
  return t == T_STRING || t == T_FILE || t == T_URL || t == T_EMAIL || t == T_ISSUE || t == T_TAG;
}
inline bool is_byte_series(int t) { return is_any_string(t) || t == T_BINARY; }
inline bool is_any_path(int t) { return t == T_PATH || t == T_SET_PATH || t == T_GET_PATH || t == T_LIT_PATH; }
inline bool is_any_block(int t) { return t == T_BLOCK || t == T_PAREN || is_any_path(t); }
// Types whose payload is a Series* plus a position.
inline bool has_series(int t) { return is_byte_series(t) || is_any_block(t); }
inline bool is_any_word(int t) { return t >= T_WORD && t <= T_REFINEMENT; }
// Values that evaluate to themselves.
inline bool is_inert(int t) {
  return !(is_any_word(t) || t == T_PAREN || t == T_PATH || t == T_SET_PATH || t == T_GET_PATH);
}
inline bool is_callable(int t) { return t == T_FUNCTION || t == T_NATIVE || t == T_ROUTINE; }

// ---- constructors ----------------------------------------------------------
// Each clears the whole cell first, so unused payload bytes are always zero.

inline void set_none(Value* v) { std::memset(v, 0, sizeof *v); }
inline void set_unset(Value* v) { set_none(v); v->type = T_UNSET; }
inline void set_logic(Value* v, bool b) { set_none(v); v->type = T_LOGIC; v->i = b ? 1 : 0; }
inline void set_integer(Value* v, int64_t n) { set_none(v); v->type = T_INTEGER; v->i = n; }
inline void set_decimal(Value* v, double d) { set_none(v); v->type = T_DECIMAL; v->d = d; }
inline void set_char(Value* v, uint8_t c) { set_none(v); v->type = T_CHAR; v->c = c; }
inline void set_money(Value* v, int64_t units) { set_none(v); v->type = T_MONEY; v->i = units; }
inline void set_pair(Value* v, int64_t x, int64_t y) { set_none(v); v->type = T_PAIR; v->xy.x = x; v->xy.y = y; }
inline void set_datatype(Value* v, int code) { set_none(v); v->type = T_DATATYPE; v->i = code; }
inline void set_time(Value* v, int64_t secs, int32_t nanos) {
  set_none(v); v->type = T_TIME; v->i = secs; v->nanos = nanos;
}
// Tuple from r, g, b, a: length 3 when a is 255 (the hidden fourth byte).
inline void set_tuple4(Value* v, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  set_none(v); v->type = T_TUPLE; v->extra = (a == 255) ? 3 : 4;
  v->bytes[0] = r; v->bytes[1] = g; v->bytes[2] = b; v->bytes[3] = a;
}
inline void set_tuple(Value* v, const uint8_t* bytes, int len) {
  set_none(v); v->type = T_TUPLE; v->extra = (int16_t)len;
  for (int k = 0; k < len && k < 10; k++) v->bytes[k] = bytes[k];
}
inline void set_series(Value* v, int type, Series* s, int32_t pos = 0) {
  set_none(v); v->type = (uint8_t)type; v->ser = s; v->pos = pos;
}
inline void set_object(Value* v, Context* c) { set_none(v); v->type = T_OBJECT; v->ctx = c; }

inline bool is_true(const Value* v) {
  return !(v->type == T_NONE || v->type == T_UNSET || (v->type == T_LOGIC && v->i == 0));
}
