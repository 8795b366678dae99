// Loading: whole texts and files to blocks, with script header
// recognition, and the resolution of script-relative file names.
#include "loader/load.h"

#include <algorithm>

#include "core/context.h"
#include "core/error.h"
#include "core/series.h"
#include "core/source_lines.h"
#include "core/symbols.h"
#include "loader/scan.h"
#include "platform/fd_io.h"
#include "platform/files.h"

namespace {

// One load of a text, ended however the scan ends (a text nested too
// deeply raises an error).
struct ScanSession {
  bool open = true;
  ScanSession(std::string_view text, int32_t file_id) {
    scan_session_begin(text.data(), text.data() + text.size(), file_id);
  }
  ScanProblem end() {
    open = false;
    return scan_session_end();
  }
  ~ScanSession() {
    if (open) scan_session_end();
  }
};

// A file whose brackets, parens, braces or strings do not balance would
// otherwise lose code silently (a stray ']' ends it, an unclosed '[' takes
// in the rest): an error naming the file and the line of the culprit.
[[noreturn]] void raise_imbalance(const ScanProblem& problem, std::string_view text, const char* file) {
  int32_t line = 1 + (int32_t)std::count(text.data(), problem.at, '\n');
  std::string place = std::string(file) + ":" + std::to_string(line);
  raise_error("syntax", problem.what, place.c_str());
}

constexpr size_t kMaxPath = 4095;

}  // namespace

Value load_text(std::string_view text, Value* header, const char* source_file) {
  Value blk = make_block(8);
  int32_t file_id = source_file ? source_file_id(source_file) : -1;
  ScanSession session(text, file_id);
  ScanState s{text.data(), text.data() + text.size()};
  Value item;
  LineRecorder lines;
  while (scan_value(s, &item)) {
    if (file_id >= 0) lines.note(blk.ser->len, s.line);
    series_append_cell(blk.ser, &item);
  }
  ScanProblem problem = session.end();
  if (!problem.what && s.closer) problem = ScanProblem{s.closer == ']' ? "stray ]" : "stray )", s.p - 1};
  if (source_file && problem.what) raise_imbalance(problem, text, source_file);
  if (file_id >= 0) lines.attach(blk.ser, file_id);
  blk.ser->loaded = 1;

  if (header) set_none(header);
  Series* b = blk.ser;
  if (b->len >= 2 && b->cells[0].type == T_WORD && b->cells[1].type == T_BLOCK &&
      same_word(b->cells[0].word.sym, intern_symbol("kelvo"))) {
    if (header) *header = b->cells[1];
    set_series_lines(b, lines_for_copy(b, 2));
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
  return load_text(bytes, header, path.c_str());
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
