// Shared libraries for the foreign-function layer: opening one by the
// language's name rule, finding an export, and closing it.
#pragma once
#include <string>

// Opens the library as named; a name whose file part has no dot is also
// tried as "lib<file>.so" and "<file>.so" in the same folder. A name without a slash is searched in the
// system's library paths, never in the current directory. Null on failure.
void* open_shared_library(const std::string& name);
// The address of an exported symbol, or null.
void* shared_library_symbol(void* handle, const char* name);
void close_shared_library(void* handle);

// Sets *out to the export called name in lib, as the function pointer type
// it is declared with; false (and null) when lib is null or has no such
// export. Libraries opened at first use fill their tables of functions
// with it.
template <typename T>
bool find_export(void* lib, const char* name, T* out) {
  *out = lib ? reinterpret_cast<T>(shared_library_symbol(lib, name)) : nullptr;
  return *out != nullptr;
}
