// Loading: text to a block of values, with script header recognition.
#pragma once
#include <string>
#include <string_view>
#include "core/value.h"

// Scans the whole text into a new block (loaded flag set); when the block
// starts with the header keyword and a block, both are removed and the
// header block is stored in *header (none otherwise) when header is given.
// Text from a file names it: its blocks then remember the line of each
// value, and brackets, parens, braces or strings that do not balance raise
// a syntax error naming the file and line.
Value load_text(std::string_view text, Value* header = nullptr, const char* source_file = nullptr);
// Reads a file and loads it; raises access/cannot-open when it can't.
Value load_file(const std::string& path, Value* header = nullptr);
// Resolves a script-relative file name against system/script/path.
std::string resolve_script_path(std::string_view name);
// The two steps it is made of, shared with the file natives:
// the base directory, system/script/path when it holds a file! (or, with
// strings_count, a string!), else "./", cut to max_len bytes;
std::string script_base(bool strings_count, size_t max_len);
// and the rule: names starting with "/" stand as they are, "", "." and "./"
// are the base itself, any other name is appended to the base.
std::string resolve_against(std::string_view name, const std::string& base);
// Reads a whole file; false when it cannot be opened.
bool read_whole_file(const std::string& path, std::string& out);
