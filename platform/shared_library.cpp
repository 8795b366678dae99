// Shared libraries through dlopen. Every symbol is bound when the library
// is opened (RTLD_NOW), so a library with unresolved references fails to
// load instead of ending the process at its first call.
#include "platform/shared_library.h"
#include <dlfcn.h>

namespace {
void* try_open(const std::string& name) { return dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL); }
}

void* open_shared_library(const std::string& name) {
  // An empty name would open the program itself.
  if (name.empty()) return nullptr;
  if (void* h = try_open(name)) return h;
  // The file part decides, so a folder with a dot in its name does not
  // stop the suffix rule; "lib" goes before the file part.
  size_t slash = name.rfind('/');
  size_t file = slash == std::string::npos ? 0 : slash + 1;
  if (name.find('.', file) != std::string::npos || file == name.size()) return nullptr;
  if (void* h = try_open(name.substr(0, file) + "lib" + name.substr(file) + ".so")) return h;
  return try_open(name + ".so");
}

void* shared_library_symbol(void* handle, const char* name) {
  dlerror();
  return dlsym(handle, name);
}

void close_shared_library(void* handle) {
  if (handle) dlclose(handle);
}
