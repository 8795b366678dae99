// The port layer's shared record and helpers: the system record behind every
// native port, building port objects, turning bytes into the values a read
// delivers, and the hooks through which the socket and protocol layers plug
// into open, read, write and close.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include "core/datatypes.h"
#include "core/value.h"
#include "core/symbols.h"

enum PortKind : int32_t { PK_TCP = 1, PK_UDP = 2, PK_FILE = 3, PK_CONSOLE = 4 };

// The native half of a port. Port objects refer to it through the integer in
// their hidden __sys field (an index into the table of records), so copies of
// a port object share it. Records are never freed; close releases the file,
// the socket and the buffered bytes.
struct PortSys {
  int32_t kind = 0;
  bool listening = false;
  bool connected = false;
  bool closed = false;
  bool binary = false;   // reads deliver binary! rather than string!
  bool lines = false;    // reads deliver blocks of lines; writes end with a line break
  bool direct = false;   // file reads go to the file, not the preloaded buffer
  bool seek = false;     // file reads move the position
  int socket = -1;
  int fd = -1;           // open file descriptor, or -1
  int64_t position = 0;  // file position for reads and writes
  int64_t size = 0;      // the larger of the size at open and the end of every write
  int32_t timeout_ms = 3000;
  // The receive time-out last set on the socket (0: none yet), so that
  // reads call the system once and reset it only when timeout_ms changes.
  int32_t socket_receive_ms = 0;
  // The last receive filled a whole chunk: the peer is streaming, so the
  // next read receives straight into the value it delivers.
  bool streaming = false;
  // Preloaded file bytes (shared with the state object's inBuffer) or socket
  // bytes received but not yet delivered. A text series; null when empty.
  Series* buffer = nullptr;
  char local_address[64] = {};
  char remote_address[64] = {};
  bool has_peer = false;
  uint8_t send_target[128] = {};
  int32_t send_target_len = 0;
};

// ---- port objects ----------------------------------------------------------

// A new port object of the given kind with its state object and a fresh
// system record; the record is returned through sys.
Value make_port_object(PortKind kind, PortSys** sys);
// The record of a native port (an object whose __kind names one of the four
// native kinds and whose __sys refers to a record), else null.
PortSys* native_port_sys(const Value* v);

// Fields of a port object (and of its state object).
Value* port_field(const Value* port, const char* name);
void set_port_field(const Value* port, const char* name, const Value* v);
void set_state_field(const Value* port, const char* name, const Value* v);
// The byte count a /part argument asks for: a non-negative integer or
// decimal; -1 (no limit) for none, a negative number or any other value.
int64_t part_limit(const Value* part);
// The placeholder object open returns when it opens nothing.
Value make_placeholder_port();

// ---- data in and out -------------------------------------------------------

// The bytes a write sends for a value: strings of every kind and binaries
// from their position, a char as its byte, anything else molded. The view
// points into the value's series or into scratch.
std::string_view port_write_bytes(const Value* v, std::string& scratch);
// Bytes as a read delivers them: a block of lines, a binary or a string.
void deliver_bytes(Value* out, const uint8_t* data, size_t n, bool lines, bool binary);
// A byte series of n bytes whose contents the caller fills in; no zero fill,
// so reading a large file costs one pass over it.
Series* new_byte_buffer(int kind, size_t n);
// A value over a whole series of bytes, or the lines split out of it.
void deliver_series(Value* out, Series* s, bool lines, bool binary);

// Port timeouts in milliseconds from the port's timeout field: integer and
// decimal seconds, or a time; other values leave the record unchanged.
void refresh_port_timeout(PortSys* sys, const Value* port);

// ---- the generic port actions ------------------------------------------------

// read and copy on a native port; part < 0 when no /part was given.
void port_read(Value* out, const Value* port, PortSys* sys, int64_t part, bool force_binary, bool force_lines);
// write and insert on a native port: the port, or none when the bytes could
// not be written.
void port_write(Value* out, const Value* port, PortSys* sys, const Value* data);
void port_close(const Value* port, PortSys* sys);

// ---- file ports (ports/file_port.cpp) ---------------------------------------

struct OpenFlags {
  bool binary = false, direct = false, seek = false, is_new = false, read = false, write = false, lines = false;
};

Value open_file_port(std::string_view name, const OpenFlags& flags);
void file_port_read(Value* out, PortSys* sys, int64_t part, bool binary, bool lines);
bool file_port_write(const Value* port, PortSys* sys, std::string_view bytes);
int64_t file_port_read_io(PortSys* sys, Series* buffer, int64_t length);
// False when closing reported that written data was lost.
bool file_port_close(const Value* port, PortSys* sys);

// ---- console ports (ports/console_port.cpp) ----------------------------------

Value open_console_port(const OpenFlags& flags);
void console_read(Value* out);
bool console_write(std::string_view bytes);
int64_t console_read_io(Series* buffer, int64_t length);

// ---- socket ports (ports/socket_port.cpp, ports/socket_io.cpp) -------------------

// A spec split into its parts, as open reads urls, blocks and objects.
struct PortSpec {
  std::string scheme, user, pass, host, path;
  int port_id = 0;  // 0 when none was given
  bool has_user = false, has_pass = false;
};

bool socket_open(const PortSpec& spec, const OpenFlags& flags, Value* out);
void socket_read(Value* out, const Value* port, PortSys* sys, int64_t part, bool binary, bool lines);
bool socket_write(const Value* port, PortSys* sys, std::string_view bytes);
int64_t socket_read_io(const Value* port, PortSys* sys, Series* buffer, int64_t length);
int64_t socket_write_io(const Value* port, PortSys* sys, std::string_view bytes);
void socket_close(PortSys* sys);
// first on a listening tcp port: a new port, or none.
void socket_accept(Value* out, const Value* port, PortSys* sys);
// One socket option by name; false when unknown to the socket.
bool socket_get_mode(PortSys* sys, const char* option, bool* value);
void socket_set_modes(const Value* port, PortSys* sys, const Value* spec);

// ---- port-like objects without a system record -----------------------------------
// Each answers false for objects that are not its ports.

// The sound port (ports/sound_port.cpp); load_sound_value answers load's
// hook for WAV data (core/hooks.h).
bool load_sound_value(const uint8_t* data, size_t n, Value* out);
bool open_sound_port(const Value* url, Value* out);
// Plays (insert) and stops (close).
bool insert_sound_port(const Value* port, const Value* value, Value* out);
bool close_sound_port(const Value* port, Value* out);
// How long wait blocks on a sound port: the milliseconds its sound still
// plays; -1 for objects that are not sound ports.
int64_t sound_port_wait_ms(const Value* port);

// The smtp mail port (ports/mail_port.cpp).
bool open_mail_port(const Value* spec, Value* out);
bool insert_port_like(const Value* port, const Value* value, Value* out);
bool close_port_like(const Value* port, Value* out);
