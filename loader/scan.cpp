// The scanner: one value of program text at a time, as load and the
// console need it. Malformed text never fails; it scans to some value
// (usually a word), and the end of the text ends whatever was being read.
#include "loader/scan.h"

#include <cerrno>
#include <cstddef>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <string>

#include "codec/base_encoding.h"
#include "core/calendar.h"
#include "core/source_lines.h"
#include "core/series.h"
#include "core/stack_depth.h"
#include "core/symbols.h"

namespace {

// Digit runs are read with this ceiling so that the arithmetic done on
// them afterwards (hours * 3600, money scaling) can never overflow.
constexpr int64_t kDigitCap = 1000000000000000LL;  // 1e15

inline bool is_ws(unsigned char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }

inline bool is_delim(unsigned char c) {
  switch (c) {
    case '\t': case '\n': case '\r': case ' ': case '"':
    case '[': case ']': case '(': case ')': case '{': case '}': case ';':
      return true;
    default:
      return false;
  }
}

inline bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }
inline bool is_alpha(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline int hex_value(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
inline unsigned char lower(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }

struct Cursor {
  const char* p;
  const char* end;
  bool at_end() const { return p >= end; }
  // The byte at offset k from the cursor, or 0 past the end.
  unsigned char peek(std::ptrdiff_t k = 0) const { return (end - p > k) ? (unsigned char)p[k] : 0; }
  bool has(std::ptrdiff_t k) const { return end - p > k; }
};

void skip_space(Cursor& c) {
  while (!c.at_end()) {
    unsigned char ch = c.peek();
    if (is_ws(ch)) {
      c.p++;
    } else if (ch == ';') {
      while (!c.at_end() && *c.p != '\n') c.p++;
    } else {
      break;
    }
  }
}

const char* token_end(const char* p, const char* end) {
  while (p < end && !is_delim((unsigned char)*p)) p++;
  return p;
}

// Reads a run of decimal digits, saturating at kDigitCap.
int64_t read_digits(Cursor& c, int* count = nullptr) {
  int64_t n = 0;
  int k = 0;
  while (!c.at_end() && is_digit(c.peek())) {
    if (n < kDigitCap) n = n * 10 + (c.peek() - '0');
    if (n > kDigitCap) n = kDigitCap;
    c.p++;
    k++;
  }
  if (count) *count = k;
  return n;
}

int clamp_int(int64_t n) {
  if (n > 2000000000) return 2000000000;
  if (n < -2000000000) return -2000000000;
  return (int)n;
}

void set_word(Value* out, int type, std::string_view spelling) {
  set_none(out);
  out->type = (uint8_t)type;
  out->word.sym = intern_symbol(spelling);
}

void set_text(Value* out, int type, std::string_view text) {
  Series* s = new_series(K_TEXT, text.size() < 32 ? 32 : (int32_t)text.size());
  series_append_bytes(s, text.data(), text.size());
  set_series(out, type, s, 0);
}

void set_bytes(Value* out, const std::string& bytes, int32_t capacity) {
  Series* s = new_series(K_BYTES, bytes.size() < (size_t)capacity ? capacity : (int32_t)bytes.size());
  series_append_bytes(s, bytes.data(), bytes.size());
  set_series(out, T_BINARY, s, 0);
}

// Parses decimal notation that has already been checked to be well formed
// (optional '-', digits, optional '.', digits, optional exponent). The text
// never carries a '+' sign. Out-of-range exponents give infinity or zero as
// strtod would, independent of the process locale.
double parse_double(const std::string& text) {
  double d = 0;
  auto r = std::from_chars(text.data(), text.data() + text.size(), d);
  if (r.ec == std::errc()) return d;
  static locale_t c_locale = newlocale(LC_ALL_MASK, "C", (locale_t)0);
  return strtod_l(text.c_str(), nullptr, c_locale);
}

// ---- caret escapes ----------------------------------------------------

struct CharName {
  const char* name;
  int code;
};
constexpr CharName kCharNames[] = {
    {"null", 0}, {"back", 8}, {"tab", 9}, {"line", 10}, {"page", 12},
    {"esc", 27}, {"del", 127}, {"space", 32}, {"cr", 13},
};

// Decodes the escape after a caret (c.p is just past the '^'). Returns the
// character, or -1 when the text ends right after the caret.
int read_caret(Cursor& c) {
  if (c.at_end()) return -1;
  unsigned char ch = c.peek();
  c.p++;
  switch (ch) {
    case '"': return '"';
    case '^': return '^';
    case '{': return '{';
    case '}': return '}';
    case '-': return '\t';
    case '/': return '\n';
    case '~': return 127;
    case '(': {
      // ^(hex) with 1 to 14 digits, or ^(name); anything else is the
      // parenthesis itself. Only a short window is examined, so a long run
      // of "^(" cannot make scanning quadratic.
      const char* q = c.p;
      const char* limit = (c.end - q > 16) ? q + 16 : c.end;
      const char* close = q;
      while (close < limit && *close != ')') close++;
      if (close < limit && close > q) {
        size_t n = (size_t)(close - q);
        bool all_hex = n <= 14;
        for (size_t k = 0; all_hex && k < n; k++) all_hex = hex_value((unsigned char)q[k]) >= 0;
        if (all_hex) {
          uint64_t v = 0;
          for (size_t k = 0; k < n; k++) v = v * 16 + (uint64_t)hex_value((unsigned char)q[k]);
          c.p = close + 1;
          return (int)(v & 0xFF);
        }
        for (const CharName& cn : kCharNames) {
          if (strlen(cn.name) != n) continue;
          bool same = true;
          for (size_t k = 0; same && k < n; k++) same = lower((unsigned char)q[k]) == (unsigned char)cn.name[k];
          if (same) {
            c.p = close + 1;
            return cn.code;
          }
        }
      }
      return '(';
    }
    default:
      if (ch >= 64 && ch <= 95) return ch - 64;
      if (ch >= 'a' && ch <= 'z') return ch - 'a' + 1;
      return ch;
  }
}

// ---- strings, chars, binaries -----------------------------------------

// What a load of a file needs beyond the values: the line each value starts
// on (counted only when asked for) and the first bracket, paren, brace or
// quote that does not balance. Valid only inside one load.
struct LoadNotes {
  bool count_lines = false;
  int32_t file_id = -1;
  const char* counted_to = nullptr;
  int32_t line = 1;
  ScanProblem problem;
};
LoadNotes g_notes;

// Line of p, counting onwards from the last position asked about: values
// are met in text order, so the whole text is counted once.
int32_t line_at(const char* p) {
  const char* q = g_notes.counted_to;
  while (q < p) {
    const char* nl = (const char*)memchr(q, '\n', (size_t)(p - q));
    if (!nl) break;
    g_notes.line++;
    q = nl + 1;
  }
  g_notes.counted_to = p;
  return g_notes.line;
}

void note_problem(const char* what, const char* at) {
  if (!g_notes.problem.what) g_notes.problem = ScanProblem{what, at};
}

void scan_quoted(Cursor& c, Value* out) {  // c.p just past the opening quote
  std::string text;
  const char* open = c.p - 1;
  bool closed = false;
  while (!c.at_end()) {
    unsigned char ch = c.peek();
    if (ch == '"') {
      c.p++;
      closed = true;
      break;
    }
    c.p++;
    if (ch == '^') {
      int e = read_caret(c);
      if (e >= 0) text.push_back((char)e);
    } else {
      text.push_back((char)ch);
    }
  }
  if (!closed) note_problem("unclosed \"", open);
  set_text(out, T_STRING, text);
}

void scan_braced(Cursor& c, Value* out) {  // c.p just past the opening brace
  std::string text;
  const char* open = c.p - 1;
  int depth = 1;
  while (!c.at_end()) {
    unsigned char ch = c.peek();
    c.p++;
    if (ch == '^') {
      int e = read_caret(c);
      if (e >= 0) text.push_back((char)e);
      continue;
    }
    if (ch == '{') {
      depth++;
    } else if (ch == '}') {
      if (--depth == 0) break;
    }
    text.push_back((char)ch);
  }
  if (depth > 0) note_problem("unclosed {", open);
  set_text(out, T_STRING, text);
}

void scan_hex_binary(Cursor& c, Value* out) {  // c.p just past "#{"
  std::string bytes;
  while (!c.at_end()) {
    unsigned char ch = c.peek();
    if (ch == '}') {
      c.p++;
      break;
    }
    int hi = hex_value(ch);
    c.p++;
    if (hi < 0) continue;
    int lo = c.at_end() ? -1 : hex_value(c.peek());
    if (lo >= 0) {
      c.p++;
      bytes.push_back((char)(hi * 16 + lo));
    } else {
      bytes.push_back((char)hi);
    }
  }
  set_bytes(out, bytes, 16);
}

// Base-64 and base-2 binaries end at '}' or '"' (consumed); characters
// outside the alphabet are skipped and leftover bits dropped.
void scan_based_binary(Cursor& c, Value* out, int base) {
  const char* start = c.p;
  while (!c.at_end() && c.peek() != '}' && c.peek() != '"') c.p++;
  std::string bytes = decode_base(std::string_view(start, (size_t)(c.p - start)), base);
  if (!c.at_end()) c.p++;
  set_bytes(out, bytes, base == 64 ? 64 : 16);
}

// ---- '#' forms ---------------------------------------------------------

void scan_hash(Cursor& c, Value* out) {  // c.p at '#'
  c.p++;
  unsigned char ch = c.peek();
  if (!c.at_end() && ch == '"') {
    if (c.peek(1) == '"' && c.has(1)) {
      c.p += 2;
      set_char(out, 0);
      return;
    }
    c.p++;
    int v = 0;
    if (!c.at_end()) {
      unsigned char first = c.peek();
      c.p++;
      if (first == '^') {
        v = read_caret(c);
        if (v < 0) v = '^';
      } else {
        v = first;
      }
    }
    if (!c.at_end() && c.peek() == '"') c.p++;
    set_char(out, (uint8_t)v);
    return;
  }
  if (!c.at_end() && ch == '{') {
    c.p++;
    scan_hex_binary(c, out);
    return;
  }
  if (!c.at_end() && ch == '[') {
    c.p++;
    const char* start = c.p;
    while (!c.at_end() && c.peek() != ']' && c.p - start < 30) c.p++;
    std::string_view text(start, (size_t)(c.p - start));
    if (!c.at_end() && c.peek() == ']') c.p++;
    if (text == "none") set_none(out);
    else if (text == "true") set_logic(out, true);
    else if (text == "false") set_logic(out, false);
    else if (text == "unset") set_unset(out);
    else set_text(out, T_ISSUE, text);
    return;
  }
  const char* start = c.p;
  c.p = token_end(c.p, c.end);
  std::string_view text(start, (size_t)(c.p - start));
  if (text.size() == 6) {
    int h[6];
    bool all_hex = true;
    for (int k = 0; k < 6 && all_hex; k++) all_hex = (h[k] = hex_value((unsigned char)text[k])) >= 0;
    if (all_hex) {
      set_tuple4(out, (uint8_t)(h[0] * 16 + h[1]), (uint8_t)(h[2] * 16 + h[3]), (uint8_t)(h[4] * 16 + h[5]), 255);
      return;
    }
  }
  set_text(out, T_ISSUE, text);
}

// ---- numbers -----------------------------------------------------------

constexpr const char* kMonths[12] = {"january", "february", "march",     "april",   "may",      "june",
                                     "july",    "august",   "september", "october", "november", "december"};

int32_t read_fraction_nanos(Cursor& c) {  // c.p at the first fraction digit
  int32_t n = 0;
  int k = 0;
  while (!c.at_end() && is_digit(c.peek())) {
    if (k < 9) {
      n = n * 10 + (c.peek() - '0');
      k++;
    }
    c.p++;
  }
  while (k < 9) {
    n *= 10;
    k++;
  }
  return n;
}

// Reads [:minutes[:seconds]][.fraction][AM|PM] after the hour digits.
void read_clock(Cursor& c, int64_t hours, int64_t& secs, int32_t& nanos, bool allow_ampm) {
  int64_t minutes = 0, seconds = 0;
  nanos = 0;
  if (c.peek() == ':' && !c.at_end()) {
    c.p++;
    minutes = read_digits(c);
    if (c.peek() == ':' && c.has(1) && is_digit(c.peek(1))) {
      c.p++;
      seconds = read_digits(c);
    }
  }
  if (c.peek() == '.' && c.has(1) && is_digit(c.peek(1))) {
    c.p++;
    nanos = read_fraction_nanos(c);
  }
  if (allow_ampm && c.has(1) && (lower(c.peek(1)) == 'm')) {
    unsigned char ap = lower(c.peek());
    if (ap == 'a') {
      if (hours == 12) hours = 0;
      c.p += 2;
    } else if (ap == 'p') {
      if (hours >= 0 && hours <= 11) hours += 12;
      c.p += 2;
    }
  }
  secs = hours * 3600 + minutes * 60 + seconds;
}

// After the date proper: optional /time or Ttime, then an optional zone.
void finish_date(Cursor& c, Value* out, int64_t y, int64_t m, int64_t d) {
  set_none(out);
  out->type = T_DATE;
  out->date.day = days_from_civil(y, clamp_int(m), clamp_int(d));
  unsigned char ch = c.peek();
  if (!c.at_end() && (ch == '/' || ch == 'T') && c.has(1) && is_digit(c.peek(1))) {
    c.p++;
    int64_t hours = read_digits(c);
    int64_t secs;
    int32_t nanos;
    read_clock(c, hours, secs, nanos, false);
    out->date.secs = secs;
    out->nanos = nanos;
    out->flags = kDateHasTime;
    ch = c.peek();
    if (!c.at_end() && (ch == '+' || ch == '-') && c.has(1) && is_digit(c.peek(1))) {
      int sign = ch == '-' ? -1 : 1;
      c.p++;
      int64_t zh = read_digits(c);
      int64_t zm = 0;
      if (c.peek() == ':' && c.has(1) && is_digit(c.peek(1))) {
        c.p++;
        zm = read_digits(c);
      }
      int64_t zone = sign * (zh * 60 + zm);
      // The zone is a 16-bit field in the cell; absurd offsets are clamped
      // rather than wrapped.
      if (zone > 32767) zone = 32767;
      if (zone < -32767) zone = -32767;
      out->extra = (int16_t)zone;
    } else if (!c.at_end() && (ch == 'Z' || ch == 'z')) {
      c.p++;
    }
  }
}

// day-Month-year with a month name (c.p at the separator after the day).
bool try_named_date(Cursor& c, Value* out, int64_t day) {
  Cursor q = c;
  q.p++;  // separator
  if (!(q.has(2) && is_alpha(q.peek()) && is_alpha(q.peek(1)) && is_alpha(q.peek(2)))) return false;
  int month = -1;
  for (int k = 0; k < 12; k++) {
    if (lower(q.peek()) == kMonths[k][0] && lower(q.peek(1)) == kMonths[k][1] && lower(q.peek(2)) == kMonths[k][2]) {
      month = k;
      break;
    }
  }
  if (month < 0) return false;
  q.p += 3;
  // The rest of a full month name ("February") belongs to the date too.
  const char* name = kMonths[month] + 3;
  while (*name && !q.at_end() && lower(q.peek()) == (unsigned char)*name) {
    q.p++;
    name++;
  }
  int64_t year = 0;
  if (!q.at_end() && (q.peek() == '-' || q.peek() == '/')) {
    q.p++;
    // Years before 1 BC are negative ("1-Jan--005"), as dates mold them.
    bool bc = q.peek() == '-' && q.has(1) && is_digit(q.peek(1));
    if (bc) q.p++;
    year = read_digits(q);
    if (bc) year = -year;
  }
  c = q;
  finish_date(c, out, year, month + 1, day);
  return true;
}

// year-month-day, all numeric (c.p at the separator after the year).
bool try_numeric_date(Cursor& c, Value* out, int64_t year) {
  Cursor q = c;
  q.p++;
  int64_t month = read_digits(q);
  if (!(q.peek() == '-' && q.has(1) && is_digit(q.peek(1)))) return false;
  q.p++;
  int64_t day = read_digits(q);
  c = q;
  finish_date(c, out, year, month, day);
  return true;
}

// Integer from an optional sign and digits; false when it does not fit.
bool parse_int64(std::string_view text, int64_t& out) {
  bool neg = false;
  size_t k = 0;
  if (k < text.size() && (text[k] == '+' || text[k] == '-')) neg = text[k++] == '-';
  uint64_t limit = neg ? (uint64_t)INT64_MAX + 1 : (uint64_t)INT64_MAX;
  uint64_t n = 0;
  for (; k < text.size(); k++) {
    uint64_t dgt = (uint64_t)(text[k] - '0');
    if (n > (limit - dgt) / 10) return false;
    n = n * 10 + dgt;
  }
  out = neg ? (int64_t)(0 - n) : (int64_t)n;
  return true;
}

int64_t round_half_away(double d) {
  double r = std::round(d);  // std::round rounds halves away from zero
  if (!(r == r)) return 0;
  if (r >= 9.2233720368547758e18) return INT64_MAX;
  if (r <= -9.2233720368547758e18) return INT64_MIN;
  return (int64_t)r;
}

// Reads [digits][.digits][e[sign]digits] at c (the sign, if any, has been
// handled by the caller) and appends it to text in the normalized form
// parse_double expects: at least one digit on each side of the point.
void read_decimal_text(Cursor& c, std::string& text, bool allow_exponent) {
  std::string whole, fraction, exponent;
  while (!c.at_end() && is_digit(c.peek())) whole.push_back(*c.p++);
  if (!c.at_end() && c.peek() == '.') {
    c.p++;
    while (!c.at_end() && is_digit(c.peek())) fraction.push_back(*c.p++);
  }
  if (allow_exponent && !c.at_end() && (c.peek() == 'e' || c.peek() == 'E')) {
    unsigned char n1 = c.peek(1);
    bool ok = c.has(1) && (is_digit(n1) || ((n1 == '+' || n1 == '-') && c.has(2) && is_digit(c.peek(2))));
    if (ok) {
      c.p++;
      if (c.peek() == '+') c.p++;
      else if (c.peek() == '-') exponent.push_back(*c.p++);
      while (!c.at_end() && is_digit(c.peek())) exponent.push_back(*c.p++);
    }
  }
  text += whole.empty() ? "0" : whole;
  text += '.';
  text += fraction.empty() ? "0" : fraction;
  if (!exponent.empty()) {
    text += 'e';
    text += exponent;
  }
}

// Money: the number after '$' scaled to 1/10000 units, rounded half away
// from zero, computed on the digits so that $1.005 is exactly 10050 units.
bool scan_money(Cursor& c, Value* out, bool neg) {  // c.p just past '$'
  if (!(is_digit(c.peek()) && !c.at_end()) && !(c.peek() == '.' && c.has(1) && is_digit(c.peek(1)))) return false;
  std::string digits;
  int64_t point = 0;  // digits before the decimal point
  while (!c.at_end() && is_digit(c.peek())) {
    digits.push_back(*c.p++);
    point++;
  }
  if (!c.at_end() && c.peek() == '.') {
    c.p++;
    while (!c.at_end() && is_digit(c.peek())) digits.push_back(*c.p++);
  }
  if (!c.at_end() && (c.peek() == 'e' || c.peek() == 'E')) {
    unsigned char n1 = c.peek(1);
    bool ok = c.has(1) && (is_digit(n1) || ((n1 == '+' || n1 == '-') && c.has(2) && is_digit(c.peek(2))));
    if (ok) {
      c.p++;
      bool eneg = false;
      if (c.peek() == '+' || c.peek() == '-') eneg = *c.p++ == '-';
      int64_t e = read_digits(c);
      point += eneg ? -e : e;
    }
  }
  point += 4;  // units of 1/10000
  unsigned __int128 units = 0;
  const unsigned __int128 cap = (unsigned __int128)INT64_MAX + 1;
  bool saturated = false;
  for (int64_t k = 0; k < point && !saturated; k++) {
    int dgt = k < (int64_t)digits.size() ? digits[(size_t)k] - '0' : 0;
    units = units * 10 + (unsigned)dgt;
    if (units > cap) saturated = true;
    if (k >= (int64_t)digits.size() && units == 0) break;  // only zeros left
  }
  if (!saturated && point >= 0 && point < (int64_t)digits.size() && digits[(size_t)point] >= '5') units += 1;
  int64_t amount;
  if (saturated || units > cap) amount = neg ? INT64_MIN : INT64_MAX;
  else if (neg) amount = (int64_t)(0 - (uint64_t)units);
  else amount = units == cap ? INT64_MAX : (int64_t)units;
  set_money(out, amount);
  return true;
}

void scan_number(Cursor& c, Value* out) {
  const char* start = c.p;
  bool neg = false;
  if (c.peek() == '+' || c.peek() == '-') neg = *c.p++ == '-';
  const char* digits_start = c.p;
  int ndigits = 0;
  int64_t lead = read_digits(c, &ndigits);
  unsigned char ch = c.at_end() ? 0 : c.peek();

  if (ndigits > 0) {
    if (ch == ':') {
      int64_t secs = 0;
      int32_t nanos = 0;
      read_clock(c, lead, secs, nanos, true);
      if (neg) {
        secs = -secs;
        nanos = -nanos;
      }
      set_time(out, secs, nanos);
      return;
    }
    if ((ch == '-' || ch == '/') && c.has(1)) {
      unsigned char next = c.peek(1);
      if (is_alpha(next) && !neg && try_named_date(c, out, lead)) return;
      if (is_digit(next) && try_numeric_date(c, out, neg ? -lead : lead)) return;
    }
    if ((ch == 'x' || ch == 'X') && c.has(1)) {
      unsigned char n1 = c.peek(1), n2 = c.peek(2);
      bool ok = is_digit(n1) || n1 == '.' ||
                ((n1 == '+' || n1 == '-') && c.has(2) && (is_digit(n2) || n2 == '.'));
      if (ok) {
        int64_t x;
        if (!parse_int64(std::string_view(start, (size_t)(c.p - start)), x)) x = neg ? INT64_MIN : INT64_MAX;
        c.p++;
        bool yneg = false;
        if (c.peek() == '+' || c.peek() == '-') yneg = *c.p++ == '-';
        std::string text;
        read_decimal_text(c, text, false);
        double y = parse_double(text);
        set_pair(out, x, round_half_away(yneg ? -y : y));
        return;
      }
    }
  }

  if (ch == '.') {
    // A second dot after the digits that follow the first makes a tuple.
    Cursor q = c;
    q.p++;
    if (q.peek() == '+' || q.peek() == '-') q.p++;
    while (!q.at_end() && is_digit(q.peek())) q.p++;
    if (!q.at_end() && q.peek() == '.') {
      c.p = start;
      uint8_t comps[10] = {0};
      int count = 0;
      for (;;) {
        bool cneg = false;
        if (c.peek() == '+' || c.peek() == '-') {
          cneg = c.peek() == '-';
          c.p++;
        }
        int64_t n = read_digits(c);
        if (cneg) n = -n;
        if (count < 10) comps[count] = (uint8_t)(n < 0 ? 0 : n > 255 ? 255 : n);
        count++;
        if (c.at_end() || c.peek() != '.') break;
        c.p++;
      }
      if (count > 10) count = 10;
      set_tuple(out, comps, count);
      if (count <= 3) out->bytes[3] = 255;
      return;
    }
  }

  bool is_decimal = ch == '.';
  if (!is_decimal && (ch == 'e' || ch == 'E') && ndigits > 0) {
    unsigned char n1 = c.peek(1);
    is_decimal = c.has(1) && (is_digit(n1) || ((n1 == '+' || n1 == '-') && c.has(2) && is_digit(c.peek(2))));
  }
  if (is_decimal) {
    c.p = digits_start;
    std::string text = neg ? "-" : "";
    read_decimal_text(c, text, true);
    set_decimal(out, parse_double(text));
    return;
  }

  int64_t n;
  std::string_view text(start, (size_t)(c.p - start));
  if (parse_int64(text, n)) {
    set_integer(out, n);
  } else {
    // Too large for 64 bits: keep the magnitude as a decimal rather than
    // wrapping or silently saturating.
    std::string t(neg ? "-" : "");
    t.append(digits_start, (size_t)(c.p - digits_start));
    set_decimal(out, parse_double(t));
  }
}

// ---- words, paths and the word-like types --------------------------------

void path_piece(Value* out, std::string_view piece) {
  if (piece.size() > 1 && piece[0] == ':') {
    set_word(out, T_GET_WORD, piece.substr(1));
    return;
  }
  if (piece.size() > 1 && piece[0] == '\'') {
    set_word(out, T_LIT_WORD, piece.substr(1));
    return;
  }
  size_t k = (piece[0] == '+' || piece[0] == '-') ? 1 : 0;
  bool numeric = k < piece.size();
  for (size_t j = k; numeric && j < piece.size(); j++) numeric = is_digit((unsigned char)piece[j]);
  int64_t n;
  if (numeric && parse_int64(piece, n)) {
    set_integer(out, n);
    return;
  }
  set_word(out, T_WORD, piece);
}

void make_path(Value* out, int type, std::string_view text) {
  Value parts = make_block(8, type);
  size_t k = 0;
  while (k <= text.size()) {
    size_t slash = text.find('/', k);
    if (slash == std::string_view::npos) slash = text.size();
    if (slash > k) {
      Value piece;
      path_piece(&piece, text.substr(k, slash - k));
      series_append_cell(parts.ser, &piece);
    }
    k = slash + 1;
  }
  *out = parts;
}

// A path is a token with a '/' that is not its first character.
bool looks_like_path(std::string_view t) { return t.size() > 1 && t.find('/', 1) != std::string_view::npos; }

void classify_word(Value* out, std::string_view t) {
  size_t n = t.size();
  if (t[0] == '\'' || t[0] == ':') {
    if (n == 1) {
      set_word(out, T_WORD, t);
      return;
    }
    std::string_view rest = t.substr(1);
    if (rest[0] != '/' && looks_like_path(rest)) {
      std::string_view body = rest;
      if (body.back() == ':') body.remove_suffix(1);
      make_path(out, t[0] == '\'' ? T_LIT_PATH : T_GET_PATH, body);
      return;
    }
    // "'a:" and ":a:" are set-words; "':" and "::" keep their colon so
    // no word ever gets an empty spelling.
    if (rest.size() > 1 && rest.back() == ':') {
      set_word(out, T_SET_WORD, rest.substr(0, rest.size() - 1));
      return;
    }
    set_word(out, t[0] == '\'' ? T_LIT_WORD : T_GET_WORD, rest);
    return;
  }
  if (t[0] != '/' && looks_like_path(t)) {
    if (t.back() == ':') make_path(out, T_SET_PATH, t.substr(0, n - 1));
    else make_path(out, T_PATH, t);
    return;
  }
  if (n > 1 && t.back() == ':') {
    set_word(out, T_SET_WORD, t.substr(0, n - 1));
    return;
  }
  if (t[0] == '/' && n > 1 && (is_alpha((unsigned char)t[1]) || t[1] == '_')) {
    set_word(out, T_REFINEMENT, t.substr(1));
    return;
  }
  set_word(out, T_WORD, t);
}

void scan_word_token(Cursor& c, Value* out) {
  const char* start = c.p;
  c.p = token_end(c.p, c.end);
  if (c.p == start) c.p++;  // cannot happen for callers, but never stall
  std::string_view t(start, (size_t)(c.p - start));
  if (is_alpha((unsigned char)t[0])) {
    if (t.find("://") != std::string_view::npos) {
      set_text(out, T_URL, t);
      return;
    }
    if (t.find('@') != std::string_view::npos) {
      set_text(out, T_EMAIL, t);
      return;
    }
  }
  classify_word(out, t);
}

void scan_sequence(Cursor& c, Value* out, int type) {  // c.p just past the opener
  check_stack_depth();
  Value blk = make_block(8, type);
  ScanState s{c.p, c.end};
  Value item;
  if (g_notes.count_lines) {
    LineRecorder lines;
    while (scan_value(s, &item)) {
      lines.note(blk.ser->len, s.line);
      series_append_cell(blk.ser, &item);
    }
    lines.attach(blk.ser, g_notes.file_id);
  } else {
    while (scan_value(s, &item)) series_append_cell(blk.ser, &item);
  }
  char expected = type == T_BLOCK ? ']' : ')';
  if (!s.closer) note_problem(type == T_BLOCK ? "unclosed [" : "unclosed (", c.p - 1);
  else if (s.closer != expected) note_problem(s.closer == ']' ? "stray ]" : "stray )", s.p - 1);
  c.p = s.p;
  *out = blk;
}

bool starts_number(const Cursor& c) {
  unsigned char ch = c.peek();
  if (is_digit(ch)) return true;
  if (ch == '.') return c.has(1) && is_digit(c.peek(1));
  if (ch == '+' || ch == '-') {
    unsigned char n1 = c.peek(1);
    if (!c.has(1)) return false;
    if (is_digit(n1)) return true;
    return n1 == '.' && c.has(2) && is_digit(c.peek(2));
  }
  return false;
}

// Where the current load found no '>' from onwards. A '<' that is not a
// tag searches the rest of the text for '>'; remembering a failed search
// keeps text with many such '<' linear. Valid only inside one load, whose
// text cannot change underneath it.
struct TagCache {
  const char* end = nullptr;
  const char* no_gt_from = nullptr;
};
TagCache g_tag_cache;

const char* find_tag_close(const char* from, const char* end) {
  bool cached = g_tag_cache.end == end && end != nullptr;
  if (cached && g_tag_cache.no_gt_from && from >= g_tag_cache.no_gt_from) return nullptr;
  const char* gt = (const char*)memchr(from, '>', (size_t)(end - from));
  if (!gt && cached && (!g_tag_cache.no_gt_from || from < g_tag_cache.no_gt_from)) g_tag_cache.no_gt_from = from;
  return gt;
}

}  // namespace

void scan_session_begin(const char* start, const char* end, int32_t file_id) {
  g_tag_cache.end = end;
  g_tag_cache.no_gt_from = nullptr;
  g_notes = LoadNotes();
  g_notes.count_lines = file_id >= 0;
  g_notes.counted_to = start;
  g_notes.file_id = file_id;
}

ScanProblem scan_session_end() {
  g_tag_cache = TagCache();
  ScanProblem problem = g_notes.problem;
  g_notes = LoadNotes();
  return problem;
}

bool scan_value(ScanState& s, Value* out) {
  Cursor c{s.p, s.end};
  skip_space(c);
  set_none(out);
  s.closer = 0;
  if (c.at_end()) {
    s.p = c.p;
    set_unset(out);
    return false;
  }
  if (g_notes.count_lines) s.line = line_at(c.p);
  unsigned char ch = c.peek();
  bool more = true;
  switch (ch) {
    case '"':
      c.p++;
      scan_quoted(c, out);
      break;
    case '{':
      c.p++;
      scan_braced(c, out);
      break;
    case '#':
      scan_hash(c, out);
      break;
    case '%': {
      c.p++;
      const char* start = c.p;
      c.p = token_end(c.p, c.end);
      set_text(out, T_FILE, std::string_view(start, (size_t)(c.p - start)));
      break;
    }
    case '[':
      c.p++;
      scan_sequence(c, out, T_BLOCK);
      break;
    case '(':
      c.p++;
      scan_sequence(c, out, T_PAREN);
      break;
    case ')':
    case ']':
      s.closer = (char)ch;
      c.p++;
      set_unset(out);
      more = false;
      break;
    case '}':
      note_problem("stray }", c.p);
      c.p++;
      set_none(out);
      break;
    case '<': {
      unsigned char n1 = c.peek(1);
      if (c.has(1) && !is_ws(n1) && n1 != '=' && n1 != '>') {
        const char* gt = find_tag_close(c.p + 1, c.end);
        if (gt) {
          set_text(out, T_TAG, std::string_view(c.p + 1, (size_t)(gt - c.p - 1)));
          c.p = gt + 1;
          break;
        }
      }
      scan_word_token(c, out);
      break;
    }
    default: {
      // Based binaries: 64#{...} and 64#"...", and 2#{...} and 16#{...},
      // so that every binary base the molder can write reads back.
      if (ch == '6' && c.peek(1) == '4' && c.peek(2) == '#' && c.has(3) && (c.peek(3) == '{' || c.peek(3) == '"')) {
        c.p += 4;
        scan_based_binary(c, out, 64);
        break;
      }
      if (ch == '2' && c.peek(1) == '#' && c.has(2) && (c.peek(2) == '{' || c.peek(2) == '"')) {
        c.p += 3;
        scan_based_binary(c, out, 2);
        break;
      }
      if (ch == '1' && c.peek(1) == '6' && c.peek(2) == '#' && c.peek(3) == '{' && c.has(3)) {
        c.p += 4;
        scan_hex_binary(c, out);
        break;
      }
      if (ch == '$' || ((ch == '+' || ch == '-') && c.peek(1) == '$' && c.has(1))) {
        Cursor q = c;
        bool neg = ch == '-';
        if (ch != '$') q.p++;
        q.p++;
        if (scan_money(q, out, neg)) {
          c = q;
          break;
        }
        scan_word_token(c, out);
        break;
      }
      if (starts_number(c)) {
        scan_number(c, out);
        break;
      }
      scan_word_token(c, out);
      break;
    }
  }
  s.p = c.p;
  return more;
}
