// The protocol clients that read and write urls. Each read gives its
// result value and false on any failure; none of them raises an error.
#pragma once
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
