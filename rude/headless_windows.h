// The headless window system: windows are records, painting goes into image
// buffers through our own rasteriser and glyphs, time is a virtual clock,
// and input is queued by tests. Beyond the common interface, tests inject
// user input, answer file dialogs, and read the message boxes shown and the
// pixels of a window.
#pragma once
#include <string>
#include <string_view>
#include <vector>
#include "core/image.h"
#include "platform/window_system.h"

extern const WindowSystem kHeadlessWindows;

// User input, queued for the next pump. Mouse points are in the window's
// client area; the control under the point receives them (the last created
// on top). Keys go to the control with the focus; text is what the key
// types into an edit control.
void headless_mouse(WinHandle top, MouseAct act, int x, int y, Modifiers m);
void headless_key(Key key, Modifiers m, std::string_view text);
void headless_close(WinHandle top);
void headless_resize(WinHandle top, int w, int h);

// The answer the next file dialog gives: the chosen paths, or a cancel.
void headless_answer_file_dialog(bool chosen, std::vector<std::string> paths);
// The last file dialog asked for (null before the first).
const FileDialogRequest* headless_last_file_dialog();
// Texts of the message boxes shown since the last call.
std::vector<std::string> headless_take_messages();

struct HeadlessWindowInfo {
  std::string title;
  bool visible;
  bool live;
  int x, y, w, h;
};
HeadlessWindowInfo headless_window_info(WinHandle win);
// Paints whatever is pending and returns a copy of the window's pixels.
ImageBuf* headless_snapshot(WinHandle top);
