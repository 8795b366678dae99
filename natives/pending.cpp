// Natives whose subsystems are not built yet (requesters, windows). Each
// has its row, so the word exists and names itself, and calling it says
// plainly that it is not implemented. This family comes last in the table:
// a row that a subsystem adds earlier in the table takes precedence by name.
#include "core/symbols.h"
#include "eval/func.h"
#include "natives/native.h"

namespace {

Value* n_pending(Value* r, Value* a, int) {
  const char* name = g_current_native && g_current_native->row ? g_current_native->row->name : "?";
  raise_error("native-not-implemented", name);
}

const NativeRow rows[] = {
    {"request-file", "/title title-line /file name /filter filt /keep /only /path /save", n_pending},
    {"local-request-file", "parms", n_pending},
    {"alert", "message", n_pending},
    {"rude", "spec /no-wait", n_pending},
    {"unview", "/all /only face", n_pending},
    {"show", "face", n_pending},
    {"hide", "face /show", n_pending},
    {"do-events", "", n_pending},
    {"get-face", "face", n_pending},
    {"set-face", "face value", n_pending},
    {"layout", "spec", n_pending},
    {"stylize", "spec", n_pending},
    {"init-view-system", "", n_pending},
};

}  // namespace

NATIVE_FAMILY(pending_natives_family, rows);
