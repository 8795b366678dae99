// Sound: sound objects decoded from WAV data (for load), and the sound port
// that open makes for sound:// urls. insert plays a sound object (or WAV
// bytes) asynchronously and records its playing time in the port's state;
// close stops it; wait asks how much of that time is left.
#include <strings.h>
#include "codec/wav.h"
#include "core/context.h"
#include "core/datatypes.h"
#include "core/series.h"
#include "core/symbols.h"
#include "natives/native.h"
#include "platform/clock.h"
#include "platform/sound_output.h"
#include "ports/port.h"

namespace {

// The port whose sound was started last, when it started and for how long
// it plays; the player has one sound at a time.
Context* g_playing = nullptr;
int64_t g_play_started_ms = 0;
int64_t g_play_ms = 0;

void add_field(Context* c, const char* name, const Value* v) { context_add(c, intern_symbol(name), v); }

Value make_sound_object(const WavInfo& info, const uint8_t* bytes) {
  Context* c = new_context(g_root, 8);
  Value v = make_word("sound");
  add_field(c, "type", &v);
  set_integer(&v, info.rate); add_field(c, "rate", &v);
  set_integer(&v, info.channels); add_field(c, "channels", &v);
  set_integer(&v, info.bits); add_field(c, "bits", &v);
  set_decimal(&v, 0.5); add_field(c, "volume", &v);
  v = make_binary(bytes + info.data_offset, info.data_size);
  add_field(c, "data", &v);
  Value obj;
  set_object(&obj, c);
  return obj;
}

bool is_sound_port(const Value* v) {
  if (!is_port(v) || native_port_sys(v)) return false;
  const Value* scheme = port_field(v, "scheme");
  return scheme && scheme->type == T_WORD && !strcasecmp(symbol_text(scheme->word.sym), "sound");
}

// An integer field of the sound object, or fallback when it is missing or
// holds anything else.
int64_t int_field(const Value* sound, const char* name, int64_t fallback) {
  const Value* f = port_field(sound, name);
  return f && f->type == T_INTEGER ? f->i : fallback;
}

// Milliseconds the bytes play for: length x 1000 / (channels x rate x bytes
// per sample), in integers; 0 when that divisor is not positive.
int64_t playing_time(int64_t length, int64_t rate, int64_t channels, int64_t bits) {
  __int128 divisor = (__int128)channels * rate * (bits / 8);
  if (divisor <= 0 || length <= 0) return 0;
  return (int64_t)((__int128)length * 1000 / divisor);
}

}  // namespace

// RIFF/WAVE bytes always give their answer here: a sound object, or none
// for a WAV file without usable samples (never a scan of its bytes as text).
bool load_sound_value(const uint8_t* data, size_t n, Value* out) {
  WavInfo info;
  if (read_wav(data, n, &info)) *out = make_sound_object(info, data);
  else set_none(out);
  return true;
}

bool open_sound_port(const Value* url, Value* out) {
  Context* c = new_context(g_root, 16);
  Value v = make_word("sound");
  add_field(c, "scheme", &v);
  set_none(&v);
  for (const char* name : {"host", "port-id", "user", "pass", "target", "path"}) add_field(c, name, &v);
  add_field(c, "url", url);
  for (const char* name : {"data", "state", "size", "status"}) add_field(c, name, &v);
  set_logic(&v, true); add_field(c, "__port", &v);
  set_none(&v); add_field(c, "locals", &v);
  set_object(out, c);
  return true;
}

bool insert_sound_port(const Value* port, const Value* value, Value* out) {
  if (!is_sound_port(port)) return false;
  *out = *port;
  Value sound = *value;
  if (sound.type == T_BINARY) {
    std::string_view b = value_bytes(&sound);
    WavInfo info;
    if (!read_wav((const uint8_t*)b.data(), b.size(), &info)) return true;
    sound = make_sound_object(info, (const uint8_t*)b.data());
  }
  if (sound.type != T_OBJECT || !sound.ctx) return true;
  Value data;
  set_none(&data);
  if (const Value* d = port_field(&sound, "data")) data = *d;
  int64_t rate = int_field(&sound, "rate", 0);
  int64_t channels = int_field(&sound, "channels", 1);
  int64_t bits = int_field(&sound, "bits", 16);
  int64_t length = data.type == T_BINARY ? value_len(&data) : 0;
  int64_t ms = playing_time(length, rate, channels, bits);
  Value state;
  set_integer(&state, ms);
  set_port_field(port, "data", &data);
  set_port_field(port, "state", &state);
  if (length > 0 && rate > 0 && rate <= UINT32_MAX && channels > 0 && channels <= UINT32_MAX && bits > 0 &&
      bits <= UINT32_MAX) {
    std::string_view b = value_bytes(&data);
    play_samples((const uint8_t*)b.data(), b.size(), (uint32_t)rate, (uint32_t)channels, (uint32_t)bits);
    g_playing = port->ctx;
    g_play_started_ms = monotonic_ms();
    g_play_ms = ms;
  }
  return true;
}

bool close_sound_port(const Value* port, Value* out) {
  if (!is_sound_port(port)) return false;
  stop_samples();
  g_playing = nullptr;
  Value none;
  set_none(&none);
  set_port_field(port, "state", &none);
  set_none(out);
  return true;
}

// How long wait blocks on a sound port: what is left of its sound's playing
// time (0 once another sound replaced it or it was closed); -1 for objects
// that are not sound ports.
int64_t sound_port_wait_ms(const Value* port) {
  if (!is_sound_port(port)) return -1;
  const Value* state = port_field(port, "state");
  if (!state || state->type != T_INTEGER || state->i <= 0 || port->ctx != g_playing) return 0;
  int64_t left = g_play_ms - (monotonic_ms() - g_play_started_ms);
  return left > 0 ? left : 0;
}
