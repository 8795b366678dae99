// The packed form of loaded blocks: every kind of value load makes comes
// back from packing cell for cell, and what it cannot carry is refused.
#include <gtest/gtest.h>

#include <string>

#include "core/context.h"
#include "core/series.h"
#include "core/symbols.h"
#include "loader/load.h"
#include "loader/mold.h"
#include "loader/packed_form.h"

namespace {

Value round_trip(const Value& loaded, LoadedPacker& packer) {
  std::string packed;
  EXPECT_TRUE(packer.pack(&loaded, packed));
  std::string syms = packer.symbols();
  // Interned afresh, as a start does: the indexes, not the ids, are packed.
  std::vector<int32_t> ids = unpack_symbols((const uint8_t*)syms.data());
  return unpack_loaded((const uint8_t*)packed.data(), ids.data());
}

TEST(PackedForm, EveryLoadedKindComesBackCellForCell) {
  const char* texts[] = {
      "",
      "word Word set: :get 'lit /ref a/b/c a/b: :a/b 'a/b a/(1 + 2)/c",
      "\"text\" {braced\nover lines} \"caf\xc3\xa9\" #{DEADBEEF} 64#{3q2+7w==} %file.txt %\"with space\" "
      "http://example.com/a?b=1 me@example.com #issue <tag attr=\"1\">",
      "1 -2 9223372036854775807 1.5 -0.0 1e300 $3.50 -$1 10% #\"a\" #\"^/\" 1.2.3 255.255.255.0 10x-20",
      "12:30 -0:00:01.5 1-Jan-2000 14-Dec-2026/4:05:06+1:00 none true #[none] #[true]",
      "[nested [deeper [deepest]] (paren [in paren])]\n[a\nb\n\nc] ()",
      "kelvo [title: \"header\"] print 1",
  };
  LoadedPacker packer;
  for (const char* text : texts) {
    Value loaded = load_text(text);
    Value back = round_trip(loaded, packer);
    EXPECT_TRUE(same_loaded(&loaded, &back)) << text;
    EXPECT_EQ(mold_value(&loaded), mold_value(&back)) << text;
    EXPECT_NE(loaded.ser, back.ser);
  }
}

TEST(PackedForm, RefusesWhatLoadDoesNotMake) {
  LoadedPacker packer;
  std::string out;
  Value blk = load_text("a [b]");
  // A series held twice would come back as two.
  Value inner = blk.ser->cells[1];
  series_append_cell(blk.ser, &inner);
  EXPECT_FALSE(packer.pack(&blk, out));
  // An object is made by running code, not by loading.
  Value obj = make_block();
  Value o;
  set_object(&o, new_context(nullptr));
  series_append_cell(obj.ser, &o);
  out.clear();
  EXPECT_FALSE(packer.pack(&obj, out));
}

TEST(PackedForm, DifferencesAreSeen) {
  Value a = load_text("a [b \"c\"]");
  Value b = load_text("a [b \"d\"]");
  Value c = load_text("a [B \"c\"]");
  EXPECT_FALSE(same_loaded(&a, &b));
  EXPECT_FALSE(same_loaded(&a, &c));
  EXPECT_TRUE(same_loaded(&a, &a));
}

}  // namespace
