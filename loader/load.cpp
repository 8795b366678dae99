// Loading: whole texts and files to blocks, with script header
// recognition, and the resolution of script-relative file names.
#include "loader/load.h"

#include "core/context.h"
#include "core/error.h"
#include "core/series.h"
#include "core/symbols.h"
#include "loader/scan.h"
#include "platform/fd_io.h"
#include "platform/files.h"

// Scanner session bounds (loader/scan.cpp): caches that are only valid
// while one text is being scanned.
void scan_session_begin(const char* end);
void scan_session_end();

namespace {

struct ScanSession {
  explicit ScanSession(const char* end) { scan_session_begin(end); }
  ~ScanSession() { scan_session_end(); }
};

constexpr size_t kMaxPath = 4095;

}  // namespace

Value load_text(std::string_view text, Value* header) {
  Value blk = make_block(8);
  {
    ScanSession session(text.data() + text.size());
    ScanState s{text.data(), text.data() + text.size()};
    Value item;
    while (scan_value(s, &item)) series_append_cell(blk.ser, &item);
  }
  blk.ser->loaded = 1;

  if (header) set_none(header);
  Series* b = blk.ser;
  if (b->len >= 2 && b->cells[0].type == T_WORD && b->cells[1].type == T_BLOCK &&
      same_word(b->cells[0].word.sym, intern_symbol("kelvo"))) {
    if (header) *header = b->cells[1];
    series_remove(b, 0, 2);
  }
  return blk;
}

bool read_whole_file(const std::string& path, std::string& out) {
  out.clear();
  OpenFile file(open_file(path, OpenFor::kReading));
  const int fd = file.fd;
  if (fd < 0) return false;
  FileInfo info = descriptor_info(fd);
  if (info.kind == FileKind::kMissing) return false;
  // A regular file is read at its size; whatever else comes (it grew, or
  // it is a pipe or device of unknown length) is read on, as far as a
  // series may grow: input that goes on past that is too long to load.
  if (info.kind == FileKind::kRegular && info.size > 0) {
    out.resize((size_t)info.size);
    int64_t n = read_at(fd, out.data(), out.size(), -1);
    if (n < 0) return false;
    out.resize((size_t)n);
  }
  std::vector<std::string> pieces;
  bool more = false;
  size_t room = out.size() < (size_t)kMaxSeriesLength ? kMaxSeriesLength - out.size() : 0;
  int64_t extra = read_pieces(fd, room, pieces, &more);
  if (extra < 0) return false;
  if (more) raise_error("out-of-range");
  out.reserve(out.size() + (size_t)extra);
  for (std::string& p : pieces) {
    out += p;
    std::string().swap(p);
  }
  return true;
}

Value load_file(const std::string& path, Value* header) {
  std::string bytes;
  if (!read_whole_file(path, bytes)) {
    if (header) set_none(header);
    raise_error("cannot-open", gc_strdup(path.c_str()));
  }
  return load_text(bytes, header);
}

std::string script_base(bool strings_count, size_t max_len) {
  const Value* p = get_system_field("script/path");
  if (p && (p->type == T_FILE || (strings_count && p->type == T_STRING))) {
    std::string_view dir = value_bytes(p);
    return std::string(dir.substr(0, max_len));
  }
  return "./";
}

std::string resolve_against(std::string_view name, const std::string& base) {
  if (!name.empty() && name[0] == '/') return std::string(name);
  if (name.empty() || name == "." || name == "./") return base;
  return base + std::string(name);
}

std::string resolve_script_path(std::string_view name) {
  std::string result = resolve_against(name, script_base(false, kMaxPath));
  if (result.size() > kMaxPath) result.resize(kMaxPath);
  return result;
}
