// File ports: opening with the /read /write /new /seek /direct /lines
// modes, the preloaded buffer, positioned reads and writes, read-io, and
// close. Reads and writes use the descriptor at the port's own position, so
// nothing is buffered behind the user's back.
#include <climits>
#include "core/series.h"
#include "natives/native.h"
#include "platform/fd_io.h"
#include "platform/files.h"
#include "ports/file_io.h"
#include "ports/file_names.h"
#include "ports/port.h"

namespace {

void update_size_field(const Value* port, PortSys* sys) {
  Value v;
  set_integer(&v, sys->size);
  set_port_field(port, "size", &v);
}

// Reads the whole file into the port's buffer; false unless every byte of
// the size known at open arrived in one go.
bool preload(PortSys* sys) {
  if (sys->size > INT32_MAX - 1) return false;
  Series* s = read_file_range(sys->fd, 0, (size_t)sys->size);
  if (!s || s->len != sys->size) return false;
  sys->buffer = s;
  return true;
}

}  // namespace

Value open_file_port(std::string_view name, const OpenFlags& f) {
  std::string local = resolve_port_name(name);
  std::string absolute = absolute_path(local);

  bool exists = path_info(local).kind != FileKind::kMissing;
  OpenFor how = OpenFor::kReadingWriting;
  if (f.is_new || !exists) how = OpenFor::kNewContents;
  else if (f.read && !f.write) how = OpenFor::kReading;
  int fd = open_file(local, how);
  if (fd < 0) raise_error("cannot-open", local.c_str());
  FileInfo info = descriptor_info(fd);

  PortSys* sys;
  Value port = make_port_object(PK_FILE, &sys);
  sys->fd = fd;
  sys->binary = f.seek || f.binary;
  sys->lines = f.lines;
  sys->direct = f.seek || f.direct;
  sys->seek = f.seek;
  sys->size = info.kind == FileKind::kRegular ? info.size : 0;

  std::string target = normalise_path(local);
  std::string full = normalise_path(absolute);
  size_t slash = full.rfind('/');
  std::string dir = slash == std::string::npos ? "./" : full.substr(0, slash + 1);
  Value v = make_string(target, T_FILE);
  set_port_field(&port, "target", &v);
  v = make_string(dir, T_FILE);
  set_port_field(&port, "path", &v);
  v = make_word("file");
  set_port_field(&port, "status", &v);
  update_size_field(&port, sys);

  int64_t flags = 515;
  if (f.read && !f.write) flags -= 2;
  else if (f.write && !f.read) flags -= 1;
  if (f.is_new) flags += 8;
  if (f.seek || f.direct) flags += 524288;
  set_integer(&v, flags);
  set_state_field(&port, "flags", &v);
  Value* misc = port_field(port_field(&port, "state"), "misc");
  if (misc && misc->type == T_BLOCK && misc->ser->len >= 3) {
    set_integer(&misc->ser->cells[1], flags & 15);
    misc->ser->cells[2] = make_string(full);
  }
  v = make_string("");
  set_state_field(&port, "inBuffer", &v);

  bool wants_preload = (f.read && !(f.is_new && !f.seek)) || (f.seek && !f.read);
  if (wants_preload && preload(sys)) {
    sys->position = f.seek ? 0 : sys->size;
    if (sys->buffer->len > 0) {
      // The state object shows the same bytes the port reads from.
      set_series(&v, T_STRING, sys->buffer);
      set_state_field(&port, "inBuffer", &v);
      set_integer(&v, 1);
      set_state_field(&port, "num", &v);
      set_state_field(&port, "tail", &v);
    } else {
      sys->buffer = nullptr;
    }
  }
  return port;
}

void file_port_read(Value* out, PortSys* sys, int64_t part, bool binary, bool lines) {
  if (sys->buffer) {
    Series* b = sys->buffer;
    if (sys->seek) {
      if (part < 0) {
        deliver_bytes(out, b->bytes, (size_t)b->len, lines, true);
        return;
      }
      int64_t start = sys->position < b->len ? sys->position : b->len;
      int64_t n = part;
      if (n > b->len - start) n = b->len - start;
      if (n < 0) n = 0;
      sys->position += n;
      deliver_bytes(out, b->bytes + start, (size_t)n, lines, true);
      return;
    }
    // The buffer is not consumed: every read delivers it again.
    int64_t n = b->len;
    if (part >= 0 && part < n) n = part;
    deliver_bytes(out, b->bytes, (size_t)n, lines, binary);
    return;
  }
  if (!sys->direct || sys->fd < 0) {
    deliver_bytes(out, nullptr, 0, lines, binary);
    return;
  }
  FileInfo info = descriptor_info(sys->fd);
  int64_t end = info.kind == FileKind::kRegular ? info.size : sys->size;
  int64_t remaining = end - sys->position;
  if (remaining < 0) remaining = 0;
  int64_t n = remaining;
  if (part >= 0 && part < n) n = part;
  if (n > INT32_MAX - 1) n = INT32_MAX - 1;
  Series* s = read_file_range(sys->fd, sys->position, (size_t)n);
  if (!s) s = new_byte_buffer(K_TEXT, 0);
  sys->position += s->len;
  deliver_series(out, s, lines, binary);
}

bool file_port_write(const Value* port, PortSys* sys, std::string_view bytes) {
  if (sys->fd < 0) return false;
  if (!write_all(sys->fd, bytes.data(), bytes.size(), sys->position)) {
    // What a failed write added past the old end is taken back; bytes it
    // overwrote inside the file cannot be.
    FileInfo info = descriptor_info(sys->fd);
    if (info.kind == FileKind::kRegular && info.size > sys->size) set_file_size(sys->fd, sys->size);
    return false;
  }
  sys->position += (int64_t)bytes.size();
  if (sys->position > sys->size) sys->size = sys->position;
  update_size_field(port, sys);
  return true;
}

int64_t file_port_read_io(PortSys* sys, Series* buffer, int64_t length) {
  if (sys->fd < 0 || sys->position >= sys->size) return 0;
  int64_t n = sys->size - sys->position;
  if (n > length) n = length;
  if (n > INT32_MAX - 1 - buffer->len) n = INT32_MAX - 1 - buffer->len;
  if (n <= 0) return 0;
  int32_t at = buffer->len;
  ensure_capacity(buffer, at + (int32_t)n);
  int64_t got = read_at(sys->fd, buffer->bytes + at, (size_t)n, sys->position);
  if (got <= 0) {
    if (buffer->kind == K_TEXT) buffer->bytes[at] = 0;
    return 0;
  }
  buffer->len = at + (int32_t)got;
  if (buffer->kind == K_TEXT) buffer->bytes[buffer->len] = 0;
  sys->position += got;
  return got;
}

bool file_port_close(const Value* port, PortSys* sys) {
  if (sys->fd < 0) return true;
  // Some file systems (network ones among them) report a failed write only
  // when the file is closed.
  bool written = close_file(sys->fd);
  sys->fd = -1;
  Value* target = port_field(port, "target");
  if (target && (target->type == T_FILE || target->type == T_STRING)) {
    FileInfo info = path_info(resolve_port_name(value_bytes(target)));
    sys->size = info.kind == FileKind::kMissing ? 0 : info.size;
  }
  update_size_field(port, sys);
  return written;
}
