// The hook record, filled with the layers this program is built with. A
// null field is a layer not built yet: its callers do without it.
#include "core/hooks.h"
#include "image/image_hooks.h"
#include "natives/series_common.h"
#include "ports/ffi.h"
#include "ports/file_natives.h"
#include "ports/port.h"
#include "ports/port_natives.h"
#include "ports/url_clients.h"
#include "rude/event_pump.h"
#include "rude/face_render.h"

const Hooks g_hooks = {
    .decode_image_value = decode_image_value,
    .load_sound_value = load_sound_value,
    .read_directory_value = read_directory_value,
    .fetch_url_text = fetch_url_text,
    .load_library_value = load_library_value,
    .encode_image_png = encode_image_png,

    .port_first = port_first,
    .port_length = port_length,
    .port_copy = port_copy,
    .port_insert = port_insert,

    .call_routine = call_routine,
    .make_routine_value = make_routine_value,
    .make_struct_value = make_struct_value,
    .struct_get_field = struct_get_field,
    .struct_set_field = struct_set_field,
    .struct_element = struct_element,
    .mold_struct_value = mold_struct_value,

    .render_face_image = render_face_image,
    .window_pump = pump_for_wait,

    .insert_into = series_natives::insert_into,
};
