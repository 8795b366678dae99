// The load native: strings, files, binaries and URLs to values, trying
// images and sounds before text. Decoders and fetchers of other layers are
// reached through hooks that those layers provide.
#include <string>
#include "core/hooks.h"
#include "core/series.h"
#include "core/symbols.h"
#include "eval/func.h"
#include "loader/load.h"
#include "natives/native.h"
#include "platform/files.h"

namespace {

// One-value blocks are unwrapped.
Value* unwrap(Value* r, const Value* blk) {
  if (blk->type == T_BLOCK && value_len(blk) == 1) return ret_value(r, &blk->ser->cells[blk->pos]);
  return ret_value(r, blk);
}

bool is_wave(std::string_view bytes) {
  return bytes.size() >= 12 && bytes.size() <= (64u << 20) && bytes.compare(0, 4, "RIFF") == 0 &&
         bytes.compare(8, 4, "WAVE") == 0;
}

// Image, then sound, then text (with the lines of its values and a check
// of its brackets when it came from a file).
Value* load_bytes(Value* r, std::string_view bytes, const char* file = nullptr) {
  if (g_hooks.decode_image_value && g_hooks.decode_image_value((const uint8_t*)bytes.data(), bytes.size(), r)) return r;
  if (is_wave(bytes) && g_hooks.load_sound_value && g_hooks.load_sound_value((const uint8_t*)bytes.data(), bytes.size(), r)) return r;
  Value blk = load_text(bytes, nullptr, file);
  return unwrap(r, &blk);
}

Value* n_load(Value* r, Value* a, int count) {
  Value src = a[0];
  if (refinement(a, count, "library").on && (src.type == T_STRING || src.type == T_FILE)) {
    if (!g_hooks.load_library_value) raise_error("native-not-implemented", "load/library");
    g_hooks.load_library_value(&src, r);
    return r;
  }
  switch (src.type) {
    case T_STRING: {
      Value blk = load_text(value_bytes(&src));
      return unwrap(r, &blk);
    }
    case T_FILE: {
      std::string path = resolve_script_path(value_bytes(&src));
      if (is_directory(path)) {
        if (path.empty() || path.back() != '/' || !g_hooks.read_directory_value) raise_error("cannot-open", path.c_str());
        g_hooks.read_directory_value(path, r);
        return r;
      }
      std::string bytes;
      if (!read_whole_file(path, bytes)) raise_error("cannot-open", path.c_str());
      return load_bytes(r, bytes, path.c_str());
    }
    case T_BINARY:
      return load_bytes(r, value_bytes(&src));
    case T_URL: {
      std::string text;
      if (!g_hooks.fetch_url_text || !g_hooks.fetch_url_text(&src, text)) return ret_none(r);
      return load_bytes(r, text);
    }
    default:
      return ret_value(r, &src);
  }
}

const NativeRow rows[] = {
    {"load", "source /header /next /library /markup /all", n_load},
};

}  // namespace

NATIVE_FAMILY(load_natives_family, rows);
