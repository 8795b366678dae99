// Text utilities: trim, uppercase, lowercase and split, which always build a
// new string (or block) and leave their argument as it was, and the
// line-marker and tab natives, which return their argument unchanged.
#include <cctype>
#include <string>
#include <string_view>
#include "core/series.h"
#include "natives/native.h"

namespace {

// Space, tab, carriage return and line feed; not vertical tab or form feed.
inline bool is_white(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
inline bool is_indent(unsigned char c) { return c == ' ' || c == '\t'; }

std::string trim_ends(std::string_view s, bool head, bool tail) {
  size_t b = 0, e = s.size();
  if (head)
    while (b < e && is_white(s[b])) b++;
  if (tail)
    while (e > b && is_white(s[e - 1])) e--;
  return std::string(s.substr(b, e - b));
}

// Drops every byte of the removal set: white space plus the extra bytes.
std::string trim_all(std::string_view s, std::string_view extra) {
  bool remove[256] = {false};
  remove[' '] = remove['\t'] = remove['\r'] = remove['\n'] = true;
  for (unsigned char c : extra) remove[c] = true;
  std::string out;
  out.reserve(s.size());
  for (unsigned char c : s)
    if (!remove[c]) out += (char)c;
  return out;
}

// Runs of white space become one space; none is left at either end.
std::string trim_lines(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  bool gap = false;
  for (unsigned char c : s) {
    if (is_white(c)) {
      gap = true;
      continue;
    }
    if (gap && !out.empty()) out += ' ';
    gap = false;
    out += (char)c;
  }
  return out;
}

// Removes the first non-blank line's indentation from every line: leading
// blank lines go, and each line loses up to that many spaces or tabs.
std::string trim_auto(std::string_view s) {
  size_t start = 0;
  for (size_t i = 0; i < s.size(); i++) {
    if (s[i] == '\n') start = i + 1;
    else if (!is_white(s[i])) break;
    if (i + 1 == s.size()) start = s.size();  // nothing but blank lines
  }
  s = s.substr(start);
  size_t indent = 0;
  while (indent < s.size() && is_indent(s[indent])) indent++;
  std::string out;
  out.reserve(s.size());
  size_t pos = 0;
  while (pos < s.size()) {
    size_t nl = s.find('\n', pos);
    size_t end = nl == std::string_view::npos ? s.size() : nl + 1;
    size_t skip = 0;
    while (skip < indent && pos + skip < end && is_indent(s[pos + skip])) skip++;
    out.append(s.substr(pos + skip, end - pos - skip));
    pos = end;
  }
  return out;
}

// trim series /head /tail /auto /lines /all /with str
enum { kSeries, kHead, kTail, kAuto, kLines, kAll, kWith, kStr };

Value* n_trim(Value* r, Value* a, int count) {
  if (a[kSeries].type != T_STRING) return ret_value(r, &a[kSeries]);
  Slots args{a, count};
  const std::string_view s = value_bytes(&a[kSeries]);
  if (args.flag(kAll) || args.flag(kWith)) {
    std::string extra;
    if (args.flag(kWith) && kStr < count) {
      const Value* w = &a[kStr];
      if (w->type == T_CHAR) extra = std::string(1, (char)w->c);
      else if (is_byte_series(w->type)) extra = std::string(value_bytes(w));
    }
    return ret_string(r, trim_all(s, extra));
  }
  if (args.flag(kAuto)) return ret_string(r, trim_auto(s));
  if (args.flag(kLines)) return ret_string(r, trim_lines(s));
  const bool head = args.flag(kHead), tail = args.flag(kTail);
  if (head == tail) return ret_string(r, trim_ends(s, true, true));
  return ret_string(r, trim_ends(s, head, tail));
}

// How many bytes /part covers: a count, or the distance to a position in
// the same buffer, or the length of another series from its position.
int64_t part_count(const Value* string, const Value* range) {
  int64_t n;
  if (has_series(range->type)) {
    n = range->ser == string->ser ? (int64_t)range->pos - string->pos : (int64_t)range->ser->len - range->pos;
  } else {
    n = to_int64(range);
  }
  return n < 0 ? 0 : n;
}

// uppercase/lowercase string /part range
Value* change_case(Value* r, Value* a, int count, int (*map)(int)) {
  if (a[0].type == T_CHAR) {
    set_char(r, (uint8_t)map(a[0].c));
    return r;
  }
  if (a[0].type != T_STRING) return ret_value(r, &a[0]);
  std::string s(value_bytes(&a[0]));
  size_t n = s.size();
  if (count > 2 && ref(a, 1)) {
    const int64_t part = part_count(&a[0], &a[2]);
    if ((uint64_t)part < n) n = (size_t)part;
  }
  for (size_t i = 0; i < n; i++) s[i] = (char)map((unsigned char)s[i]);
  return ret_string(r, s);
}

Value* n_uppercase(Value* r, Value* a, int count) { return change_case(r, a, count, toupper); }
Value* n_lowercase(Value* r, Value* a, int count) { return change_case(r, a, count, tolower); }

// split series delimiter: the text between delimiter bytes, as strings.
Value* n_split(Value* r, Value* a, int) {
  *r = make_block();
  if (a[0].type != T_STRING) return r;
  char delim = ' ';
  if (a[1].type == T_CHAR) {
    delim = (char)a[1].c;
  } else if (a[1].type == T_STRING) {
    std::string_view d = value_bytes(&a[1]);
    if (!d.empty()) delim = d[0];
  }
  const std::string_view s = value_bytes(&a[0]);
  size_t from = 0;
  for (;;) {
    size_t at = s.find(delim, from);
    Value piece = make_string(s.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
    series_append_cell(r->ser, &piece);
    if (at == std::string_view::npos) return r;
    from = at + 1;
  }
}

// Line markers and tab conversion are not kept by this system; these
// natives accept their arguments and change nothing.
Value* n_first_arg(Value* r, Value* a, int) { return ret_value(r, &a[0]); }
Value* n_new_line_q(Value* r, Value*, int) { return ret_logic(r, false); }

const NativeRow rows[] = {
    {"trim", "series /head /tail /auto /lines /all /with str", n_trim},
    {"uppercase", "string /part range", n_uppercase},
    {"lowercase", "string /part range", n_lowercase},
    {"split", "series delimiter", n_split},
    {"entab", "string /size number", n_first_arg},
    {"detab", "string /size number", n_first_arg},
    {"new-line", "block value /all /skip size", n_first_arg},
    {"new-line?", "position", n_new_line_q},
};

}  // namespace

NATIVE_FAMILY(string_natives_family, rows);
