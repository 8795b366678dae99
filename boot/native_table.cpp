// The native table: the families of natives concatenated in one list, in a
// fixed order. A family whose file is not built yet is simply absent; the
// boot spec block still defines its words, and calling one of them reports
// native-not-implemented until its handler exists.
#include <string_view>
#include <unordered_map>
#include <vector>
#include "natives/native.h"

#define FAMILY(name) extern const NativeFamily name __attribute__((weak));
#define FAMILIES(X)              \
  X(control_natives_family)      \
  X(block_natives_family)        \
  X(make_natives_family)         \
  X(error_natives_family)        \
  X(function_natives_family)     \
  X(object_natives_family)       \
  X(print_natives_family)        \
  X(load_natives_family)         \
  X(type_natives_family)         \
  X(compat_natives_family)       \
  X(series_access_natives_family) \
  X(series_modify_natives_family) \
  X(search_natives_family)       \
  X(arith_natives_family)        \
  X(convert_natives_family)      \
  X(parse_natives_family)        \
  X(encoding_natives_family)     \
  X(date_natives_family)         \
  X(string_natives_family)       \
  X(port_natives_family)         \
  X(file_natives_family)         \
  X(image_natives_family)        \
  X(draw_natives_family)         \
  X(ffi_natives_family)          \
  X(pending_natives_family)
FAMILIES(FAMILY)
#undef FAMILY

namespace {
std::vector<NativeRow>& table() {
  static std::vector<NativeRow>* rows = [] {
    auto* v = new std::vector<NativeRow>();
    const NativeFamily* families[] = {
#define ENTRY(name) &name,
        FAMILIES(ENTRY)
#undef ENTRY
    };
    for (const NativeFamily* f : families)
      if (f) v->insert(v->end(), f->rows, f->rows + f->count);
    return v;
  }();
  return *rows;
}
}

const NativeRow& native_row(int index) { return table()[index]; }
int native_count() { return (int)table().size(); }

int find_native(const char* name) {
  // First row of each name; built once, since the table never changes.
  static std::unordered_map<std::string_view, int>* index = [] {
    auto* m = new std::unordered_map<std::string_view, int>();
    auto& t = table();
    for (size_t i = 0; i < t.size(); i++) m->emplace(t[i].name, (int)i);
    return m;
  }();
  auto it = index->find(name);
  return it == index->end() ? -1 : it->second;
}
