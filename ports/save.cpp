// save: values to files in their molded form, strings as their bytes, and
// images as PNG when asked for or when the name says so.
#include <strings.h>
#include <string>
#include <vector>
#include "core/hooks.h"
#include "core/series.h"
#include "eval/func.h"
#include "loader/mold.h"
#include "natives/native.h"
#include "platform/file_write.h"
#include "ports/file_natives.h"

namespace {

bool png_name(std::string_view name) {
  return name.size() >= 4 && strncasecmp(name.data() + name.size() - 4, ".png", 4) == 0;
}

}  // namespace

// The name is a local path used as written: relative names are taken from
// the working directory, not from the script's.
Value* n_save(Value* r, Value* a, int count) {
  *r = a[0];
  if (a[0].type != T_FILE && a[0].type != T_STRING) return r;
  std::string path(value_bytes(&a[0]));
  const Value* v = &a[1];
  bool png = refinement(a, count, "png").on;

  std::string text;
  std::vector<std::string_view> pieces;
  if (v->type == T_IMAGE && (png || png_name(path))) {
    if (!g_hooks.encode_image_png) raise_error("native-not-implemented", "save/png");
    if (!g_hooks.encode_image_png(v, text)) return r;
    pieces.push_back(text);
  } else if (v->type == T_STRING) {
    pieces.push_back(value_bytes(v));
  } else if (v->type == T_BLOCK) {
    for (int32_t i = v->pos; i < v->ser->len; i++) {
      if (i > v->pos) text += ' ';
      mold_into(text, &v->ser->cells[i], false);
    }
    pieces.push_back(text);
  } else {
    mold_into(text, v, false);
    pieces.push_back(text);
  }
  // Nothing written (no room on the disk, no such folder, no right to) is
  // an error, never the file name as if it had been saved.
  if (!replace_file(path, pieces)) raise_error("cannot-write", path.c_str());
  return r;
}
