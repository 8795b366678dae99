// The cache of rendered draw blocks: an exact fingerprint of the block's
// values and the size, to the pixels. It is emptied when it grows past its
// bounds; a full cache costs one more rendering of each block.
#include "rude/draw_cache.h"
#include <string>
#include <unordered_map>
#include "core/series.h"
#include "eval/eval.h"
#include "rude/draw_dialect.h"
#include "rude/draw_state.h"

namespace {

constexpr size_t kMaxEntries = 4096;
constexpr int64_t kMaxPixels = 1 << 24;
constexpr int kMaxDepth = 8;

std::unordered_map<std::string, const ImageBuf*> g_cache;
int64_t g_pixels = 0;

// Appends the values of a block to key; false when a value's meaning lies
// outside the block (a word naming an image or an object, an image, an
// object), which makes the block one to render every time.
bool fingerprint(const Value* block, std::string& key, int depth) {
  if (depth > kMaxDepth) return false;
  const Value* v = value_cells(block);
  for (int32_t i = 0, n = value_len(block); i < n; i++) {
    const Value& c = v[i];
    key += (char)c.type;
    switch (c.type) {
      case T_WORD: case T_GET_WORD: case T_LIT_WORD: case T_SET_WORD: {
        const Value* got = lookup_word(&c);
        if (got && (got->type == T_IMAGE || got->type == T_OBJECT)) return false;
        key.append((const char*)&c.word.sym, sizeof c.word.sym);
        break;
      }
      case T_BLOCK: case T_PAREN:
        if (!c.ser || !fingerprint(&c, key, depth + 1)) return false;
        key += ']';
        break;
      case T_STRING: case T_FILE: case T_URL: case T_EMAIL: case T_ISSUE: case T_TAG: {
        std::string_view s = c.ser ? value_bytes(&c) : std::string_view();
        size_t len = s.size();
        key.append((const char*)&len, sizeof len);
        key.append(s.data(), s.size());
        break;
      }
      case T_NONE: case T_UNSET: case T_LOGIC: case T_INTEGER: case T_DECIMAL: case T_CHAR: case T_TUPLE:
      case T_PAIR: case T_TIME: case T_MONEY: case T_DATATYPE:
        key.append((const char*)&c.flags, sizeof c.flags + sizeof c.extra + sizeof c.pos);
        key.append((const char*)c.bytes, sizeof c.bytes);
        break;
      default:
        return false;
    }
  }
  return true;
}

ImageBuf* render(const Value* block, int w, int h) {
  ImageBuf* img = image_alloc(w, h);
  if (!img) return nullptr;
  image_fill(img, 0, 0, 0, 255);
  reset_draw_state();
  run_draw_commands(img, block);
  return img;
}

}  // namespace

const ImageBuf* rendered_draw_block(const Value* block, int w, int h) {
  std::string key((const char*)&w, sizeof w);
  key.append((const char*)&h, sizeof h);
  if (!fingerprint(block, key, 0)) return render(block, w, h);
  auto it = g_cache.find(key);
  if (it != g_cache.end()) return it->second;
  ImageBuf* img = render(block, w, h);
  if (!img) return nullptr;
  if (g_cache.size() >= kMaxEntries || g_pixels + (int64_t)w * h > kMaxPixels) {
    g_cache.clear();
    g_pixels = 0;
  }
  g_cache.emplace(std::move(key), img);
  g_pixels += (int64_t)w * h;
  return img;
}
