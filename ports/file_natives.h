// Handlers of the file-system family, spread over the files of ports/ by
// concern and collected into one table in ports/file_system.cpp.
#pragma once
#include <string>
#include "core/value.h"

Value* n_clean_path(Value* r, Value* a, int count);
Value* n_split_path(Value* r, Value* a, int count);
Value* n_dirize(Value* r, Value* a, int count);
Value* n_suffix_q(Value* r, Value* a, int count);
Value* n_to_local_file(Value* r, Value* a, int count);
Value* n_to_kelvo_file(Value* r, Value* a, int count);

Value* n_get_env(Value* r, Value* a, int count);
Value* n_set_env(Value* r, Value* a, int count);
Value* n_list_env(Value* r, Value* a, int count);

Value* n_save(Value* r, Value* a, int count);

// The load hook for directories: a block of file! names for a path ending
// in "/".
bool read_directory_value(const std::string& path, Value* out);
