// Files by name: read and write of whole files, directory listings, and the
// natives that test and change the file system. read and write also route
// ports to the port layer and urls to the protocol clients; this file holds
// the family's table.
#include <strings.h>
#include <vector>
#include "core/series.h"
#include "eval/func.h"
#include "loader/mold.h"
#include "natives/native.h"
#include "platform/file_write.h"
#include "platform/files.h"
#include "ports/file_io.h"
#include "ports/file_names.h"
#include "ports/file_natives.h"
#include "ports/port.h"
#include "ports/port_natives.h"
#include "ports/url_clients.h"

namespace {

// The file a read or write names: a file value, or a block or object spec
// whose scheme is file.
bool destination_path(const Value* v, std::string& local) {
  // A file value is resolved directly; any other value must yield a name through spec_file_name,
  // which is wrapped as a file value so both routes resolve the same way.
  if (v->type == T_FILE) {
    local = resolve_file_value(v);
    return true;
  }
  std::string name;
  if (!spec_file_name(v, name)) return false;
  Value file = make_string(name, T_FILE);
  local = resolve_file_value(&file);
  return true;
}

// True for a name ending in "/" or exactly "." or "..", so n_read lists "docs/" but raises
// cannot-open for "docs" even when it is a directory.
bool names_directory(std::string_view name) { return (!name.empty() && name.back() == '/') || name == "." || name == ".."; }

// Dispatch order: a native port first, then a url (a DNS read, then the protocol clients), then a
// file path; any other port, or a value that names no file, gives none.
Value* n_read(Value* r, Value* a, int count) {
  const Value* src = &a[0];
  bool binary = refinement(a, count, "binary").on;
  bool lines = refinement(a, count, "lines").on;
  int64_t part = part_limit(refinement(a, count, "part").arg);

  if (PortSys* sys = native_port_sys(src)) {
    port_read(r, src, sys, part, binary, lines);
    return r;
  }
  if (src->type == T_URL) {
    if (dns_read(src, r)) return r;
    if (url_read(src, r, binary, lines, part)) return r;
    return ret_none(r);
  }
  std::string local;
  if (is_port(src) || !destination_path(src, local)) return ret_none(r);

  if (is_directory(local)) {
    // For a file value the check uses its own text as written rather than the resolved path; for a
    // spec the resolved path is checked.
    std::string_view name = src->type == T_FILE ? value_bytes(src) : std::string_view(local);
    if (!names_directory(name)) {
      // The error shows the real path when one is found, else the resolved one.
      std::string shown = real_path(local);
      raise_error("cannot-open", shown.empty() ? local.c_str() : shown.c_str());
    }
    if (!read_directory_value(local, r)) return ret_none(r);
    return r;
  }
  Series* data = read_file_series(local, part);
  if (!data) return ret_none(r);
  // /lines has no effect when /binary is also given.
  deliver_series(r, data, lines && !binary, binary);
  return r;
}

// Same dispatch order as n_read; a url write takes /append and /lines but not /part.
Value* n_write(Value* r, Value* a, int count) {
  const Value* dst = &a[0];
  const Value* data = &a[1];
  bool append = refinement(a, count, "append").on;
  bool lines = refinement(a, count, "lines").on;
  int64_t part = part_limit(refinement(a, count, "part").arg);

  if (PortSys* sys = native_port_sys(dst)) {
    port_write(r, dst, sys, data);
    return r;
  }
  if (dst->type == T_URL) {
    if (url_write(dst, data, r, append, lines)) return r;
    return ret_none(r);
  }
  std::string local;
  if (is_port(dst) || !destination_path(dst, local)) return ret_none(r);

  std::string scratch;
  std::vector<std::string_view> pieces;
  // With /lines each cell of a block, from the block's position on, is molded and ends in a
  // newline; any other value becomes one line, and /part has no effect.
  if (lines) {
    if (data->type == T_BLOCK) {
      for (int32_t i = data->pos; i < data->ser->len; i++) {
        mold_into(scratch, &data->ser->cells[i], true);
        scratch += '\n';
      }
    } else {
      mold_into(scratch, data, true);
      scratch += '\n';
    }
    pieces.push_back(scratch);
  } else if (data->type == T_STRING || data->type == T_BINARY) {
    std::string_view bytes = value_bytes(data);
    // /part cuts only strings and binaries, for example part 3 of "hello" writes "hel"; a negative
    // part, or one at least the length, writes everything.
    if (part >= 0 && (uint64_t)part < bytes.size()) bytes = bytes.substr(0, (size_t)part);
    pieces.push_back(bytes);
  } else {
    mold_into(scratch, data, false);
    pieces.push_back(scratch);
  }
  // The destination is returned on success, none when the append or replace fails.
  bool ok = append ? append_file(local, pieces) : replace_file(local, pieces);
  return ok ? ret_value(r, dst) : ret_none(r);
}

Value* n_exists_q(Value* r, Value* a, int) {
  return ret_logic(r, path_info(resolve_file_value(&a[0])).kind != FileKind::kMissing);
}

// A directory reports size 0 whatever the file system says; a missing path gives none.
Value* n_size_q(Value* r, Value* a, int) {
  FileInfo info = path_info(resolve_file_value(&a[0]));
  if (info.kind == FileKind::kMissing) return ret_none(r);
  return ret_int(r, info.kind == FileKind::kDirectory ? 0 : info.size);
}

Value* n_dir_q(Value* r, Value* a, int) {
  // Only ftp urls, matched case-insensitively, can be directories; any other url gives false
  // without connecting.
  if (a[0].type == T_URL) {
    std::string_view url = value_bytes(&a[0]);
    bool ftp = url.size() >= 6 && strncasecmp(url.data(), "ftp://", 6) == 0;
    return ret_logic(r, ftp && url_is_dir(&a[0]));
  }
  return ret_logic(r, is_directory(resolve_file_value(&a[0])));
}

Value* n_make_dir(Value* r, Value* a, int count) {
  *r = a[0];
  if (a[0].type != T_FILE && a[0].type != T_STRING) return r;
  std::string path = resolve_file_value(&a[0]);
  // /deep first makes each prefix ending before a "/" after the first character, so "/a/b/c" makes
  // "/a" and "/a/b" before "/a/b/c".
  if (refinement(a, count, "deep").on) {
    for (size_t i = 1; i < path.size(); i++)
      if (path[i] == '/') make_directory(path.substr(0, i));
  }
  make_directory(path);
  return r;
}

// A rename never replaces a file that already has the new name.
Value* n_rename(Value* r, Value* a, int) {
  *r = a[0];
  // Both names must be file values; otherwise nothing is renamed and the old name is returned.
  if (a[0].type != T_FILE || a[1].type != T_FILE) return r;
  rename_no_replace(resolve_file_value(&a[0]), resolve_file_value(&a[1]));
  return r;
}

Value* n_delete(Value* r, Value* a, int) {
  *r = a[0];
  // Only file values are deleted; any other value is returned as it came.
  if (a[0].type == T_FILE) delete_file(resolve_file_value(&a[0]));
  return r;
}

// Each row gives a native's name, its argument and refinement spec, and its function; the natives
// look refinements up by name through refinement().
const NativeRow rows[] = {
    {"read", "source /binary /string /direct /no-wait /lines /part size /with end-of-line /mode args /custom params /skip length", n_read},
    {"write", "destination value /binary /string /direct /append /no-wait /lines /part size /with end-of-line /allow access /mode args /custom params", n_write},
    {"save", "where value /header header-data /bmp /png /all", n_save},
    {"exists?", "target", n_exists_q},
    {"size?", "target", n_size_q},
    {"dir?", "target", n_dir_q},
    {"make-dir", "path /deep", n_make_dir},
    {"rename", "old new", n_rename},
    {"delete", "target", n_delete},
    {"clean-path", "target", n_clean_path},
    {"split-path", "target", n_split_path},
    {"dirize", "path", n_dirize},
    {"suffix?", "path", n_suffix_q},
    {"to-local-file", "path", n_to_local_file},
    {"to-kelvo-file", "path", n_to_kelvo_file},
    {"get-env", "var", n_get_env},
    {"set-env", "var value", n_set_env},
    {"list-env", "", n_list_env},
};

}  // namespace

NATIVE_FAMILY(file_natives_family, rows);

bool read_directory_value(const std::string& path, Value* out) {
  std::vector<DirectoryEntry> entries;
  if (!list_directory(path, entries)) return false;
  // A failed listing gives false, which n_read turns into none; directory entries get a trailing
  // "/" so they pass names_directory when read again.
  Value blk = make_block((int32_t)entries.size() + 1);
  for (DirectoryEntry& e : entries) {
    if (e.is_directory) e.name += '/';
    Value f = make_string(e.name, T_FILE);
    series_append_cell(blk.ser, &f);
  }
  *out = blk;
  return true;
}
