// The native table: every family of natives, in a fixed order, as one list
// of rows. The first row of a name is the one that name runs.
//
// Adding a family: write one file (in natives/, or beside its subsystem in
// ports/, image/ or rude/) whose handlers end with
//     const NativeRow rows[] = {{"name", "spec", handler}, ...};
//     NATIVE_FAMILY(name_natives_family, rows);
// and add one X(name_natives_family) line below. The families are real
// references: a family whose file is not built fails to link. A row's spec
// text gives the argument layout unless the boot spec block defines the
// native; when it does, the two must agree (the unit tests compare them).
#include <unordered_map>
#include <vector>
#include "natives/native.h"

#define FAMILIES(X)               \
  X(control_natives_family)       \
  X(block_natives_family)         \
  X(make_natives_family)          \
  X(error_natives_family)         \
  X(function_natives_family)      \
  X(object_natives_family)        \
  X(print_natives_family)         \
  X(load_natives_family)          \
  X(type_natives_family)          \
  X(compat_natives_family)        \
  X(series_access_natives_family) \
  X(series_modify_natives_family) \
  X(search_natives_family)        \
  X(arith_natives_family)         \
  X(convert_natives_family)       \
  X(parse_natives_family)         \
  X(encoding_natives_family)      \
  X(date_natives_family)          \
  X(string_natives_family)        \
  X(port_natives_family)          \
  X(file_natives_family)          \
  X(image_natives_family)         \
  X(draw_natives_family)          \
  X(ffi_natives_family)           \
  X(process_natives_family)       \
  X(window_natives_family)        \
  X(requester_natives_family)     \
  X(window_test_natives_family)

#define DECLARE(name) extern const NativeFamily name;
FAMILIES(DECLARE)
#undef DECLARE

namespace {

// Rows are referenced where their families define them, never copied, so
// a handler may tell rows apart by address.
const std::vector<const NativeRow*>& table() {
  static const std::vector<const NativeRow*>* rows = [] {
    auto* v = new std::vector<const NativeRow*>();
    for (const NativeFamily* f : {
#define ENTRY(name) &name,
             FAMILIES(ENTRY)
#undef ENTRY
         })
      for (int i = 0; i < f->count; i++) v->push_back(&f->rows[i]);
    return v;
  }();
  return *rows;
}

}  // namespace

const NativeRow& native_row(int index) { return *table()[index]; }
int native_count() { return (int)table().size(); }

int find_native_index(std::string_view name) {
  // First row of each name; built once, since the table never changes.
  static const std::unordered_map<std::string_view, int>* index = [] {
    auto* m = new std::unordered_map<std::string_view, int>();
    for (int i = 0; i < (int)table().size(); i++) m->emplace(table()[i]->name, i);
    return m;
  }();
  auto it = index->find(name);
  return it == index->end() ? -1 : it->second;
}

const NativeRow* find_native(std::string_view name) {
  int i = find_native_index(name);
  return i < 0 ? nullptr : table()[i];
}
