// Whole-file writes that never leave a half-written file behind a report of
// success, shared by write, save and the file tests.
#pragma once
#include <string>
#include <string_view>
#include <vector>

// Replaces the file's contents with the pieces. The data goes to a temporary
// file beside the target that is renamed over it once every byte is written
// and closed, so a failure leaves the old contents as they were. Files that
// cannot be replaced that way (devices, pipes, files with several links, or
// a directory we may not create files in) are written in place, after the
// space for the new contents is reserved, so a full disk leaves them whole.
bool replace_file(const std::string& path, const std::vector<std::string_view>& pieces);
// Appends the pieces; a failed append is cut back to the old length.
bool append_file(const std::string& path, const std::vector<std::string_view>& pieces);
