// The display window system is built as a module of its own and opened the
// first time a window is wanted: the toolkit and the X libraries under it
// then cost a script that opens no window nothing at start-up. The module
// is looked for beside the program (a build folder), then in the library
// folder under the program's prefix (an install moved with its prefix),
// then where the build meant to install it.
#include <string>
#include "platform/process.h"
#include "platform/shared_library.h"
#include "platform/window_system.h"

namespace {

std::string program_folder() {
  std::string p = own_executable_path();
  size_t slash = p.rfind('/');
  return slash == std::string::npos ? "" : p.substr(0, slash);
}

const WindowSystem* open_display_module() {
  const char* kModule = "/kelvo-fltk.so";
  std::string beside = program_folder();
  void* lib = nullptr;
  if (!beside.empty()) {
    lib = open_shared_library(beside + kModule);
    if (!lib) lib = open_shared_library(beside + "/../" KELVO_MODULE_SUBDIR + kModule);
  }
  if (!lib) lib = open_shared_library(std::string(KELVO_MODULE_DIR) + kModule);
  if (!lib) return nullptr;
  auto get = reinterpret_cast<const WindowSystem* (*)()>(shared_library_symbol(lib, "kelvo_display_windows"));
  return get ? get() : nullptr;
}

}  // namespace

const WindowSystem* display_backend() {
  static const WindowSystem* backend = open_display_module();
  return backend;
}
