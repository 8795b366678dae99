// Hooks between the series natives and the port layer, and between read,
// write and save and the layers that handle urls and images. The port layer
// defines the port_* hooks; a series native calls its hook first and, when
// the hook answers true, returns the hook's result as its own.
#pragma once
#include <cstdint>
#include <string>
#include "core/value.h"

// first on a port: accepts a connection on a listening tcp port, raises
// invalid-action "first" on any other native port. False for a value that
// is not a native port.
bool port_first(const Value* port, Value* out) __attribute__((weak));
// length? of any port object (0 for all but file ports). False for values
// that are not ports.
bool port_length(const Value* port, Value* out) __attribute__((weak));
// copy on a port reads from it; part is the /part argument, or null when
// /part was not given. False for values that are not ports.
bool port_copy(const Value* port, const Value* part, Value* out) __attribute__((weak));
// insert (and append) on a port writes the value; the result is the port,
// or none when the bytes could not be written. False for non-ports.
bool port_insert(const Value* port, const Value* value, Value* out) __attribute__((weak));

// read and write of urls, by the protocol clients. part < 0 when /part was
// not given. False when the url was not handled (the result is then none).
bool url_read(const Value* url, Value* out, bool binary, bool lines, int64_t part) __attribute__((weak));
bool url_write(const Value* url, const Value* data, Value* out, bool append, bool lines) __attribute__((weak));
// dir? of an ftp url.
bool url_is_dir(const Value* url) __attribute__((weak));

// The PNG file for an image! value; false when it cannot be encoded.
bool encode_image_png(const Value* image, std::string& out) __attribute__((weak));
