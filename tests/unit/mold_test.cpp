// Molding and forming: the text every kind of value prints as, and the
// round trip mold(load(text)) == text for canonical source texts.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/calendar.h"
#include "core/context.h"
#include "core/error.h"
#include "core/image.h"
#include "core/series.h"
#include "core/stack_depth.h"
#include "core/symbols.h"
#include "eval/func.h"
#include "loader/load.h"
#include "loader/mold.h"


namespace {

// Test shorthands over the pointer-based printers. mold_value gives loadable source text and
// form_value gives display text; the cases below show where the two differ.
std::string mold(const Value& v) { return mold_value(&v); }
std::string form(const Value& v) { return form_value(&v); }

Value dec(double d) {
  Value v;
  set_decimal(&v, d);
  return v;
}
Value chr(uint8_t c) {
  Value v;
  set_char(&v, c);
  return v;
}
// The same helper builds file, url, email, issue and tag values by passing another series type.
Value str(std::string_view s, int type = T_STRING) { return make_string(s, type); }
// Money is counted in ten-thousandths, and digits past the cent are dropped, not rounded. So 12345
// prints as $1.23, 10050 as $1.00, and INT64_MIN as -$922337203685477.58.
Value money(int64_t units) {
  Value v;
  set_money(&v, units);
  return v;
}
// Seconds and nanoseconds are kept apart. A negative time carries the sign on both parts, as in
// (-5405, -500000000) for -1:30:05.5, or on the nanoseconds alone when the seconds are zero.
Value tim(int64_t secs, int32_t nanos = 0) {
  Value v;
  set_time(&v, secs, nanos);
  return v;
}
// Fills the date cell field by field instead of through a setter. The day number comes from
// days_from_civil, seconds since midnight go in date.secs, and nanoseconds go in pos. The zone
// goes in extra as minutes, so 120 molds as +2:00 and -90 as -1:30. Only kDateHasTime makes the
// time and zone print.
Value date(int64_t y, int m, int d, bool has_time = false, int64_t secs = 0, int32_t nanos = 0, int zone = 0) {
  Value v;
  set_none(&v);
  v.type = T_DATE;
  v.date.day = days_from_civil(y, m, d);
  v.date.secs = secs;
  v.pos = nanos;
  v.extra = (int16_t)zone;
  v.flags = has_time ? kDateHasTime : 0;
  return v;
}
// Interning makes equal spellings share one symbol. The type picks word, set-word, get-word,
// lit-word or refinement.
Value word(const char* spelling, int type = T_WORD) {
  Value v;
  set_none(&v);
  v.type = (uint8_t)type;
  v.word.sym = intern_symbol(spelling);
  return v;
}
Value integer(int64_t n) {
  Value v;
  set_integer(&v, n);
  return v;
}
// Loads the text as a block and returns its first cell, so the text must yield at least one value.
Value first(std::string_view text) { return load_text(text).ser->cells[0]; }

struct Case {
  Value value;
  std::string mold;
  std::string form;
};

// The form check prints the expected mold so a failing case can be found in the table.
void check(const Case& c) {
  EXPECT_EQ(mold(c.value), c.mold);
  EXPECT_EQ(form(c.value), c.form) << "mold: " << c.mold;
}

TEST(Mold, Scalars) {
  Value none, unset, yes, no, dt, dtp;
  set_none(&none);
  set_unset(&unset);
  set_logic(&yes, true);
  set_logic(&no, false);
  set_datatype(&dt, T_INTEGER);
  set_datatype(&dtp, T_SET_PATH);
  Value pair;
  set_pair(&pair, -3, 40);
  Value t4;
  set_tuple4(&t4, 1, 2, 3, 4);
  Value t0;
  // Clearing extra on a four-part tuple makes it mold with only three parts, as the 9.8.7 case
  // expects.
  set_tuple4(&t0, 9, 8, 7, 255);
  t0.extra = 0;
  const Case cases[] = {
      {none, "none", "none"},
      {unset, "unset", "unset"},
      {yes, "true", "true"},
      {no, "false", "false"},
      {integer(-42), "-42", "-42"},
      {integer(INT64_MIN), "-9223372036854775808", "-9223372036854775808"},
      {dt, "integer!", "integer"},
      {dtp, "set-path!", "set-path"},
      {pair, "-3x40", "-3x40"},
      {t4, "1.2.3.4", "1.2.3.4"},
      {t0, "9.8.7", "9.8.7"},
      {money(12345), "$1.23", "$1.23"},
      {money(-5), "-$0.00", "-$0.00"},
      {money(10050), "$1.00", "$1.00"},
      {money(INT64_MIN), "-$922337203685477.58", "-$922337203685477.58"},
  };
  for (const Case& c : cases) check(c);
}

// Whole numbers keep a trailing .0 and exponents always have at least three digits (1e+020). About
// fifteen significant digits are shown, so 0.1 + 0.2 prints as 0.3. 1e15 switches to exponent form
// while the fifteen-digit 123456789012345.0 stays fixed.
TEST(Mold, Decimals) {
  struct D {
    double d;
    const char* text;
  } cases[] = {
      {1.0, "1.0"},
      {-2.0, "-2.0"},
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {1.5, "1.5"},
      {0.1 + 0.2, "0.3"},
      {1e20, "1e+020"},
      {1e-5, "1e-005"},
      {1.5e-7, "1.5e-007"},
      {1e100, "1e+100"},
      {1e300, "1e+300"},
      {-1e-300, "-1e-300"},
      {123456789012345678.0, "1.23456789012346e+017"},
      {1e15, "1e+015"},
      {123456789012345.0, "123456789012345.0"},
      {HUGE_VAL, "inf"},
      {-HUGE_VAL, "-inf"},
  };
  for (const D& c : cases) {
    EXPECT_EQ(mold(dec(c.d)), c.text);
    EXPECT_EQ(form(dec(c.d)), c.text);
  }
}

// Caret escapes cover the quote, the caret, tab (^-), newline (^/), 127 (^~) and control letters
// such as ^@, ^A, ^[ and ^_. Byte 30 takes the hexadecimal ^(1E) form and byte 200 is written raw.
// Form always gives the bare byte.
TEST(Mold, Chars) {
  struct C {
    uint8_t c;
    const char* text;
  } cases[] = {
      {'a', "#\"a\""},    {'"', "#\"^\"\""},   {'^', "#\"^^\""},    {'\t', "#\"^-\""},
      {'\n', "#\"^/\""},  {127, "#\"^~\""},    {0, "#\"^@\""},      {1, "#\"^A\""},
      {27, "#\"^[\""},    {31, "#\"^_\""},     {30, "#\"^(1E)\""},  {200, "#\"\xc8\""},
  };
  for (const C& c : cases) {
    EXPECT_EQ(mold(chr(c.c)), c.text);
    EXPECT_EQ(form(chr(c.c)), std::string(1, (char)c.c));
    // Every char reads back as itself.
    EXPECT_EQ(first(c.text).c, c.c) << c.text;
  }
}

// The cases show quotes for up to 50 characters and braces at 51. Braces are also used when the
// text holds a double quote, any brace or the four-line text. Inside braces, a brace without a
// partner is caret-escaped and a balanced pair is left alone, so "{}" gives {{}} while "}{"
// escapes both.
TEST(Mold, Strings) {
  std::string s50(50, 'x'), s51(51, 'x');
  const Case cases[] = {
      {str("abc"), "\"abc\"", "abc"},
      {str(""), "\"\"", ""},
      {str("a\tb^c"), "\"a^-b^^c\"", "a\tb^c"},
      {str("two\nlines\n"), "\"two^/lines^/\"", "two\nlines\n"},
      {str(std::string("\x01\x1e", 2)), "\"^A^(1E)\"", std::string("\x01\x1e", 2)},
      {str(s50), "\"" + s50 + "\"", s50},
      {str(s51), "{" + s51 + "}", s51},
      {str("say \"hi\""), "{say \"hi\"}", "say \"hi\""},
      {str("a\nb\nc\nd"), "{a\nb\nc\nd}", "a\nb\nc\nd"},
      {str("{"), "{^{}", "{"},
      {str("{}"), "{{}}", "{}"},
      {str("a}"), "{a^}}", "a}"},
      {str("\"{"), "{\"^{}", "\"{"},
      {str("\"{}"), "{\"{}}", "\"{}"},
      {str("\"}{"), "{\"^}^{}", "\"}{"},
      {str("\"^"), "{\"^^}", "\"^"},
  };
  for (const Case& c : cases) check(c);

  // Strings mold from their position onward. A position past the end gives an empty string rather
  // than an error.
  Value pos = str("abcdef");
  pos.pos = 2;
  EXPECT_EQ(mold(pos), "\"cdef\"") << "strings mold from their position";
  pos.pos = 10;
  EXPECT_EQ(mold(pos), "\"\"");
}

// Covers every byte value, NUL included, plus runs of unbalanced braces, since each of these
// pushes mold into a different quoting choice.
TEST(Mold, StringsReadBack) {
  // Whatever the bytes, the molded text loads back as the same string.
  std::string all;
  for (int b = 0; b < 256; b++) all += (char)b;
  const std::string texts[] = {
      all,
      all.substr(0, 40),
      "}{",
      "x\"}}}{",
      "{{{",
      "^{^}",
      std::string(60, '{'),
      "a\"b" + std::string(3, '\n'),
      std::string("\0\"", 2),
  };
  for (const std::string& t : texts) {
    Value v = str(t);
    Value back = first(mold(v));
    ASSERT_EQ(back.type, T_STRING);
    // The whole byte string is compared, so an embedded NUL must survive the round trip.
    EXPECT_EQ(std::string(value_bytes(&back)), t) << mold(v);
  }
}

// Times print hours and minutes, with seconds only when present and fractions with trailing zeros
// trimmed. Hours are not wrapped at 24. Dates pad the year to four digits, and a date flagged as
// having a time prints /0:00 even at midnight.
TEST(Mold, TimesAndDates) {
  const Case cases[] = {
      {tim(0), "0:00", "0:00"},
      {tim(5400), "1:30", "1:30"},
      {tim(5405, 500000000), "1:30:05.5", "1:30:05.5"},
      {tim(5400, 1), "1:30:00.000000001", "1:30:00.000000001"},
      {tim(-5400), "-1:30", "-1:30"},
      {tim(-5405, -500000000), "-1:30:05.5", "-1:30:05.5"},
      {tim(0, -250000000), "-0:00:00.25", "-0:00:00.25"},
      {tim(100 * 3600 + 59), "100:00:59", "100:00:59"},
      {date(2020, 3, 5), "5-Mar-2020", "5-Mar-2020"},
      {date(2020, 3, 5, true, 36000, 0, 120), "5-Mar-2020/10:00+2:00", "5-Mar-2020/10:00+2:00"},
      {date(2000, 1, 1, true, 0), "1-Jan-2000/0:00", "1-Jan-2000/0:00"},
      {date(1999, 12, 31, true, 86399, 0, -90), "31-Dec-1999/23:59:59-1:30", "31-Dec-1999/23:59:59-1:30"},
      {date(1999, 12, 31, true, 5, 120000000), "31-Dec-1999/0:00:05.12", "31-Dec-1999/0:00:05.12"},
      {date(5, 7, 9), "9-Jul-0005", "9-Jul-0005"},
      {date(1969, 12, 31), "31-Dec-1969", "31-Dec-1969"},
  };
  for (const Case& c : cases) check(c);
}

// Path elements that are not words or refinements, here a string and a decimal, mold as ?. A
// refinement element appears as its bare spelling.
TEST(Mold, WordsAndPaths) {
  Value empty_path = make_block(1, T_PATH), empty_set = make_block(1, T_SET_PATH),
        empty_get = make_block(1, T_GET_PATH), empty_lit = make_block(1, T_LIT_PATH);
  Value odd = make_block(4, T_PATH);
  Value parts[] = {word("a"), str("s"), dec(1.5), word("r", T_REFINEMENT)};
  for (const Value& p : parts) series_append_cell(odd.ser, &p);
  // Moving a path's position does not change its mold, unlike strings and blocks.
  Value at_pos = first("a/b/c");
  at_pos.pos = 2;
  const Case cases[] = {
      {word("abc"), "abc", "abc"},
      {word("abc", T_SET_WORD), "abc:", "abc:"},
      {word("abc", T_GET_WORD), ":abc", ":abc"},
      {word("abc", T_LIT_WORD), "'abc", "'abc"},
      {word("local", T_REFINEMENT), "/local", "/local"},
      {first("a/b/3"), "a/b/3", "a/b/3"},
      {first("a/b:"), "a/b:", "a/b:"},
      {first(":a/b"), ":a/b", ":a/b"},
      {first("'a/b"), "'a/b", "'a/b"},
      {first("a/:b/'c"), "a/:b/'c", "a/:b/'c"},
      {empty_path, "", ""},
      {empty_set, ":", ":"},
      {empty_get, ":", ":"},
      {empty_lit, "'", "'"},
      {odd, "a/?/?/r", "a/?/?/r"},
      {at_pos, "a/b/c", "a/b/c"},  // paths mold from their head
  };
  for (const Case& c : cases) check(c);
}

// Form drops the % and # markers but keeps a tag's angle brackets. A caret inside a tag is not
// escaped.
TEST(Mold, StringLikeTypes) {
  const Case cases[] = {
      {str("dir/file.txt", T_FILE), "%dir/file.txt", "dir/file.txt"},
      {str("http://x.org/a", T_URL), "http://x.org/a", "http://x.org/a"},
      {str("me@x.org", T_EMAIL), "me@x.org", "me@x.org"},
      {str("abc", T_ISSUE), "#abc", "abc"},
      {str("a href=\"x\"", T_TAG), "<a href=\"x\">", "<a href=\"x\">"},
      {str("b^c", T_TAG), "<b^c>", "<b^c>"},
  };
  for (const Case& c : cases) check(c);
}

// Form flattens nested blocks into words but molds parens in full. The block returned by load_text
// molds with a newline before its closing bracket unless it is empty.
TEST(Mold, BlocksAndParens) {
  const Case cases[] = {
      {first("[1 \"a\" [b c] (d)]"), "[1 \"a\" [b c] (d)]", "1 a b c (d)"},
      {first("[]"), "[]", ""},
      {first("(1 \"a\" [b])"), "(1 \"a\" [b])", "(1 \"a\" [b])"},
      {load_text("1 2"), "[1 2\n]", "1 2"},
      {load_text(""), "[]", ""},
      {load_text("[x]"), "[[x]\n]", "x"},
  };
  for (const Case& c : cases) check(c);

  Value b = first("[a b c]");
  b.pos = 1;
  EXPECT_EQ(mold(b), "[b c]");
  b.pos = 3;
  EXPECT_EQ(mold(b), "[]");
}

// A block met again inside itself prints as [...], and a paren as (...). Only enclosing series
// count as a cycle, so the same block twice side by side prints in full.
TEST(Mold, SelfContainingBlock) {
  Value b = make_block();
  series_append_cell(b.ser, &b);
  Value one = integer(1);
  series_append_cell(b.ser, &one);
  EXPECT_EQ(mold(b), "[[...] 1]");
  Value p = make_block(2, T_PAREN);
  series_append_cell(p.ser, &p);
  EXPECT_EQ(mold(p), "((...))");
  // The same block twice side by side is not a cycle.
  Value inner = first("[x]");
  Value outer = make_block();
  series_append_cell(outer.ser, &inner);
  series_append_cell(outer.ser, &inner);
  EXPECT_EQ(mold(outer), "[[x] [x]]");
}

// The self field is added first and points back at the object. The expected molds never list it,
// so molding skips self.
Context* make_obj(std::initializer_list<std::pair<const char*, Value>> fields) {
  Context* c = new_context(nullptr);
  Value self;
  set_object(&self, c);
  context_add(c, intern_symbol("self"), &self);
  for (auto& f : fields) context_add(c, intern_symbol(f.first), &f.second);
  return c;
}

// Inside an object, mold writes word values as lit-words and quotes strings, while form writes
// both bare. Each nesting level adds four spaces. An object inside a block indents its fields one
// level deeper than at top level.
TEST(Mold, Objects) {
  Context* c = make_obj({{"a", integer(1)}, {"w", word("x")}, {"s", str("t")}});
  Value o;
  set_object(&o, c);
  EXPECT_EQ(mold(o), "make object! [\n    a: 1\n    w: 'x\n    s: \"t\"\n]");
  EXPECT_EQ(form(o), "make object! [\n    a: 1\n    w: x\n    s: t\n]");

  // Nested: indentation follows the mold level.
  Context* outer = make_obj({{"inner", o}});
  Value ov;
  set_object(&ov, outer);
  EXPECT_EQ(mold(ov), "make object! [\n    inner: make object! [\n        a: 1\n        w: 'x\n        s: \"t\"\n    ]\n]");
  Value blk = make_block();
  series_append_cell(blk.ser, &o);
  EXPECT_EQ(mold(blk), "[make object! [\n        a: 1\n        w: 'x\n        s: \"t\"\n    ]]");

  Value empty;
  set_object(&empty, make_obj({}));
  EXPECT_EQ(mold(empty), "make object! [\n]");
}

// A cycle through an object prints the inner occurrence as make object! [...].
TEST(Mold, ObjectCycles) {
  // A block containing itself through an object field.
  Value blk = make_block();
  Context* c = make_obj({{"b", blk}});
  Value o;
  set_object(&o, c);
  series_append_cell(blk.ser, &o);
  EXPECT_EQ(mold(blk), "[make object! [\n        b: [make object! [...]]\n    ]]");

  // An object holding itself.
  Context* s = make_obj({});
  Value sv;
  set_object(&sv, s);
  context_add(s, intern_symbol("me"), &sv);
  // Molding twice must give the same text, which shows no object is left marked as visited after
  // the first call.
  EXPECT_EQ(mold(sv), "make object! [\n    me: make object! [...]\n]");
  // The object stack starts empty for every top-level mold.
  EXPECT_EQ(mold(sv), "make object! [\n    me: make object! [...]\n]");
}

// An object whose __port is true molds as make port! with a fixed list of 45 names. Names the
// object lacks print as none, and fields outside the list, such as extra, __port and __kind, are
// dropped. Form drops the header, writes one name per line with a trailing newline, and shows the
// scheme word bare.
TEST(Mold, Ports) {
  Value scheme = word("file"), yes;
  set_logic(&yes, true);
  Value kind = word("file");
  Context* c = make_obj({{"scheme", scheme}, {"rts-cts", yes}, {"extra", integer(9)}});
  context_add(c, intern_symbol("__port"), &yes);
  context_add(c, intern_symbol("__kind"), &kind);
  Value port;
  set_object(&port, c);

  static const char* names[] = {
      "scheme", "host", "port-id", "user", "pass", "target", "path", "proxy", "access", "allow",
      "buffer-size", "limit", "handler", "status", "size", "date", "url", "sub-port", "locals", "state",
      "timeout", "local-ip", "local-service", "remote-service", "last-remote-service", "direction", "key",
      "strength", "algorithm", "block-chaining", "init-vector", "padding", "async-modes", "remote-ip",
      "local-port", "remote-port", "backlog", "device", "speed", "data-bits", "parity", "stop-bits",
      "rts-cts", "user-data", "awake"};
  std::string want_mold = "make port! [", want_form;
  // Builds the expected text. Index 0 is scheme, holding the word file, and rts-cts is the only
  // other field set, to true.
  for (int k = 0; k < 45; k++) {
    std::string value = k == 0 ? "'file" : (std::string(names[k]) == "rts-cts" ? "true" : "none");
    std::string fvalue = k == 0 ? "file" : value;
    want_mold += "\n    " + std::string(names[k]) + ": " + value;
    want_form += (k ? "\n" : "") + std::string(names[k]) + ": " + fvalue;
  }
  want_mold += "\n]";
  want_form += "\n";
  EXPECT_EQ(mold(port), want_mold);
  EXPECT_EQ(form(port), want_form);

  // __port must be true: otherwise it is an ordinary object.
  Value no;
  set_logic(&no, false);
  Context* d = make_obj({{"__port", no}});
  // With __port false the object takes the ordinary path, and the __port field itself is printed
  // like any other.
  Value plain;
  set_object(&plain, d);
  EXPECT_EQ(mold(plain), "make object! [\n    __port: false\n]");
}

// Sets system/options/binary-base for the duration of a test, creating a
// bare system object when no interpreter has been booted.
struct BinaryBase {
  // Points into the options context, and the destructor writes the saved value back through it.
  Value* cell;
  Value saved;
  // Creates g_root, system and options when they are missing, and the binary-base field set to
  // none first. This ensures the later context_get finds a cell to save and overwrite.
  explicit BinaryBase(int base) {
    if (!g_root) g_root = new_context(nullptr);
    Context* sys = sub_object(g_root, "system");
    Context* options = sub_object(sys, "options");
    int32_t sym = intern_symbol("binary-base");
    if (!context_get(options, sym)) {
      Value none;
      set_none(&none);
      context_set(options, sym, &none);
    }
    cell = context_get(options, sym);
    saved = *cell;
    set_integer(cell, base);
  }
  ~BinaryBase() { *cell = saved; }
  // Replaces any missing or non-object value with a fresh object whose context has g_root as
  // parent. It then looks the name up again so the returned context is the stored one.
  static Context* sub_object(Context* parent, const char* name) {
    int32_t sym = intern_symbol(name);
    Value* v = context_get(parent, sym);
    if (!v || v->type != T_OBJECT) {
      Value obj;
      set_object(&obj, new_context(g_root));
      context_set(parent, sym, &obj);
      v = context_get(parent, sym);
    }
    return v->ctx;
  }
};

// In base 16, three bytes print inline. Thirty-two bytes move to their own lines of 64 hex digits,
// and a 33rd byte starts a new line.
TEST(Mold, Binaries) {
  std::string b32;
  for (int k = 0; k < 33; k++) b32 += (char)k;
  std::string b64(64, '\xff');
  Value at_pos = make_binary("\x01\x02\x03", 3);
  at_pos.pos = 1;
  {
    BinaryBase base(16);
    const Case cases[] = {
        {make_binary("", 0), "#{}", "#{}"},
        {make_binary("\x01\x02\xab", 3), "#{0102AB}", "#{0102AB}"},
        {at_pos, "#{0203}", "#{0203}"},
        {make_binary(b32.data(), 32),
         "#{\n000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F\n}",
         "#{\n000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F\n}"},
        {make_binary(b32.data(), 33),
         "#{\n000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F\n20\n}",
         "#{\n000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F\n20\n}"},
    };
    for (const Case& c : cases) check(c);
  }
  {
    BinaryBase base(64);
    EXPECT_EQ(mold(make_binary("\x01\x02\x03", 3)), "64#{AQID}");
    EXPECT_EQ(mold(make_binary("ab", 2)), "64#{YWI=}");
    // Sixty-four 0xff bytes encode to 88 characters, 4 * ceil(64 / 3). The encoding wraps at 64
    // characters per line.
    std::string enc(85, '/');
    enc += "w==";
    // 88 encoded characters: one full line of 64 and a partial one.
    EXPECT_EQ(mold(make_binary(b64.data(), 64)), "64#{\n" + enc.substr(0, 64) + "\n" + enc.substr(64) + "\n}");
    Value back = first(mold(make_binary(b64.data(), 64)));
    EXPECT_EQ(std::string(value_bytes(&back)), b64);
  }
  {
    // Base 2 writes eight digits per byte under a 2# prefix and loads back to the same bytes.
    BinaryBase base(2);
    EXPECT_EQ(mold(make_binary("\x05\xff", 2)), "2#{0000010111111111}");
    Value back = first(mold(make_binary("\x05\xff", 2)));
    EXPECT_EQ(std::string(value_bytes(&back)), "\x05\xff");
  }
  {
    BinaryBase base(8);  // anything but 2 and 64 is hexadecimal
    EXPECT_EQ(mold(make_binary("\x05", 1)), "#{05}");
  }
}

// An image cell with no buffer molds as an empty make image!.
TEST(Mold, Images) {
  Value none_img;
  set_none(&none_img);
  none_img.type = T_IMAGE;
  EXPECT_EQ(mold(none_img), "make image! []");

  // Pixels take four bytes each, but mold writes only three per pixel. So px[0] and px[6] show up
  // as FF0000 and 000010, and px[3] and px[7] are left out.
  ImageBuf* img = new_image(2, 1);
  img->px[0] = 0xff;
  img->px[6] = 0x10;
  Value v;
  set_image(&v, img);
  EXPECT_EQ(mold(v), "make image! [2x1 #{\nFF0000000010\n}]");
  // A nonzero fourth byte adds a second binary holding one byte per pixel, here 00 and 80.
  img->px[7] = 0x80;
  EXPECT_EQ(mold(v), "make image! [2x1 #{\nFF0000000010\n} #{\n0080\n}]");

  // Eleven pixels give 66 hex digits, wrapped after 60, so ten pixels fit on a line.
  ImageBuf* wide = new_image(11, 1);
  set_image(&v, wide);
  std::string row(60, '0'), row2(6, '0');
  EXPECT_EQ(mold(v), "make image! [11x1 #{\n" + row + "\n" + row2 + "\n}]");
  EXPECT_EQ(form(v), mold(v));
}

TEST(Mold, BitsetsErrorsFunctionsAndOthers) {
  Value bits;
  // Thirty-two bytes print on one line of 64 digits. The one-byte bitset below closes its braces
  // on the same line.
  set_series(&bits, T_BITSET, new_series(K_BYTES, 32));
  for (int k = 0; k < 32; k++) series_append_byte(bits.ser, (uint8_t)(k == 1 ? 0x80 : 0));
  EXPECT_EQ(mold(bits), "make bitset! #{\n0080" + std::string(60, '0') + "\n}");
  Value small;
  set_series(&small, T_BITSET, new_series(K_BYTES, 2));
  series_append_byte(small.ser, 0xF0);
  EXPECT_EQ(mold(small), "make bitset! #{\nF0}");

  // The error text joins category and id, then the arguments. Quotes inside an argument are
  // caret-escaped because the whole message is a quoted string.
  ErrorRec rec{};
  rec.code = 300;
  rec.category = "script";
  rec.id = "no-value";
  rec.args[0] = "foo";
  rec.kinds[0] = 4;
  Value err;
  set_none(&err);
  err.type = T_ERROR;
  err.err = &rec;
  EXPECT_EQ(mold(err), "make error! \"script/no-value: foo\"");
  rec.args[0] = "say \"x\"";
  EXPECT_EQ(mold(err), "make error! \"script/no-value: say ^\"x^\"\"");
  ErrorRec blank{};
  err.err = &blank;
  EXPECT_EQ(mold(err), "make error! \"\"");

  Func f{};
  f.spec = first("[a /b]");
  f.body = first("[print a]");
  Value fn;
  set_none(&fn);
  fn.type = T_FUNCTION;
  fn.fn = &f;
  EXPECT_EQ(mold(fn), "func [a /b] [print a]");
  EXPECT_EQ(form(fn), "func [a /b] [print a]");
  // A function cell with no function record falls back to ?function instead of reading spec and
  // body.
  fn.fn = nullptr;
  EXPECT_EQ(mold(fn), "?function");

  // Natives print ?native, ops and vectors print ?, and libraries and routines print their type
  // name.
  Value other;
  set_none(&other);
  other.type = T_NATIVE;
  EXPECT_EQ(mold(other), "?native");
  other.type = T_OP;
  EXPECT_EQ(mold(other), "?");
  other.type = T_VECTOR;
  EXPECT_EQ(mold(other), "?");
  other.type = T_LIBRARY;
  EXPECT_EQ(mold(other), "library");
  other.type = T_ROUTINE;
  EXPECT_EQ(mold(other), "routine");
}

TEST(Mold, ToStringAndDeepStructures) {
  Value text = str("a b");
  // The flag picks form when true and mold when false. The result is a new string value.
  Value s = mold_to_string(&text, false);
  EXPECT_EQ(s.type, T_STRING);
  EXPECT_EQ(std::string(value_bytes(&s)), "\"a b\"");
  Value f = mold_to_string(&text, true);
  EXPECT_EQ(std::string(value_bytes(&f)), "a b");

  // A structure nested deeper than the native stack allows raises an
  // error instead of crashing, and molding works normally afterwards.
  char base;
  // The address of a local marks the current stack position, and 1024 * 1024 is the limit passed.
  // The 200000 nested blocks must exceed it so mold throws KelvoError.
  set_stack_limit(&base, 1024 * 1024);
  Value root = make_block();
  Value cur = root;
  for (int k = 0; k < 200000; k++) {
    Value next = make_block(1);
    series_append_cell(cur.ser, &next);
    cur = next;
  }
  bool raised = false;
  try {
    mold(root);
  } catch (const KelvoError&) {
    raised = true;
  }
  // Passing null and zero clears the limit so later tests run without it.
  set_stack_limit(nullptr, 0);
  EXPECT_TRUE(raised);
  EXPECT_EQ(mold(first("[1 [2]]")), "[1 [2]]");
  Context* c = make_obj({{"a", integer(1)}});
  Value o;
  set_object(&o, c);
  // Checks that an error thrown mid-mold leaves no extra indentation behind.
  EXPECT_EQ(mold(o), "make object! [\n    a: 1\n]") << "indentation restored after the error";
}

// ---- round trip ------------------------------------------------------------

const char* const kCanonical[] = {
    "0", "-5", "9223372036854775807", "1.5", "-0.25", "1e+020", "1e-005", "1.0",
    "255.128.0", "1.2.3.4.5.6.7.8.9.10", "10x-20", "$1.23", "-$0.50", "1:30", "-1:30:05.5",
    "1:00:00.000000001", "1-Feb-2000", "1-Feb-2000/10:30", "1-Feb-2000/10:30:05+1:00",
    "29-Feb-2000/0:00:00.5-11:30", "\"abc\"", "\"a^-b^/c^^\"", "{say \"hi\"}", "{^{}", "{{}}",
    "#\"a\"", "#\"^@\"", "#\"^\"\"", "#{0102AB}", "#{}", "word", "set:", ":get", "'lit",
    "/ref", "a/b/3", ":a/b", "'a/b", "a/b:", "a/:b", "%file.txt", "%dir/", "http://x.org/a",
    "me@x.org", "#issue", "<tag a=1>", "[1 [2 (3)] \"x\"]", "(a b)", "[]", "true", "none",
    "#\"^(1E)\"",
};

// Each canonical text must load to exactly one value and mold back to the same characters.
TEST(Mold, RoundTrip) {
  for (const char* text : kCanonical) {
    Value b = load_text(text);
    ASSERT_EQ(b.ser->len, 1) << text;
    EXPECT_EQ(mold(b.ser->cells[0]), text);
  }
  // A whole loaded text molds as a block with a trailing newline, and that
  // text loads back to the same molded form.
  std::string all;
  for (const char* text : kCanonical) {
    if (!all.empty()) all += ' ';
    all += text;
  }
  // The top-level result of load_text carries the newline before ], but the reloaded copy of that
  // text is an ordinary block and molds without it.
  Value b = load_text(all);
  std::string m = mold(b);
  EXPECT_EQ(m, "[" + all + "\n]");
  EXPECT_EQ(mold(load_text(m).ser->cells[0]), "[" + all + "]");
}

}  // namespace
