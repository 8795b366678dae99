// library! values: load/library opens a shared library, free closes it.
// A freed library's record stays, marked empty, so every copy of the value
// and every routine made from it sees that it is gone.
#include <string>
#include "core/collector.h"
#include "core/error.h"
#include "core/memory.h"
#include "core/series.h"
#include "natives/native.h"
#include "platform/shared_library.h"
#include "ports/ffi.h"

void load_library_value(const Value* name, Value* out) {
  std::string text(value_bytes(name));
  void* handle = open_shared_library(text);
  if (!handle) raise_error("cannot-open", text.c_str());
  collector_scan_every_library();
  LibraryRec* lib = (LibraryRec*)gc_alloc(sizeof(LibraryRec));
  lib->handle = handle;
  lib->name = gc_strdup(text.c_str());
  lib->flags = 0;
  set_none(out);
  out->type = T_LIBRARY;
  out->ptr = lib;
}

namespace {

Value* n_free(Value* r, Value* a, int) {
  if (a[0].type == T_LIBRARY) {
    LibraryRec* lib = (LibraryRec*)a[0].ptr;
    close_shared_library(lib->handle);
    lib->handle = nullptr;
  }
  return ret_none(r);
}

const NativeRow rows[] = {
    {"free", "value", n_free},
};

}  // namespace

NATIVE_FAMILY(ffi_natives_family, rows);
