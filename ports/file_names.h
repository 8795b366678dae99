// File names: from the language's notation to local paths and back. The
// language writes names the way the system does ("/" separators, names
// starting with "/" absolute); relative names are taken from the script
// directory held in system/script/path.
#pragma once
#include <string>
#include <string_view>
#include "core/value.h"

// The local path of a name opened as a port: the script directory is
// system/script/path when it is a file or a string.
std::string resolve_port_name(std::string_view name);
// The local path of a file-system native's argument: the script directory
// counts only when system/script/path is a file; a value that is neither a
// file nor a string stands for the script directory itself.
std::string resolve_file_value(const Value* v);
// Drops "." segments and lets ".." remove the segment before it; "." when
// nothing is left.
std::string normalise_path(std::string_view path);
// The working directory, "/", and a relative path; absolute paths unchanged.
std::string absolute_path(const std::string& local);
