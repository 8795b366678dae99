// Molding and forming: values to source text (mold) and to the plain text
// a user reads (form). Printing, joining, the console echo and error
// reports all go through here.
#include "loader/mold.h"

#include <cctype>
#include <charconv>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "codec/base_encoding.h"
#include "core/hooks.h"
#include "core/calendar.h"
#include "core/context.h"
#include "core/datatypes.h"
#include "core/error.h"
#include "core/function.h"
#include "core/image.h"
#include "core/series.h"
#include "core/stack_depth.h"
#include "core/symbols.h"


namespace {

constexpr const char* kMonthAbbrev[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Process-wide mold state: the nesting level (for indentation) and the
// objects and series currently being molded (for cycles).
int g_mold_level = 0;
constexpr int kMaxObjectStack = 64;
Context* g_object_stack[kMaxObjectStack];
int g_object_count = 0;

struct LevelUp {
  LevelUp() { g_mold_level++; }
  ~LevelUp() { g_mold_level--; }
};

void mold_any(std::string& out, const Value* v, bool form);

void append_fmt(std::string& out, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void append_fmt(std::string& out, const char* fmt, ...) {
  char buf[128];
  va_list ap;
  va_start(ap, fmt);
  int n = vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  if (n > 0) out.append(buf, (size_t)(n < (int)sizeof buf ? n : (int)sizeof buf - 1));
}

void append_int(std::string& out, int64_t n) {
  char buf[kIntegerDigits];
  out.append(buf, (size_t)(format_integer(buf, n) - buf));
}

void indent(std::string& out) { out.append((size_t)(g_mold_level > 0 ? g_mold_level : 0) * 4, ' '); }

void append_symbol(std::string& out, int32_t sym) { out.append(symbol_text(sym), (size_t)symbol_len(sym)); }

// One byte as it appears inside a quoted string or a char literal.
void escape_byte(std::string& out, uint8_t b) {
  switch (b) {
    case '^': out += "^^"; return;
    case '\n': out += "^/"; return;
    case '\t': out += "^-"; return;
    case 127: out += "^~"; return;
    // 30 + 64 is the caret itself, and "^^" already means a caret, so
    // this one control byte needs the hex form to read back.
    case 30: out += "^(1E)"; return;
    default:
      if (b < 32) {
        out += '^';
        out += (char)(b + 64);
      } else {
        out += (char)b;
      }
  }
}

void mold_string(std::string& out, std::string_view text) {
  size_t quotes = 0, lines = 0, open = 0, close = 0;
  for (char ch : text) {
    if (ch == '"') quotes++;
    else if (ch == '\n') lines++;
    else if (ch == '{') open++;
    else if (ch == '}') close++;
  }
  // Braces are left to the braced form ({^{} rather than "{"), where the
  // count decides whether they need carets.
  if (text.size() <= 50 && quotes == 0 && lines < 3 && open == 0 && close == 0) {
    out += '"';
    for (char ch : text) escape_byte(out, (uint8_t)ch);
    out += '"';
    return;
  }
  // Braces may stay bare only when they nest properly: equal counts in the
  // wrong order ("}{") would end the string early when read back.
  bool balanced = open == close;
  if (balanced) {
    long depth = 0;
    for (char ch : text) {
      if (ch == '{') depth++;
      else if (ch == '}' && --depth < 0) {
        balanced = false;
        break;
      }
    }
  }
  out += '{';
  for (char ch : text) {
    if (ch == '^') out += "^^";
    else if ((ch == '{' || ch == '}') && !balanced) {
      out += '^';
      out += ch;
    } else {
      out += ch;
    }
  }
  out += '}';
}

bool is_delimiter(char ch) {
  return ch == '\t' || ch == '\n' || ch == '\r' || ch == ' ' || ch == '"' || ch == '[' || ch == ']' ||
         ch == '(' || ch == ')' || ch == '{' || ch == '}' || ch == ';';
}

// Issues are written as '#' and their text. Construct syntax can make
// issues that text would not read back as an issue (one holding a
// delimiter, or six hex digits, which read as a colour tuple); those are
// written in construct syntax when it can hold them.
void mold_issue(std::string& out, std::string_view text) {
  bool plain = true;
  for (char ch : text)
    if (is_delimiter(ch)) plain = false;
  if (text.size() == 6) {
    bool hex = true;
    for (char ch : text) hex = hex && isxdigit((unsigned char)ch);
    if (hex) plain = false;
  }
  if (!plain && text.size() <= 30 && text.find(']') == std::string_view::npos && text != "none" &&
      text != "true" && text != "false" && text != "unset") {
    out += "#[";
    out.append(text);
    out += ']';
    return;
  }
  out += '#';
  out.append(text);
}

// "%d:%02d[:%02d[.fraction]]" for a non-negative clock reading.
void mold_clock(std::string& out, uint64_t secs, uint32_t nanos, bool always_seconds) {
  append_fmt(out, "%" PRIu64 ":%02u", secs / 3600, (unsigned)(secs % 3600 / 60));
  if (secs % 60 != 0 || nanos != 0 || always_seconds) append_fmt(out, ":%02u", (unsigned)(secs % 60));
  if (nanos != 0) {
    char buf[16];
    snprintf(buf, sizeof buf, "%09u", nanos);
    size_t n = strlen(buf);
    while (n > 0 && buf[n - 1] == '0') n--;
    out += '.';
    out.append(buf, n);
  }
}

void mold_time(std::string& out, const Value* v) {
  int64_t secs = v->i;
  int64_t nanos = v->nanos;
  bool neg = secs < 0 || nanos < 0;
  uint64_t s = secs < 0 ? 0 - (uint64_t)secs : (uint64_t)secs;
  int64_t n = nanos < 0 ? -nanos : nanos;
  if (neg) out += '-';
  mold_clock(out, s, (uint32_t)n, false);
}

void mold_date(std::string& out, const Value* v) {
  int64_t y;
  int m, d;
  civil_from_days(v->date.day, y, m, d);
  append_fmt(out, "%d-%s-%04" PRId64, d, kMonthAbbrev[(m - 1) % 12], y);
  if (!(v->flags & kDateHasTime)) return;
  out += '/';
  int64_t secs = v->date.secs;
  int64_t nanos = v->nanos;
  if (secs < 0 || nanos < 0) {
    out += '-';
    secs = secs < 0 ? -secs : secs;
    nanos = nanos < 0 ? -nanos : nanos;
  }
  mold_clock(out, (uint64_t)secs, (uint32_t)nanos, false);
  int zone = v->extra;
  if (zone != 0) {
    int az = zone < 0 ? -zone : zone;
    append_fmt(out, "%s%d:%02d", zone < 0 ? "-" : "+", az / 60, az % 60);
  }
}

void mold_money(std::string& out, int64_t units) {
  uint64_t a = units < 0 ? 0 - (uint64_t)units : (uint64_t)units;
  append_fmt(out, "%s$%" PRIu64 ".%02" PRIu64, units < 0 ? "-" : "", a / 10000, a % 10000 / 100);
}

void mold_tuple(std::string& out, const Value* v) {
  int n = v->extra;
  if (n < 1) n = 3;
  if (n > 10) n = 10;
  for (int k = 0; k < n; k++) {
    if (k) out += '.';
    append_int(out, v->bytes[k]);
  }
}

const char* kHexDigits = "0123456789ABCDEF";

void append_hex(std::string& out, uint8_t b) {
  out += kHexDigits[b >> 4];
  out += kHexDigits[b & 15];
}

void mold_binary(std::string& out, const Value* v) {
  std::string_view bytes = value_bytes(v);
  const uint8_t* p = (const uint8_t*)bytes.data();
  size_t n = bytes.size();
  int base = 16;
  if (const Value* b = get_system_field("options/binary-base")) {
    if (b->type == T_INTEGER && (b->i == 2 || b->i == 64)) base = (int)b->i;
  }
  if (base == 64) {
    std::string enc = encode_base(bytes, 64);
    if (enc.size() > 64) {
      out += "64#{\n";
      for (size_t k = 0; k < enc.size(); k += 64) {
        out.append(enc, k, 64);
        out += '\n';
      }
      out += '}';
    } else {
      out += "64#{";
      out += enc;
      out += '}';
    }
    return;
  }
  if (base == 2) {
    out += "2#{";
    out += encode_base(bytes, 2);
    out += '}';
    return;
  }
  out += "#{";
  if (n < 32) {
    for (size_t k = 0; k < n; k++) append_hex(out, p[k]);
    out += '}';
    return;
  }
  out += '\n';
  for (size_t k = 0; k < n; k++) {
    append_hex(out, p[k]);
    if ((k + 1) % 32 == 0 && k + 1 < n) out += '\n';
  }
  out += "\n}";
}

// Images with more pixels are molded by their size alone; -1: no limit.
int64_t g_image_pixel_limit = -1;

void mold_image(std::string& out, const Value* v) {
  const ImageBuf* img = v->img;
  if (!img || !img->px) {
    out += "make image! []";
    return;
  }
  int64_t count = (int64_t)img->w * img->h;
  if (g_image_pixel_limit >= 0 && count > g_image_pixel_limit) {
    append_fmt(out, "make image! [%dx%d ...]", img->w, img->h);
    return;
  }
  append_fmt(out, "make image! [%dx%d #{", img->w, img->h);
  bool any_alpha = false;
  for (int64_t k = 0; k < count; k++) {
    if (k % 10 == 0) out += '\n';
    const uint8_t* px = img->px + k * 4;
    append_hex(out, px[0]);
    append_hex(out, px[1]);
    append_hex(out, px[2]);
    if (px[3]) any_alpha = true;
  }
  out += "\n}";
  if (any_alpha) {
    out += " #{";
    for (int64_t k = 0; k < count; k++) {
      if (k % 10 == 0) out += '\n';
      append_hex(out, img->px[k * 4 + 3]);
    }
    out += "\n}";
  }
  out += ']';
}

void mold_bitset(std::string& out, const Value* v) {
  out += "make bitset! #{\n";
  const Series* s = v->ser;
  int32_t n = s ? s->len : 0;
  for (int32_t k = 0; k < n && k < 32; k++) append_hex(out, s->bytes[k]);
  if (n > 31) out += '\n';
  out += '}';
}

// An error value carries only its id and argument texts, so the message is
// rebuilt from them: "category/id: arg1 arg2 arg3".
void mold_error(std::string& out, const Value* v) {
  std::string msg;
  const ErrorRec* e = v->err;
  if (e && e->id) {
    if (e->category) {
      msg += e->category;
      msg += '/';
    }
    msg += e->id;
    bool first = true;
    for (int k = 0; k < 3; k++) {
      if (!e->args[k] || !e->args[k][0]) continue;
      msg += first ? ": " : " ";
      msg += e->args[k];
      first = false;
    }
  }
  out += "make error! \"";
  for (char ch : msg) {
    if (ch == '"') out += "^\"";
    else escape_byte(out, (uint8_t)ch);
  }
  out += '"';
}

// Blocks being molded, each with the object-stack depth at which it was
// entered. A block met again at the same depth holds itself directly and
// is cut short; met again below an object, it is molded once more so the
// object stack can name the cycle (make object! [...]). The blocks open at
// once are as many as the nesting is deep, so they are kept in a set: a
// scan of them at every level would make deep data quadratic to mold.
struct OpenSeries {
  const Series* s;
  int objects;
  bool operator==(const OpenSeries& o) const { return s == o.s && objects == o.objects; }
};
struct OpenSeriesHash {
  size_t operator()(const OpenSeries& t) const { return std::hash<const void*>()(t.s) * 31 + (size_t)t.objects; }
};
std::unordered_set<OpenSeries, OpenSeriesHash> g_series_open;

bool on_series_stack(const Series* s) { return g_series_open.count({s, g_object_count}) != 0; }

struct SeriesGuard {
  OpenSeries entry;
  explicit SeriesGuard(const Series* s) : entry{s, g_object_count} { g_series_open.insert(entry); }
  ~SeriesGuard() { g_series_open.erase(entry); }
};

void mold_contents(std::string& out, const Value* v, bool form) {
  const Series* s = v->ser;
  if (!s) return;
  int32_t start = v->pos < 0 ? 0 : v->pos;
  bool any = false;
  for (int32_t k = start; k < s->len; k++) {
    if (any) out += ' ';
    any = true;
    LevelUp up;
    mold_any(out, &s->cells[k], form);
  }
  if (!form && any && s->loaded) out += '\n';
}

void mold_block(std::string& out, const Value* v, bool form) {
  bool paren = v->type == T_PAREN;
  if (paren) form = false;
  // A block that holds itself would recurse without end; its inner
  // occurrence is written as an ellipsis.
  if (v->ser && on_series_stack(v->ser)) {
    out += paren ? "(...)" : "[...]";
    return;
  }
  check_stack_depth();
  SeriesGuard guard(v->ser);
  if (!form) out += paren ? '(' : '[';
  mold_contents(out, v, form);
  if (!form) out += paren ? ')' : ']';
}

void mold_path(std::string& out, const Value* v) {
  const Series* s = v->ser;
  int32_t n = s ? s->len : 0;
  if (v->type == T_GET_PATH) out += ':';
  else if (v->type == T_LIT_PATH) out += '\'';
  for (int32_t k = 0; k < n; k++) {
    if (k) out += '/';
    const Value* e = &s->cells[k];
    if (e->type == T_INTEGER) {
      append_int(out, e->i);
    } else if (is_any_word(e->type)) {
      // The prefix of get- and lit-words is kept, so a/:b reads back as
      // the same path rather than as a/b.
      if (e->type == T_GET_WORD) out += ':';
      else if (e->type == T_LIT_WORD) out += '\'';
      append_symbol(out, e->word.sym);
    } else {
      out += '?';
    }
  }
  if (v->type == T_SET_PATH) out += ':';
}

void mold_field_value(std::string& out, const Value* fv, bool form) {
  if (!form && fv->type == T_WORD) {
    out += '\'';
    append_symbol(out, fv->word.sym);
  } else {
    mold_any(out, fv, form);
  }
}

bool on_object_stack(const Context* c) {
  for (int k = 0; k < g_object_count; k++)
    if (g_object_stack[k] == c) return true;
  return false;
}

struct ObjectGuard {
  bool pushed = false;
  explicit ObjectGuard(Context* c) {
    if (g_object_count < kMaxObjectStack) {
      g_object_stack[g_object_count++] = c;
      pushed = true;
    }
  }
  ~ObjectGuard() {
    if (pushed && g_object_count > 0) g_object_count--;
  }
};

void mold_port(std::string& out, Context* c, bool form) {
  if (on_object_stack(c)) {
    out += "make port! [...]";
    return;
  }
  check_stack_depth();
  ObjectGuard guard(c);
  if (!form) out += "make port! [";
  {
    // Form writes the bare lines without the header, so it does not indent.
    int saved = g_mold_level;
    if (!form) g_mold_level++;
    struct Restore {
      int v;
      ~Restore() { g_mold_level = v; }
    } restore{saved};
    for (int k = 0; k < 45; k++) {
      if (!form || k > 0) {
        out += '\n';
        indent(out);
      }
      out += kPortFieldNames[k];
      out += ": ";
      const Value* fv = context_get(c, intern_symbol(kPortFieldNames[k]));
      Value none;
      set_none(&none);
      if (!fv) fv = &none;
      // A password never reaches printed or saved text.
      if (k == kPortPassField && fv->type != T_NONE) out += "\"********\"";
      else if (fv->type == T_WORD) mold_field_value(out, fv, form);
      else mold_any(out, fv, false);
    }
  }
  out += '\n';
  if (!form) {
    indent(out);
    out += ']';
  }
}

void mold_object(std::string& out, const Value* v, bool form) {
  Context* c = v->ctx;
  if (!c) {
    out += "make object! []";
    return;
  }
  if (is_native_port(v)) {
    mold_port(out, c, form);
    return;
  }
  if (on_object_stack(c)) {
    out += "make object! [...]";
    return;
  }
  check_stack_depth();
  ObjectGuard guard(c);
  static int32_t self_sym = intern_symbol("self");
  static int32_t pass_sym = intern_symbol("pass");
  // Port-like objects (a mail port) mold as objects, their password masked
  // as a port's is.
  bool port_like = is_port(v);
  out += "make object! [";
  {
    LevelUp up;
    for (int32_t k = 0; k < c->count; k++) {
      if (same_word(c->syms[k], self_sym)) continue;
      out += '\n';
      indent(out);
      append_symbol(out, c->syms[k]);
      out += ": ";
      if (port_like && same_word(c->syms[k], pass_sym) && c->vals[k].type != T_NONE) out += "\"********\"";
      else mold_field_value(out, &c->vals[k], form);
    }
  }
  out += '\n';
  indent(out);
  out += ']';
}

void mold_function(std::string& out, const Value* v) {
  const Func* f = v->fn;
  if (!f) {
    out += "?function";
    return;
  }
  out += "func ";
  mold_any(out, &f->spec, false);
  out += ' ';
  mold_any(out, &f->body, false);
}

void mold_any(std::string& out, const Value* v, bool form) {
  switch (v->type) {
    case T_NONE: out += "none"; return;
    case T_UNSET: out += "unset"; return;
    case T_LOGIC: out += v->i ? "true" : "false"; return;
    case T_INTEGER: append_int(out, v->i); return;
    case T_DECIMAL: format_decimal(out, v->d); return;
    case T_CHAR:
      if (form) {
        out += (char)v->c;
      } else {
        out += "#\"";
        if (v->c == '"') out += "^\"";
        else escape_byte(out, v->c);
        out += '"';
      }
      return;
    case T_TUPLE: mold_tuple(out, v); return;
    case T_PAIR:
      append_int(out, v->xy.x);
      out += 'x';
      append_int(out, v->xy.y);
      return;
    case T_STRING:
      if (form) out.append(value_bytes(v));
      else mold_string(out, value_bytes(v));
      return;
    case T_BINARY: mold_binary(out, v); return;
    case T_BLOCK:
    case T_PAREN: mold_block(out, v, form); return;
    case T_WORD: append_symbol(out, v->word.sym); return;
    case T_SET_WORD:
      append_symbol(out, v->word.sym);
      out += ':';
      return;
    case T_GET_WORD:
      out += ':';
      append_symbol(out, v->word.sym);
      return;
    case T_LIT_WORD:
      out += '\'';
      append_symbol(out, v->word.sym);
      return;
    case T_REFINEMENT:
      out += '/';
      append_symbol(out, v->word.sym);
      return;
    case T_PATH:
    case T_SET_PATH:
    case T_GET_PATH:
    case T_LIT_PATH: mold_path(out, v); return;
    case T_FILE:
      if (!form) out += '%';
      out.append(value_bytes(v));
      return;
    case T_URL:
    case T_EMAIL: out.append(value_bytes(v)); return;
    case T_ISSUE:
      if (form) out.append(value_bytes(v));
      else mold_issue(out, value_bytes(v));
      return;
    case T_TAG:
      // Tags are read back without escapes, so their bytes go out as they are.
      out += '<';
      out.append(value_bytes(v));
      out += '>';
      return;
    case T_OBJECT: mold_object(out, v, form); return;
    case T_FUNCTION: mold_function(out, v); return;
    case T_NATIVE: out += "?native"; return;
    case T_DATATYPE: {
      const char* name = type_name((int)v->i);
      size_t n = strlen(name);
      if (form && n > 0 && name[n - 1] == '!') n--;
      if (n > 63) n = 63;
      out.append(name, n);
      return;
    }
    case T_ERROR: mold_error(out, v); return;
    case T_TIME: mold_time(out, v); return;
    case T_DATE: mold_date(out, v); return;
    case T_MONEY: mold_money(out, v->i); return;
    case T_IMAGE: mold_image(out, v); return;
    case T_BITSET: mold_bitset(out, v); return;
    case T_LIBRARY: out += "library"; return;
    case T_ROUTINE: out += "routine"; return;
    case T_STRUCT:
      // Struct values are laid out by the foreign-function layer; without
      // it they mold as an empty make form.
      if (g_hooks.mold_struct_value) g_hooks.mold_struct_value(out, v);
      else out += "make struct! [] []";
      return;
    default: out += '?'; return;
  }
}

}  // namespace

// to_chars writes the digits printf would, at a fraction of the cost:
// integers are formed on every append of a number to text.
char* format_integer(char* buf, int64_t n) { return std::to_chars(buf, buf + kIntegerDigits, n).ptr; }

void format_decimal(std::string& out, double d) {
  char buf[64];
  int n = snprintf(buf, sizeof buf, "%.15g", d);
  if (n < 0) n = 0;
  std::string_view text(buf, (size_t)n);
  size_t e = text.find('e');
  if (e != std::string_view::npos) {
    // The exponent always has at least three digits, so the text is the
    // same on every platform ("1e+020", "1e-005").
    size_t digits_at = e + 1;
    if (digits_at < text.size() && (text[digits_at] == '+' || text[digits_at] == '-')) digits_at++;
    size_t ndigits = text.size() - digits_at;
    out.append(text.substr(0, digits_at));
    for (size_t k = ndigits; k < 3; k++) out += '0';
    out.append(text.substr(digits_at));
    return;
  }
  out.append(text);
  if (text.find_first_of(".ni") == std::string_view::npos) out += ".0";
}

void mold_into(std::string& out, const Value* v, bool form) {
  if (g_mold_level == 0) {
    g_object_count = 0;
    // clear() sweeps every bucket even when the set is empty, as it
    // nearly always is here.
    if (!g_series_open.empty()) g_series_open.clear();
  }
  mold_any(out, v, form);
}

std::string mold_value(const Value* v, bool form) {
  std::string out;
  mold_into(out, v, form);
  return out;
}

std::string mold_for_echo(const Value* v) {
  struct Limit {
    int64_t saved = g_image_pixel_limit;
    Limit() { g_image_pixel_limit = kEchoImagePixels; }
    ~Limit() { g_image_pixel_limit = saved; }
  } limit;
  return mold_value(v);
}

Value mold_to_string(const Value* v, bool form) {
  std::string text;
  mold_into(text, v, form);
  return make_string(text);
}
