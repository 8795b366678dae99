// Scanner and loader: program text to values, checked on the payloads the
// cells carry, plus header handling, script path resolution and the
// guarantees that malformed or deeply nested text never crashes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/calendar.h"
#include "core/context.h"
#include "core/error.h"
#include "core/series.h"
#include "core/stack_depth.h"
#include "core/symbols.h"
#include "loader/load.h"
#include "loader/mold.h"
#include "loader/scan.h"


namespace {

// Loads text and returns every top-level value.
std::vector<Value> load_all(std::string_view text) {
  // Copies the cells of the block that load_text returns, so tests can index the top-level values
  // directly and get their count from size().
  Value blk = load_text(text);
  return std::vector<Value>(blk.ser->cells, blk.ser->cells + blk.ser->len);
}

// Records a non-fatal failure unless the text yields exactly one top-level value. If there are
// several, it returns the first. If there are none, it returns an unset value so callers can read
// its fields without indexing an empty vector.
Value scan1(std::string_view text) {
  std::vector<Value> all = load_all(text);
  EXPECT_EQ(all.size(), 1u) << "text: " << text;
  if (all.empty()) {
    Value v;
    set_unset(&v);
    return v;
  }
  return all[0];
}

// Builds the string from the symbol's text and its explicit length, so spellings with control
// bytes such as "a\x01b" compare whole.
std::string spelling(const Value& v) { return std::string(symbol_text(v.word.sym), (size_t)symbol_len(v.word.sym)); }
std::string bytes_of(const Value& v) { return std::string(value_bytes(&v)); }
std::string molded(const Value& v) { return mold_value(&v); }

// Gives the expected day number of a civil date, so date tests need no hard-coded day counts.
int64_t day(int64_t y, int m, int d) { return days_from_civil(y, m, d); }

// ---- type and canonical text -----------------------------------------------

struct TypeCase {
  // Source text scanned on its own as the whole load.
  const char* text;
  // Expected T_ type constant of the single scanned value.
  int type;
  const char* mold;  // how the scanned value molds back
};

// Each row is scanned alone, then its type and molded form are checked. Several rows show
// normalisation. "300.-5.7" clamps each part into 0..255 and gives 255.0.7. "3x4.6" rounds the
// pair to 3x5. "$1.005" molds to two places as $1.00. An eleven-part tuple keeps only ten parts.
// "31-Feb-2003" rolls over to 3-Mar-2003. A lone "}" scans to none.
const TypeCase kTypeCases[] = {
    // numbers
    {"0", T_INTEGER, "0"},
    {"-17", T_INTEGER, "-17"},
    {"+17", T_INTEGER, "17"},
    {"9223372036854775807", T_INTEGER, "9223372036854775807"},
    {"-9223372036854775808", T_INTEGER, "-9223372036854775808"},
    {"1.2", T_DECIMAL, "1.2"},
    {"-.5", T_DECIMAL, "-0.5"},
    {".5", T_DECIMAL, "0.5"},
    {"1.", T_DECIMAL, "1.0"},
    {"1e5", T_DECIMAL, "100000.0"},
    {"1E-5", T_DECIMAL, "1e-005"},
    {"2.5e+3", T_DECIMAL, "2500.0"},
    {"1e0000000000000000000020", T_DECIMAL, "1e+020"},
    {"1e+020", T_DECIMAL, "1e+020"},
    {"1.2.3", T_TUPLE, "1.2.3"},
    {"1.2.3.4", T_TUPLE, "1.2.3.4"},
    {"1.2.3.4.5.6.7.8.9.10.11", T_TUPLE, "1.2.3.4.5.6.7.8.9.10"},
    {"300.-5.7", T_TUPLE, "255.0.7"},
    {"1..2", T_TUPLE, "1.0.2"},
    {"#FF8000", T_TUPLE, "255.128.0"},
    {"#ff8000", T_TUPLE, "255.128.0"},
    {"10x-20", T_PAIR, "10x-20"},
    {"3x4.6", T_PAIR, "3x5"},
    {"3X-4.5", T_PAIR, "3x-5"},
    {"-1x.5", T_PAIR, "-1x1"},
    {"$1.005", T_MONEY, "$1.00"},
    {"-$2.50", T_MONEY, "-$2.50"},
    {"+$3", T_MONEY, "$3.00"},
    {"$.5", T_MONEY, "$0.50"},
    // times and dates
    {"1:30", T_TIME, "1:30"},
    {"-1:30", T_TIME, "-1:30"},
    {"1:30:05.5", T_TIME, "1:30:05.5"},
    {"12:00AM", T_TIME, "0:00"},
    {"12:30am", T_TIME, "0:30"},
    {"1:05PM", T_TIME, "13:05"},
    {"12:00pm", T_TIME, "12:00"},
    {"100:00", T_TIME, "100:00"},
    {"1-Feb-2000", T_DATE, "1-Feb-2000"},
    {"1/feb/2000", T_DATE, "1-Feb-2000"},
    {"2000-02-01", T_DATE, "1-Feb-2000"},
    {"2000/02-01", T_DATE, "1-Feb-2000"},
    {"1-February-2000", T_DATE, "1-Feb-2000"},
    {"2000-02-01/10:30+1:00", T_DATE, "1-Feb-2000/10:30+1:00"},
    {"2000-02-01T10:30Z", T_DATE, "1-Feb-2000/10:30"},
    {"5-Mar-2020/10:00:05.25-5:30", T_DATE, "5-Mar-2020/10:00:05.25-5:30"},
    {"31-Feb-2003", T_DATE, "3-Mar-2003"},
    {"1-Jan-2000/0:00", T_DATE, "1-Jan-2000/0:00"},
    {"-5-07-09", T_DATE, "9-Jul--005"},
    {"9-Jul--005", T_DATE, "9-Jul--005"},
    // strings and chars
    {"\"abc\"", T_STRING, "\"abc\""},
    {"{abc}", T_STRING, "\"abc\""},
    {"{a{b}c}", T_STRING, "{a{b}c}"},
    {"#\"a\"", T_CHAR, "#\"a\""},
    {"#\"\"", T_CHAR, "#\"^@\""},
    {"#\"^\"\"", T_CHAR, "#\"^\"\""},
    {"#\"^(tab)\"", T_CHAR, "#\"^-\""},
    // binaries
    {"#{1 2 AB}", T_BINARY, "#{0102AB}"},
    {"64#{AQID}", T_BINARY, "#{010203}"},
    {"64#\"AQID\"", T_BINARY, "#{010203}"},
    {"2#{00000101 11111111}", T_BINARY, "#{05FF}"},
    {"16#{0aff}", T_BINARY, "#{0AFF}"},
    // construct syntax and issues
    {"#[true]", T_LOGIC, "true"},
    {"#[false]", T_LOGIC, "false"},
    {"#[none]", T_NONE, "none"},
    {"#[unset]", T_UNSET, "unset"},
    {"#[foo]", T_ISSUE, "#foo"},
    {"#FF800", T_ISSUE, "#FF800"},
    {"#FF80001", T_ISSUE, "#FF80001"},
    {"#abc-def", T_ISSUE, "#abc-def"},
    {"#", T_ISSUE, "#"},
    // word-like types
    {"%dir/file.txt", T_FILE, "%dir/file.txt"},
    {"%", T_FILE, "%"},
    {"http://example.com/a?b=1", T_URL, "http://example.com/a?b=1"},
    {"ftp://x", T_URL, "ftp://x"},
    {"me@example.com", T_EMAIL, "me@example.com"},
    {"<a href=x>", T_TAG, "<a href=x>"},
    {"<", T_WORD, "<"},
    {"<=", T_WORD, "<="},
    {"<>", T_WORD, "<>"},
    {"< ", T_WORD, "<"},
    {"<a", T_WORD, "<a"},
    {"word", T_WORD, "word"},
    {"set:", T_SET_WORD, "set:"},
    {":get", T_GET_WORD, ":get"},
    {"'lit", T_LIT_WORD, "'lit"},
    {"'lit:", T_SET_WORD, "lit:"},
    {"'", T_WORD, "'"},
    {":", T_WORD, ":"},
    {"/local", T_REFINEMENT, "/local"},
    {"/_x", T_REFINEMENT, "/_x"},
    {"/", T_WORD, "/"},
    {"//", T_WORD, "//"},
    {"/1", T_WORD, "/1"},
    {"+", T_WORD, "+"},
    {"-", T_WORD, "-"},
    {"$", T_WORD, "$"},
    {"$abc", T_WORD, "$abc"},
    {"a/b/3", T_PATH, "a/b/3"},
    {":a/b", T_GET_PATH, ":a/b"},
    {"'a/b", T_LIT_PATH, "'a/b"},
    {"a/b:", T_SET_PATH, "a/b:"},
    {"a/:b/'c", T_PATH, "a/:b/'c"},
    {"a//b", T_PATH, "a/b"},
    {"a/-1", T_PATH, "a/-1"},
    {"[]", T_BLOCK, "[]"},
    {"[1 [2]]", T_BLOCK, "[1 [2]]"},
    {"(1 2)", T_PAREN, "(1 2)"},
    {"[1 2)", T_BLOCK, "[1 2]"},
    {"(1 2]", T_PAREN, "(1 2)"},
    {"[1 2", T_BLOCK, "[1 2]"},
    {"}", T_NONE, "none"},
};

// Each failure message carries the source text, so a failing row can be found in the table.
TEST(Scan, TypesAndCanonicalText) {
  for (const TypeCase& c : kTypeCases) {
    Value v = scan1(c.text);
    EXPECT_EQ(v.type, c.type) << "text: " << c.text;
    EXPECT_EQ(molded(v), c.mold) << "text: " << c.text;
  }
}

// ---- payloads ----------------------------------------------------------------

TEST(Scan, NumberPayloads) {
  // The most negative 64-bit integer must scan without overflowing while its digits are
  // accumulated.
  EXPECT_EQ(scan1("-9223372036854775808").i, INT64_MIN);
  // Too large for 64 bits: kept as a decimal, not wrapped.
  Value big = scan1("99999999999999999999");
  EXPECT_EQ(big.type, T_DECIMAL);
  EXPECT_DOUBLE_EQ(big.d, 1e20);
  EXPECT_DOUBLE_EQ(scan1("1.5e-0000003").d, 0.0015);
  EXPECT_DOUBLE_EQ(scan1("-2.25").d, -2.25);
  // An exponent past the double range is checked only as exceeding 1e308, not as a particular
  // value.
  Value inf = scan1("1e999");
  EXPECT_EQ(inf.type, T_DECIMAL);
  EXPECT_TRUE(inf.d > 1e308);

  // Money is stored in i in units of 1/10000. So $1.005 becomes 10050, and -$2.50 becomes -25000.
  // $0.00005 rounds half away from zero to 1, $0.00004 to 0, and -$0.00005 to -1. $1.5e2 is 150
  // units, which is 1500000. An overflowing amount saturates at INT64_MAX.
  EXPECT_EQ(scan1("$1.005").i, 10050);
  EXPECT_EQ(scan1("-$2.50").i, -25000);
  EXPECT_EQ(scan1("$0.00005").i, 1);
  EXPECT_EQ(scan1("$0.00004").i, 0);
  EXPECT_EQ(scan1("-$0.00005").i, -1);
  EXPECT_EQ(scan1("$1.5e2").i, 1500000);
  EXPECT_EQ(scan1("$99999999999999999999999").i, INT64_MAX);

  // Pair components live in xy. A fractional part rounds half away from zero, so 4.5 gives 5 and
  // -4.5 gives -5.
  Value p = scan1("10x-20");
  EXPECT_EQ(p.xy.x, 10);
  EXPECT_EQ(p.xy.y, -20);
  EXPECT_EQ(scan1("3x4.5").xy.y, 5);
  EXPECT_EQ(scan1("3x-4.5").xy.y, -5);

  // The tuple's part count is in extra and the parts are in bytes. 300 clamps to 255 and -5 clamps
  // to 0.
  Value t = scan1("300.-5.7");
  EXPECT_EQ(t.extra, 3);
  EXPECT_EQ(t.bytes[0], 255);
  EXPECT_EQ(t.bytes[1], 0);
  EXPECT_EQ(t.bytes[2], 7);
  EXPECT_EQ(t.bytes[3], 255) << "a 3-tuple carries a hidden fourth byte of 255";
  Value t4 = scan1("1.2.3.4");
  EXPECT_EQ(t4.extra, 4);
  EXPECT_EQ(t4.bytes[3], 4);
  // Eleven parts are given, but the count stops at ten.
  EXPECT_EQ(scan1("1.2.3.4.5.6.7.8.9.10.11").extra, 10);
  // #RRGGBB becomes a 3-tuple of 255, 128, 0, with the same hidden fourth byte as a dotted
  // 3-tuple.
  Value hex = scan1("#FF8000");
  EXPECT_EQ(hex.extra, 3);
  EXPECT_EQ(hex.bytes[0], 255);
  EXPECT_EQ(hex.bytes[1], 128);
  EXPECT_EQ(hex.bytes[3], 255);
}

TEST(Scan, TimePayloads) {
  struct Case {
    const char* text;
    int64_t secs;
    int32_t nanos;
  } cases[] = {
      {"1:30", 5400, 0},
      {"-1:30", -5400, 0},
      {"-1:30:05.5", -5405, -500000000},
      {"1:30:05.123456789999", 5405, 123456789},
      {"0:00:00.000000001", 0, 1},
      {"12:00AM", 0, 0},
      {"1:05PM", 13 * 3600 + 300, 0},
      {"1:75", 3600 + 75 * 60, 0},
      {"10:", 36000, 0},
  };
  // ASSERT on the type stops this test at the first wrong type, before the payload fields are
  // read.
  for (const Case& c : cases) {
    Value v = scan1(c.text);
    ASSERT_EQ(v.type, T_TIME) << c.text;
    EXPECT_EQ(v.i, c.secs) << c.text;
    EXPECT_EQ(v.pos, c.nanos) << c.text;
  }
}

// The three spellings must produce the same day number. Plain dates leave kDateHasTime clear.
TEST(Scan, DatePayloads) {
  Value a = scan1("1-Feb-2000"), b = scan1("1/feb/2000"), c = scan1("2000-02-01");
  EXPECT_EQ(a.date.day, day(2000, 2, 1));
  EXPECT_EQ(b.date.day, a.date.day);
  EXPECT_EQ(c.date.day, a.date.day);
  EXPECT_EQ(a.flags & kDateHasTime, 0);

  // The time of day goes in date.secs: 10*3600 + 30*60 = 37800. The zone goes in extra as minutes,
  // so +1:00 is 60.
  Value t = scan1("2000-02-01/10:30+1:00");
  EXPECT_EQ(t.date.secs, 37800);
  EXPECT_EQ(t.extra, 60);
  EXPECT_EQ(t.flags & kDateHasTime, kDateHasTime);

  // A trailing Z means zone 0. 10:30:15 gives 37815 seconds.
  Value z = scan1("2000-02-01T10:30:15Z");
  EXPECT_EQ(z.date.secs, 37815);
  EXPECT_EQ(z.extra, 0);

  // The fraction .25 goes into pos as 250000000 ns. The zone -5:30 is stored as -330 minutes.
  Value n = scan1("1-Jan-2000/10:00:00.25-5:30");
  EXPECT_EQ(n.pos, 250000000);
  EXPECT_EQ(n.extra, -330);

  // Month and day are not validated: they roll over.
  EXPECT_EQ(scan1("2000-13-01").date.day, day(2001, 1, 1));
  // Day 0 of March is the last day of February, which is the 29th in the leap year 2000.
  EXPECT_EQ(scan1("2000-03-00").date.day, day(2000, 2, 29));
  // A huge zone is clamped to the 16-bit field rather than wrapped.
  EXPECT_EQ(scan1("2000-01-01/1:00+9999").extra, 32767);
}

TEST(Scan, NotADate) {
  // An unknown month name: the number, then a word.
  std::vector<Value> v = load_all("1-Foo-2000");
  // "1" scans as an integer and the rest as the single word "-Foo-2000".
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(v[0].type, T_INTEGER);
  EXPECT_EQ(v[1].type, T_WORD);
  EXPECT_EQ(spelling(v[1]), "-Foo-2000");
  // The month-day separator of a numeric date must be '-'.
  v = load_all("2000-02/01");
  // Only the leading integer is pinned down. The rest may split into more than one value.
  ASSERT_GE(v.size(), 2u);
  EXPECT_EQ(v[0].type, T_INTEGER);
  EXPECT_EQ(v[0].i, 2000);
}

TEST(Scan, NumberEndsWhereItsSyntaxEnds) {
  // An integer ends at the first letter, which starts a separate word.
  std::vector<Value> v = load_all("1st");
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(v[0].type, T_INTEGER);
  EXPECT_EQ(v[0].i, 1);
  EXPECT_EQ(v[1].type, T_WORD);
  EXPECT_EQ(spelling(v[1]), "st");

  v = load_all("1.5x2");
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(v[0].type, T_DECIMAL);
  EXPECT_EQ(spelling(v[1]), "x2");

  // "-4" starts a new number token, so the text gives the integers 3 and -4.
  v = load_all("3-4");  // neither a date nor a subtraction
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(v[0].i, 3);
  EXPECT_EQ(v[1].i, -4);
}

// Covers the caret escapes. ^" gives a quote, ^^ a caret, ^- a tab, ^/ a newline, ^~ DEL, ^@ NUL,
// and ^letter a control code, such as ^q for 0x11. ^(hex) accepts up to 14 digits: the 14-digit
// form gives 'A', while 15 digits keep "(…)" literally. Named escapes are case-insensitive. An
// unknown name keeps its parentheses but drops the caret. Unterminated strings run to the end of
// the text, and a final lone caret is dropped.
TEST(Scan, Strings) {
  struct Case {
    const char* text;
    std::string bytes;
  } cases[] = {
      {"\"a^\"b\"", "a\"b"},
      {"\"^^\"", "^"},
      {"\"^{^}\"", "{}"},
      {"\"^-^/^~\"", std::string("\t\n\x7f")},
      {"\"^@^A^Z^[^_\"", std::string("\0\x01\x1a\x1b\x1f", 5)},
      {"\"^a^z\"", "\x01\x1a"},
      {"\"^(41)^(7e)\"", "A~"},
      {"\"^(00000000000041)\"", "A"},
      {"\"^(000000000000041)\"", "(000000000000041)"},
      {"\"^(line)^(TAB)^(space)^(null)\"", std::string("\n\t \0", 4)},
      {"\"^(back)^(page)^(esc)^(del)^(cr)\"", "\x08\x0c\x1b\x7f\r"},
      {"\"^(zz)\"", "(zz)"},
      {"\"^(\"", "("},
      {"\"^q\"", "\x11"},
      {"\"^!^1\"", "!1"},
      {"\"line1\nline2\"", "line1\nline2"},
      {"\"unterminated", "unterminated"},
      {"{a{b}c}", "a{b}c"},
      {"{a^}b}", "a}b"},
      {"{a^{b}", "a{b"},
      {"{a \"q\" b}", "a \"q\" b"},
      {"{open", "open"},
      {"\"ends with caret^", "ends with caret"},
  };
  // Each case must be a string whose payload bytes match exactly, embedded NULs included.
  for (const Case& c : cases) {
    Value v = scan1(c.text);
    ASSERT_EQ(v.type, T_STRING) << c.text;
    EXPECT_EQ(bytes_of(v), c.bytes) << c.text;
  }
}

// A char payload is in c. An empty char literal is 0, and ^(1E) is hexadecimal 30.
TEST(Scan, CharsAndBinaries) {
  EXPECT_EQ(scan1("#\"\"").c, 0);
  EXPECT_EQ(scan1("#\"x\"").c, 'x');
  EXPECT_EQ(scan1("#\"^/\"").c, '\n');
  EXPECT_EQ(scan1("#\"^(1E)\"").c, 30);
  EXPECT_EQ(scan1("#\"^^\"").c, '^');
  EXPECT_EQ(scan1("#\"y").c, 'y') << "the closing quote is optional";

  // The default base is 16. Whitespace and non-hex letters such as G and H are skipped, and a lone
  // digit as in #{F} gives one byte. An unterminated binary ends with the text. Base 64 skips
  // whitespace and honours padding. Base 2 drops an incomplete final group, so "0000 0101 1" gives
  // only 0x05.
  struct Case {
    const char* text;
    std::string bytes;
  } cases[] = {
      {"#{1 2 AB}", "\x01\x02\xab"},
      {"#{}", ""},
      {"#{0aFf}", "\x0a\xff"},
      {"#{F}", "\x0f"},
      {"#{G1H2}", "\x01\x02"},
      {"#{12", "\x12"},
      {"64#{AQID}", "\x01\x02\x03"},
      {"64#{YW Jj\n}", "abc"},
      {"64#{YWI=}", "ab"},
      {"64#{", ""},
      {"2#{00000101}", "\x05"},
      {"2#{0000 0101 1}", "\x05"},
  };
  for (const Case& c : cases) {
    Value v = scan1(c.text);
    ASSERT_EQ(v.type, T_BINARY) << c.text;
    EXPECT_EQ(bytes_of(v), c.bytes) << c.text;
  }
}

// Path segments are the cells of the path's series, each scanned as its own value.
TEST(Scan, Paths) {
  Value p = scan1("a/b/3");
  ASSERT_EQ(p.type, T_PATH);
  ASSERT_EQ(p.ser->len, 3);
  EXPECT_EQ(p.ser->cells[0].type, T_WORD);
  EXPECT_EQ(p.ser->cells[1].type, T_WORD);
  EXPECT_EQ(p.ser->cells[2].type, T_INTEGER);
  EXPECT_EQ(p.ser->cells[2].i, 3);

  Value g = scan1(":a/b");
  EXPECT_EQ(g.type, T_GET_PATH);
  EXPECT_EQ(g.ser->len, 2);
  EXPECT_EQ(g.ser->cells[0].type, T_WORD);

  // The trailing colon belongs to the path itself, so its last segment is the plain word "b".
  Value s = scan1("a/b:");
  EXPECT_EQ(s.type, T_SET_PATH);
  EXPECT_EQ(s.ser->len, 2);
  EXPECT_EQ(spelling(s.ser->cells[1]), "b");

  // The empty segment between the double slash is dropped, leaving two segments.
  EXPECT_EQ(scan1("a//b").ser->len, 2);

  // A segment consisting only of a quote is the plain word "'", not a lit-word.
  Value m = scan1("obj/:key/'lit/'");
  ASSERT_EQ(m.ser->len, 4);
  EXPECT_EQ(m.ser->cells[1].type, T_GET_WORD);
  EXPECT_EQ(m.ser->cells[2].type, T_LIT_WORD);
  EXPECT_EQ(m.ser->cells[3].type, T_WORD);
  EXPECT_EQ(spelling(m.ser->cells[3]), "'");

  // Refinements keep everything after the first slash.
  Value r = scan1("/a/b");
  EXPECT_EQ(r.type, T_REFINEMENT);
  // The spelling of a refinement is everything after the leading slash, inner slashes included.
  EXPECT_EQ(spelling(r), "a/b");
  // A url wins over a path when the token starts with a letter.
  EXPECT_EQ(scan1("http://a/b").type, T_URL);
}

// Identical spellings intern to the same symbol. Spellings differing only in case get distinct
// symbols that same_word still treats as equal. Scanned words are not bound to any context.
TEST(Scan, WordsAreInternedAndUnbound) {
  Value a = scan1("Hello"), b = scan1("Hello"), c = scan1("hello");
  EXPECT_EQ(a.word.sym, b.word.sym);
  EXPECT_NE(a.word.sym, c.word.sym);
  EXPECT_TRUE(same_word(a.word.sym, c.word.sym));
  EXPECT_EQ(a.word.bind, nullptr);
}

// A semicolon comments out the rest of the line, so the "]" inside it has no effect. Strings,
// blocks and parens split tokens without any spaces between them.
TEST(Scan, DelimitersWhitespaceAndComments) {
  std::vector<Value> v = load_all("a;comment ] here\n\tb\r\"s\"[c]{d}(e)");
  ASSERT_EQ(v.size(), 6u);
  EXPECT_EQ(spelling(v[0]), "a");
  EXPECT_EQ(spelling(v[1]), "b");
  EXPECT_EQ(v[2].type, T_STRING);
  EXPECT_EQ(v[3].type, T_BLOCK);
  EXPECT_EQ(v[4].type, T_STRING);
  EXPECT_EQ(v[5].type, T_PAREN);

  // Control characters other than tab, CR and LF are not whitespace.
  v = load_all("a\x01" "b");
  ASSERT_EQ(v.size(), 1u);
  EXPECT_EQ(spelling(v[0]), "a\x01" "b");

  // Every long token is kept whole.
  std::string long_word(2000, 'w');
  EXPECT_EQ(spelling(scan1(long_word)), long_word);
  std::string long_file = "%" + std::string(1000, 'f');
  EXPECT_EQ(bytes_of(scan1(long_file)).size(), 1000u);
  std::string long_url = "http://x/" + std::string(700, 'u');
  EXPECT_EQ(scan1(long_url).type, T_URL);
}

// The tag payload is the text between the angle brackets, without the brackets.
TEST(Scan, TagNeedsACloserLaterInTheText) {
  std::vector<Value> v = load_all("a <b c> d");
  ASSERT_EQ(v.size(), 3u);
  EXPECT_EQ(v[1].type, T_TAG);
  EXPECT_EQ(bytes_of(v[1]), "b c");
  // The tag runs to the first '>' anywhere later, across lines.
  v = load_all("x <y\nz> w");
  ASSERT_EQ(v.size(), 3u);
  EXPECT_EQ(bytes_of(v[1]), "y\nz");
  // No '>' later: '<' starts a word.
  v = load_all("1 <x 2");
  ASSERT_EQ(v.size(), 3u);
  EXPECT_EQ(v[1].type, T_WORD);
  EXPECT_EQ(spelling(v[1]), "<x");
}

// At top level an unmatched closer stops the load, and everything after it is discarded.
TEST(Scan, ClosersEndSequences) {
  // A stray closer ends a load.
  std::vector<Value> v = load_all("1 ] 2");
  ASSERT_EQ(v.size(), 1u);
  EXPECT_EQ(v[0].i, 1);
  v = load_all("1 ) 2");
  ASSERT_EQ(v.size(), 1u);
  // A closer of the other kind ends a block early and is consumed.
  v = load_all("[1 ) 2] 3");
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(v[0].ser->len, 1);
  EXPECT_EQ(v[1].i, 2);
  // A stray brace is none.
  v = load_all("} 1");
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(v[0].type, T_NONE);
}

// scan_value returns false at an end marker or at the end of the text, setting the value to unset.
// The marker is consumed, so the next call resumes after it.
TEST(Scan, ScanValueReportsTheEndMarker) {
  const char* text = "  1 ; c\n ) 2";
  // ScanState is built from begin and end pointers into the text, and p advances as values are
  // scanned.
  ScanState s{text, text + strlen(text)};
  Value v;
  ASSERT_TRUE(scan_value(s, &v));
  EXPECT_EQ(v.i, 1);
  EXPECT_FALSE(scan_value(s, &v));
  EXPECT_EQ(v.type, T_UNSET);
  ASSERT_TRUE(scan_value(s, &v)) << "the ')' was consumed";
  EXPECT_EQ(v.i, 2);
  EXPECT_FALSE(scan_value(s, &v));
  EXPECT_EQ(s.p, s.end);
}

// ---- load ------------------------------------------------------------------

TEST(Load, ResultsAndLoadedFlag) {
  // Top-level values are wrapped in a block whose series has loaded set. Nested blocks leave it at
  // 0.
  Value b = load_text("1 2");
  EXPECT_EQ(b.type, T_BLOCK);
  EXPECT_EQ(b.ser->len, 2);
  EXPECT_EQ(b.ser->loaded, 1);
  EXPECT_EQ(b.ser->cells[0].type, T_INTEGER);
  // Empty text still yields a block, with zero cells.
  EXPECT_EQ(load_text("").ser->len, 0);
  Value inner = load_text("[1]");
  EXPECT_EQ(inner.ser->len, 1);
  EXPECT_EQ(inner.ser->cells[0].ser->loaded, 0) << "only the outermost block is flagged";
  // NUL bytes are ordinary characters of the text.
  Value nul = load_text(std::string_view("\"a\0b\"", 5));
  EXPECT_EQ(bytes_of(nul.ser->cells[0]), std::string("a\0b", 3));
}

// A leading KELVO or kelvo word followed by a block is a header. It is removed from the result and
// the block goes to the header out-parameter. If no block follows the word, or the word is not
// first, nothing is removed and the header is none.
TEST(Load, Header) {
  Value header;
  Value b = load_text("KELVO [title: \"Demo\"] print 1", &header);
  EXPECT_EQ(b.ser->len, 2);
  EXPECT_EQ(spelling(b.ser->cells[0]), "print");
  ASSERT_EQ(header.type, T_BLOCK);
  EXPECT_EQ(header.ser->len, 2);

  b = load_text("kelvo [] 1");
  EXPECT_EQ(b.ser->len, 1) << "dropped even when nobody asks for the header";

  b = load_text("kelvo 1 2", &header);
  EXPECT_EQ(b.ser->len, 3);
  EXPECT_EQ(header.type, T_NONE);

  b = load_text("x kelvo []", &header);
  EXPECT_EQ(b.ser->len, 3);
  EXPECT_EQ(header.type, T_NONE);
}

TEST(Load, Files) {
  // mkstemp rewrites the XXXXXX in place, so the name must be a writable array.
  char path[] = "/tmp/kelvo-scan-test-XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  const char text[] = "KELVO [title: \"t\"]\nx: 1 + 2";
  // Subtracting 1 leaves the terminating NUL out of the file.
  ASSERT_EQ(write(fd, text, sizeof text - 1), (ssize_t)(sizeof text - 1));
  close(fd);

  std::string bytes;
  ASSERT_TRUE(read_whole_file(path, bytes));
  EXPECT_EQ(bytes, text);
  Value header;
  Value b = load_file(path, &header);
  // With the header removed, "x: 1 + 2" remains as four values.
  EXPECT_EQ(b.ser->len, 4);
  EXPECT_EQ(header.type, T_BLOCK);
  // After unlink the same path names a missing file for the failure checks below.
  unlink(path);

  EXPECT_FALSE(read_whole_file(path, bytes));
  EXPECT_FALSE(read_whole_file("/tmp", bytes)) << "a directory is not a file";
  // A missing file must raise KelvoError with id "cannot-open" and the path as arg1. Falling
  // through to ADD_FAILURE means no error was raised.
  try {
    load_file(path);
    ADD_FAILURE() << "load_file of a missing file must raise";
  } catch (const KelvoError& e) {
    EXPECT_EQ(e.id, "cannot-open");
    EXPECT_EQ(e.arg1, path);
  }
}

TEST(Load, ResolveScriptPath) {
  // Without a system object the base is "./".
  if (!g_root || !context_get(g_root, intern_symbol("system"))) {
    EXPECT_EQ(resolve_script_path("lib.k"), "./lib.k");
    EXPECT_EQ(resolve_script_path(""), "./");
    EXPECT_EQ(resolve_script_path("."), "./");
    EXPECT_EQ(resolve_script_path("./"), "./");
  }
  EXPECT_EQ(resolve_script_path("/t/data.k"), "/t/data.k") << "absolute names are used as they are";
  EXPECT_EQ(resolve_script_path("/home/me/x.k"), "/home/me/x.k");
  // 5000 slashes resolve to a result capped at 4095 characters.
  EXPECT_EQ(resolve_script_path(std::string(5000, '/')).size(), 4095u);
}

TEST(Load, ResolveAgainstScriptPath) {
  // A minimal system object with script/path, as boot would make it.
  if (!g_root) g_root = new_context(nullptr);
  int32_t system_sym = intern_symbol("system");
  Value* sys = context_get(g_root, system_sym);
  if (!sys) {
    Value obj;
    set_object(&obj, new_context(g_root));
    context_set(g_root, system_sym, &obj);
    sys = context_get(g_root, system_sym);
  }
  Value* script = context_get(sys->ctx, intern_symbol("script"));
  if (!script) {
    Value obj;
    set_object(&obj, new_context(g_root));
    context_set(sys->ctx, intern_symbol("script"), &obj);
    script = context_get(sys->ctx, intern_symbol("script"));
  }
  int32_t path_sym = intern_symbol("path");
  Value* old = context_get(script->ctx, path_sym);
  Value saved;
  // Keeps the previous script path, or none if there was none, so it can be restored at the end.
  if (old) saved = *old;
  else set_none(&saved);

  // The base applies only when script/path is a file value. "", "./" and relative names are
  // appended to it.
  Value app = make_string("/app/", T_FILE);
  context_set(script->ctx, path_sym, &app);
  EXPECT_EQ(resolve_script_path("lib.k"), "/app/lib.k");
  EXPECT_EQ(resolve_script_path("./"), "/app/");
  EXPECT_EQ(resolve_script_path(""), "/app/");
  EXPECT_EQ(resolve_script_path("/etc/x"), "/etc/x");
  EXPECT_EQ(resolve_script_path("sub/x.k"), "/app/sub/x.k");

  // A plain string in script/path is ignored, so resolution falls back to "./".
  Value str = make_string("/elsewhere/");  // only a file! counts
  context_set(script->ctx, path_sym, &str);
  EXPECT_EQ(resolve_script_path("lib.k"), "./lib.k");

  // Restores the previous path so later tests see the state they started with.
  context_set(script->ctx, path_sym, &saved);
}

// ---- robustness --------------------------------------------------------------

TEST(Scan, DeepNestingRaisesInsteadOfCrashing) {
  // The address of a local marks the stack base, with a 1 MiB budget. 200000 openers exceed it, so
  // load_text must raise KelvoError. set_stack_limit(nullptr, 0) at the end lifts the limit for
  // other tests.
  char base;
  set_stack_limit(&base, 1024 * 1024);
  // Brackets, parens and an alternating mix each go through the depth check.
  for (const char* opener : {"[", "(", "[("}) {
    std::string text;
    for (int k = 0; k < 200000; k++) text += opener;
    bool raised = false;
    try {
      load_text(text);
    } catch (const KelvoError&) {
      raised = true;
    }
    EXPECT_TRUE(raised) << opener;
  }
  // Moderate nesting is fine.
  std::string ok(500, '[');
  // 500 levels fit in the budget and load as one outer block.
  EXPECT_EQ(load_text(ok).ser->len, 1);
  set_stack_limit(nullptr, 0);
}

TEST(Scan, PathologicalTextStaysLinear) {
  // Many '<' without any '>' and many "^(" must not rescan the text.
  std::string lt;
  for (int k = 0; k < 200000; k++) lt += "<a ";
  // With no '>' anywhere in the text, each "<a" is a word, giving 200000 values.
  EXPECT_EQ(load_text(lt).ser->len, 200000);
  std::string caret = "\"";
  for (int k = 0; k < 200000; k++) caret += "^(";
  // Each unclosed "^(" yields a literal "(", and the unterminated string ends at the end of the
  // text with 200000 bytes.
  EXPECT_EQ(bytes_of(load_text(caret).ser->cells[0]).size(), 200000u);
}

}  // namespace
