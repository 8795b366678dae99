// The window pump hook record; the window layer sets it when linked.
#include "core/window_hooks.h"

const WindowPump* g_window_pump = nullptr;
