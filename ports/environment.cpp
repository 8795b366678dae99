// Environment variables: get-env, set-env, and list-env, which answers with
// the real environment as a flat block of name and value strings.
#include <cstdlib>
#include <cstring>
#include "core/series.h"
#include "natives/native.h"
#include "ports/file_natives.h"

extern char** environ;

Value* n_get_env(Value* r, Value* a, int) {
  std::string name = arg_text(&a[0]);
  const char* value = std::getenv(name.c_str());
  return value ? ret_string(r, value) : ret_none(r);
}

// Names the system cannot hold (empty, or containing "=") are ignored.
Value* n_set_env(Value* r, Value* a, int) {
  std::string name = arg_text(&a[0]);
  std::string value = arg_text(&a[1]);
  if (!name.empty() && name.find('=') == std::string::npos && name.find('\0') == std::string::npos)
    setenv(name.c_str(), value.c_str(), 1);
  return ret_none(r);
}

Value* n_list_env(Value* r, Value*, int) {
  *r = make_block(64);
  for (char** e = environ; e && *e; e++) {
    const char* eq = std::strchr(*e, '=');
    if (!eq) continue;
    Value name = make_string(std::string_view(*e, (size_t)(eq - *e)));
    Value value = make_string(eq + 1);
    series_append_cell(r->ser, &name);
    series_append_cell(r->ser, &value);
  }
  return r;
}
