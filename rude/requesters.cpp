// The file requesters and the alert box. The request block of
// local-request-file is read and rewritten in place: position 3 becomes the
// chosen directory, position 4 the block of chosen files. Paths stay as the
// system gave them.
#include <string>
#include <vector>
#include "core/series.h"
#include "loader/mold.h"
#include "natives/native.h"
#include "rude/event_calls.h"
#include "rude/window_registry.h"

namespace {

// Byte limits for the dialog's text fields; text_of cuts each string to its limit, and filters_of
// also counts the whole filter list against kMaxFilterList.
constexpr size_t kMaxTitle = 255, kMaxDir = 259, kMaxFile = 16639;
constexpr size_t kMaxFilterName = 127, kMaxFilterPattern = 255, kMaxFilterList = 3839;

// String values keep their own bytes; any other value is formed to text first; either result is
// then cut to max bytes.
std::string text_of(const Value* v, size_t max) {
  std::string s = is_any_string(v->type) ? std::string(value_bytes(v)) : form_value(v);
  if (s.size() > max) s.resize(max);
  return s;
}

// Name and pattern pairs; each adds "name (pattern)", the pattern and two
// separators to a list that may not pass its size limit.
std::vector<std::pair<std::string, std::string>> filters_of(const Value* names, const Value* patterns) {
  std::vector<std::pair<std::string, std::string>> out;
  // Both arguments must be blocks with series; pairs are taken up to the shorter block, so an
  // extra name or pattern is dropped.
  if (names->type == T_BLOCK && patterns->type == T_BLOCK && names->ser && patterns->ser) {
    int32_t n = std::min(value_len(names), value_len(patterns));
    size_t used = 0;
    for (int32_t i = 0; i < n; i++) {
      std::string name = text_of(&value_cells(names)[i], kMaxFilterName);
      std::string pattern = text_of(&value_cells(patterns)[i], kMaxFilterPattern);
      std::string label = name + " (" + pattern + ")";
      // Example: name "Text" and pattern "*.txt" give the label "Text (*.txt)", so 12 + 5 + 2 = 19
      // bytes are counted. The first pair that would pass the limit ends the list, and later pairs
      // are dropped even if they are shorter.
      if (used + label.size() + pattern.size() + 2 > kMaxFilterList) break;
      used += label.size() + pattern.size() + 2;
      out.emplace_back(label, pattern);
    }
  }
  // Used when no pair was taken: either argument is not a block, a block is empty, or the first
  // pair is already too long.
  if (out.empty()) out.emplace_back("All Files (*.*)", "*.*");
  return out;
}

// The first four positions must exist; positions 5 to 8 (filter names, filter patterns, only,
// save) are optional. On any failure the block is left as it was.
bool request_files(Value* parms) {
  if (parms->type != T_BLOCK || !parms->ser || value_len(parms) < 4) return false;
  Value* p = value_cells(parms);
  int32_t n = value_len(parms);
  FileDialogRequest req;
  req.title = text_of(&p[0], kMaxTitle);
  req.initial_dir = text_of(&p[2], kMaxDir);
  // Only the first file of position 4 seeds the dialog.
  if (p[3].type == T_BLOCK && p[3].ser && value_len(&p[3]) > 0)
    req.initial_file = text_of(&value_cells(&p[3])[0], kMaxFile);
  Value none;
  set_none(&none);
  req.filters = filters_of(n > 4 ? &p[4] : &none, n > 5 ? &p[5] : &none);
  // Several files may be picked unless position 7 is true.
  req.multiple = !(n > 6 && is_true(&p[6]));
  req.save = n > 7 && is_true(&p[7]);
  std::vector<std::string> chosen;
  // A cancelled dialog and an empty choice both count as failure.
  if (!ws().file_dialog(req, &chosen) || chosen.empty()) return false;
  // The directory of the first file, up to and with its last slash.
  size_t slash = chosen[0].rfind('/');
  // Example: "/tmp/a/x.txt" gives "/tmp/a/"; a path with no slash gives "./".
  std::string dir = slash == std::string::npos ? "./" : chosen[0].substr(0, slash + 1);
  Value files = make_block((int32_t)chosen.size());
  for (const std::string& path : chosen) {
    Value f = make_string(path, T_FILE);
    series_append_cell(files.ser, &f);
  }
  // The block may have moved while the dialog ran its own event loop.
  if (value_len(parms) < 4) return false;
  p = value_cells(parms);
  p[2] = make_string(dir, T_FILE);
  p[3] = files;
  return true;
}

// Returns true when files were chosen and the block was rewritten, false otherwise.
Value* n_local_request_file(Value* r, Value* a, int) {
  Value parms = a[0];
  return ret_logic(r, request_files(&parms));
}

// Builds an eight-slot block in local-request-file's layout: title, button text, start directory
// ".", file block, filter names, filter patterns, only and save. It then reads the answer back
// from slot 4.
Value* n_request_file(Value* r, Value* a, int count) {
  RefArg title = refinement(a, count, "title");
  RefArg file = refinement(a, count, "file");
  RefArg filter = refinement(a, count, "filter");
  bool only = refinement(a, count, "only").on, save = refinement(a, count, "save").on;
  Value parms = make_block(8), v;
  v = title.on && title.arg && title.arg->type == T_STRING ? *title.arg : make_string("Select a File:");
  series_append_cell(parms.ser, &v);
  v = make_string("Select");
  series_append_cell(parms.ser, &v);
  v = make_string(".", T_FILE);
  series_append_cell(parms.ser, &v);
  // A block given to /file is passed as it is; a single file becomes a one-item block; anything
  // else becomes an empty block.
  if (file.on && file.arg && file.arg->type == T_BLOCK) {
    v = *file.arg;
  } else {
    v = make_block();
    if (file.on && file.arg && file.arg->type == T_FILE) series_append_cell(v.ser, file.arg);
  }
  series_append_cell(parms.ser, &v);
  v = make_block();
  Value all = make_string("All Files");
  series_append_cell(v.ser, &all);
  series_append_cell(parms.ser, &v);
  v = make_block();
  Value pattern = make_string("*.*");
  // Only the first pattern of a /filter block is used, always under the one name "All Files".
  if (filter.on && filter.arg && filter.arg->type == T_STRING) pattern = *filter.arg;
  else if (filter.on && filter.arg && filter.arg->type == T_BLOCK && value_len(filter.arg) > 0)
    pattern = value_cells(filter.arg)[0];
  series_append_cell(v.ser, &pattern);
  series_append_cell(parms.ser, &v);
  set_logic(&v, only);
  series_append_cell(parms.ser, &v);
  set_logic(&v, save);
  series_append_cell(parms.ser, &v);
  if (!request_files(&parms)) return ret_none(r);
  // After a successful request, slot 4 holds the chosen files.
  Value files = parms.ser->cells[3];
  if (!only) return ret_value(r, &files);
  // With /only, the first chosen file is returned, or none if the block is empty.
  if (files.type == T_BLOCK && value_len(&files) > 0) return ret_value(r, &value_cells(&files)[0]);
  return ret_none(r);
}

Value* n_alert(Value* r, Value* a, int) {
  std::string text = form_value(&a[0]);
  // The modal count stays raised while the blocking message box is open. It is lowered before
  // rethrow_pending_exit, so the count is balanced even if that call raises.
  g_rude.modal++;
  ws().message_box(text, "KELVO/Rude");
  g_rude.modal--;
  rethrow_pending_exit();
  return ret_none(r);
}

// Each row gives the native's name, its argument spec and its function.
const NativeRow rows[] = {
    {"request-file", "/title title-line /file name /filter filt /keep /only /path /save", n_request_file},
    {"local-request-file", "parms", n_local_request_file},
    {"alert", "message", n_alert},
};

}  // namespace

NATIVE_FAMILY(requester_natives_family, rows);
