// Walking an effect block for pixel effects. Words this walk does not know
// (placement and painting words of the face renderer, stray values) are
// passed over one value at a time.
#include "rude/effect_block.h"
#include <strings.h>
#include "core/image.h"
#include "core/series.h"
#include "core/symbols.h"
#include "rude/effects.h"

// Only values of word type can match, and the spelling is compared without regard to case, so
// `Flip` matches "flip"; any other value type gives false.
bool word_is(const Value* v, const char* name) {
  return v->type == T_WORD && strcasecmp(symbol_text(v->word.sym), name) == 0;
}

namespace {

enum Fx { FX_NONE, FX_FLIP, FX_ROTATE, FX_INVERT, FX_GRAYSCALE, FX_KEY, FX_COLORIZE, FX_BLUR, FX_SHARPEN, FX_LUMA, FX_MULTIPLY };

Fx effect_word(const Value* v) {
  // Table position k maps to enum value k + 1 (FX_NONE is 0), so this order must follow the enum:
  // "key" at index 4 gives 5, FX_KEY.
  static const char* const names[] = {"flip", "rotate", "invert", "grayscale", "key", "colorize", "blur", "sharpen", "luma", "multiply"};
  if (v->type != T_WORD) return FX_NONE;
  for (int k = 0; k < 10; k++)
    if (word_is(v, names[k])) return (Fx)(k + 1);
  return FX_NONE;
}

bool is_number(const Value* v) { return v->type == T_INTEGER || v->type == T_DECIMAL; }

// Decimals are truncated toward zero (2.9 gives 2, -2.9 gives -2), NaN gives 0 and values beyond
// ±9e18 saturate so the cast stays defined; non-numbers give 0.
int64_t whole(const Value* v) {
  if (v->type == T_INTEGER) return v->i;
  if (v->type == T_DECIMAL) {
    double d = v->d;
    if (!(d == d)) return 0;
    if (d > 9e18) return INT64_MAX;
    if (d < -9e18) return INT64_MIN;
    return (int64_t)d;
  }
  return 0;
}

}  // namespace

ImageBuf* apply_pixel_effects(const ImageBuf* img, const Value* block) {
  if (!img || !img->px || block->type != T_BLOCK || !block->ser) return nullptr;
  const Value* v = value_cells(block);
  int32_t n = value_len(block);
  bool any = false;
  // A pre-scan finds out whether any effect word is present, so a block holding only other words
  // costs no image copy.
  for (int32_t i = 0; i < n && !any; i++) any = effect_word(&v[i]) != FX_NONE;
  if (!any) return nullptr;
  ImageBuf* out = copy_image(img);
  if (!out) return nullptr;
  // Each effect word takes its argument only when one is there (and, for some, of the right type);
  // anything else is walked over one value at a time.
  for (int32_t i = 0; i < n;) {
    Fx fx = effect_word(&v[i++]);
    const Value* next = i < n ? &v[i] : nullptr;
    switch (fx) {
      case FX_NONE: break;
      case FX_FLIP:
        // The pair's x and y select the left-right and top-bottom mirrors; without a pair only
        // left-right mirroring is done.
        if (next && next->type == T_PAIR) { effect_flip(out, next->xy.x != 0, next->xy.y != 0); i++; }
        else effect_flip(out, true, false);
        break;
      case FX_ROTATE:
        // Any following value is taken as the angle, and a non-number counts as 0; the remainder
        // keeps its sign for effect_rotate to normalise, so 450 gives 90, one turn.
        if (next) { effect_rotate(out, whole(next) % 360); i++; }
        else effect_rotate(out, 0);
        break;
      case FX_INVERT: effect_invert(out); break;
      case FX_GRAYSCALE: effect_grayscale(out); break;
      case FX_KEY:
        // Without a tuple, `key` does nothing and the next value is walked normally.
        if (next && next->type == T_TUPLE) { effect_key(out, next->bytes[0], next->bytes[1], next->bytes[2]); i++; }
        break;
      case FX_COLORIZE:
        if (next && next->type == T_TUPLE) {
          i++;
          // An optional number after the tuple sets the blend amount; without one it is 128, about
          // half.
          int64_t amount = 128;
          if (i < n && is_number(&v[i])) amount = whole(&v[i++]);
          effect_colorize(out, next->bytes[0], next->bytes[1], next->bytes[2], amount);
        }
        break;
      case FX_BLUR: effect_blur(out); break;
      case FX_SHARPEN: effect_sharpen(out); break;
      case FX_LUMA:
        // Any following value is consumed; a non-number gives a delta of 0.
        if (next) { effect_luma(out, whole(next)); i++; }
        break;
      case FX_MULTIPLY:
        if (next) {
          // The next value is consumed whatever its type, but only a tuple is applied.
          if (next->type == T_TUPLE) effect_multiply(out, next->bytes[0], next->bytes[1], next->bytes[2]);
          i++;
        }
        break;
    }
  }
  return out;
}

bool crop_offset(const Value* block, int64_t* x, int64_t* y) {
  if (block->type != T_BLOCK || !block->ser) return false;
  const Value* v = value_cells(block);
  int32_t n = value_len(block);
  // The i + 1 < n bound keeps the look-ahead in range; a `crop` not followed by a pair is passed
  // over and the search goes on.
  for (int32_t i = 0; i + 1 < n; i++)
    if (word_is(&v[i], "crop") && v[i + 1].type == T_PAIR) {
      *x = v[i + 1].xy.x;
      *y = v[i + 1].xy.y;
      return true;
    }
  return false;
}
