// Line editing and history for a console on a terminal.
#pragma once
#include <string>

// Opens the editor on the terminal; false when line editing is not
// available, and the console then reads plain lines.
bool open_line_editor();
// The next line with its newline; false at the end of input.
bool read_edited_line(std::string& line);
void close_line_editor();
