// The protocol clients that read and write urls. Each read gives its
// result value and false on any failure; none of them raises an error.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include "core/value.h"

// The body of a GET, or null on failure or an empty body.
Series* web_get(std::string_view url);

// How a read delivers bytes.
struct ReadMode {
  bool binary = false;
  bool lines = false;
};

// A file (delivered by mode), or a block of files for a directory.
bool ftp_read(std::string_view url, const ReadMode& mode, Value* out);
// Stores (or appends) the bytes; true when the server confirmed them.
bool ftp_write(std::string_view url, std::string_view data, bool append);
bool ftp_is_dir(std::string_view url);
// A block of message strings.
bool pop_read(std::string_view url, Value* out);
bool imap_read(std::string_view url, Value* out);
// read, write and dir? of a url, by the client of its scheme; part < 0 when
// /part was not given. Each answers true, leaving none in out when the url
// could not be read or written.
bool url_read(const Value* url, Value* out, bool binary, bool lines, int64_t part);
bool url_write(const Value* url, const Value* data, Value* out, bool append, bool lines);
bool url_is_dir(const Value* url);
// The text of a url for load (its hook in core/hooks.h).
bool fetch_url_text(const Value* url, std::string& out);
