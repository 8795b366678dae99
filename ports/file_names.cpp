// File-name resolution and the natives that rewrite names: clean-path,
// split-path, dirize, suffix?, to-local-file and to-kelvo-file. The
// language's notation is the local one here, so conversions copy the text
// and only "." and ".." segments are ever rewritten.
#include "ports/file_names.h"
#include <vector>
#include "core/series.h"
#include "loader/load.h"
#include "natives/native.h"
#include "platform/files.h"
#include "ports/file_natives.h"

namespace {

// Only the script directory is capped. Resolved names are not cut short: a
// shortened name could be another existing file, so an over-long name
// simply fails to open.
constexpr size_t kMaxScriptDir = 4000;

// Splits at "/" into the segments that remain after "." and ".." are
// applied. Empty segments (from "//") are dropped. A ".." that has nothing
// to remove is kept in a relative path, where it still means something,
// and dropped at the root of an absolute one.
std::vector<std::string_view> clean_segments(std::string_view path, bool absolute) {
  std::vector<std::string_view> kept;
  size_t i = 0;
  while (i <= path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string_view::npos) j = path.size();
    std::string_view seg = path.substr(i, j - i);
    if (seg.empty() || seg == ".") {
    } else if (seg == "..") {
      if (!kept.empty() && kept.back() != "..") kept.pop_back();
      else if (!absolute) kept.push_back(seg);
    } else {
      kept.push_back(seg);
    }
    i = j + 1;
  }
  return kept;
}

std::string join_segments(const std::vector<std::string_view>& segs, bool absolute, bool trailing_slash) {
  std::string out;
  for (size_t k = 0; k < segs.size(); k++) {
    if (absolute || k > 0) out += '/';
    out.append(segs[k]);
  }
  if (out.empty()) return absolute ? "/" : ".";
  if (trailing_slash) out += '/';
  return out;
}

bool ends_with_slash(std::string_view s) { return !s.empty() && s.back() == '/'; }

}  // namespace

std::string resolve_port_name(std::string_view name) { return resolve_against(name, script_base(true, kMaxScriptDir)); }

std::string resolve_file_value(const Value* v) {
  std::string dir = script_base(false, kMaxScriptDir);
  if (v->type != T_FILE && v->type != T_STRING) return dir;
  return resolve_against(value_bytes(v), dir);
}

std::string normalise_path(std::string_view path) {
  bool absolute = !path.empty() && path[0] == '/';
  return join_segments(clean_segments(path, absolute), absolute, ends_with_slash(path) && path != "/");
}

std::string absolute_path(const std::string& local) {
  if (!local.empty() && local[0] == '/') return local;
  std::string cwd = working_directory();
  if (cwd.empty()) cwd = ".";
  return cwd + "/" + local;
}

// ---- natives -------------------------------------------------------------------

Value* n_clean_path(Value* r, Value* a, int) {
  if (a[0].type != T_FILE && a[0].type != T_STRING) return ret_value(r, &a[0]);
  std::string name(value_bytes(&a[0]));
  if (name.empty() || name[0] != '/') {
    std::string cwd = working_directory();
    if (cwd.empty()) return ret_value(r, &a[0]);
    name = cwd + "/" + name;
  }
  // The trailing slash of a directory name is kept: it is what marks the
  // name as a directory for read and dir listings.
  bool trailing = ends_with_slash(name) && name != "/";
  return ret_string(r, join_segments(clean_segments(name, true), true, trailing), T_FILE);
}

Value* n_split_path(Value* r, Value* a, int) {
  *r = make_block(2);
  if (a[0].type != T_FILE && a[0].type != T_STRING) return r;
  std::string_view t = value_bytes(&a[0]);
  size_t slash = t.rfind('/');
  Value dir, file;
  if (slash == std::string_view::npos) {
    dir = make_string("./", T_FILE);
    file = make_string(t, T_FILE);
  } else {
    dir = make_string(t.substr(0, slash + 1), T_FILE);
    file = make_string(t.substr(slash + 1), T_FILE);
  }
  series_append_cell(r->ser, &dir);
  series_append_cell(r->ser, &file);
  return r;
}

Value* n_dirize(Value* r, Value* a, int) {
  int t = a[0].type;
  if (t != T_FILE && t != T_URL && t != T_STRING) return ret_value(r, &a[0]);
  std::string s(value_bytes(&a[0]));
  if (!ends_with_slash(s)) s += '/';
  return ret_string(r, s, t);
}

Value* n_suffix_q(Value* r, Value* a, int) {
  int t = a[0].type;
  if (t != T_FILE && t != T_URL && t != T_STRING) return ret_none(r);
  std::string_view s = value_bytes(&a[0]);
  // The first character is never a suffix's dot: ".profile" has none.
  for (size_t i = s.size(); i > 1; i--) {
    char c = s[i - 1];
    if (c == '/') break;
    if (c == '.') return ret_string(r, s.substr(i - 1), T_FILE);
  }
  return ret_none(r);
}

Value* n_to_local_file(Value* r, Value* a, int) {
  if (a[0].type != T_FILE && a[0].type != T_STRING) return ret_value(r, &a[0]);
  return ret_string(r, value_bytes(&a[0]), T_STRING);
}

Value* n_to_kelvo_file(Value* r, Value* a, int) {
  if (a[0].type != T_FILE && a[0].type != T_STRING) return ret_value(r, &a[0]);
  return ret_string(r, value_bytes(&a[0]), T_FILE);
}
