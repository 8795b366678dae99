// Sound output through ALSA's "default" device. The player thread never
// touches the collector's memory: it owns a malloc'd copy of the samples,
// and the interpreter's thread only sets its stop flag and joins it. ALSA's
// own diagnostics are silenced, so a machine without sound stays quiet.
//
// libasound is opened at the first sound played, not linked: most scripts
// never play one, and mapping and relocating it was a share of every start.
// A machine without it is a machine without a sound device.
#include "platform/sound_output.h"
#include <alsa/asoundlib.h>
#include <pthread.h>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include "platform/clock.h"
#include "platform/shared_library.h"

namespace {

struct AlsaApi {
  decltype(&snd_pcm_open) open;
  decltype(&snd_pcm_set_params) set_params;
  decltype(&snd_pcm_close) close;
  decltype(&snd_pcm_writei) writei;
  decltype(&snd_pcm_recover) recover;
  decltype(&snd_pcm_delay) delay;
  decltype(&snd_pcm_state) state;
  decltype(&snd_pcm_start) start;
  decltype(&snd_pcm_drop) drop;
  decltype(&snd_lib_error_set_handler) set_error_handler;
};

AlsaApi g_alsa;

bool open_alsa() {
  void* lib = open_shared_library("libasound.so.2");
  return find_export(lib, "snd_pcm_open", &g_alsa.open) &&
         find_export(lib, "snd_pcm_set_params", &g_alsa.set_params) &&
         find_export(lib, "snd_pcm_close", &g_alsa.close) &&
         find_export(lib, "snd_pcm_writei", &g_alsa.writei) &&
         find_export(lib, "snd_pcm_recover", &g_alsa.recover) &&
         find_export(lib, "snd_pcm_delay", &g_alsa.delay) &&
         find_export(lib, "snd_pcm_state", &g_alsa.state) &&
         find_export(lib, "snd_pcm_start", &g_alsa.start) &&
         find_export(lib, "snd_pcm_drop", &g_alsa.drop) &&
         find_export(lib, "snd_lib_error_set_handler", &g_alsa.set_error_handler);
}

struct Job {
  uint8_t* samples;
  size_t frames;
  size_t frame_bytes;
  uint32_t rate, channels;
  snd_pcm_format_t format;
  std::atomic<bool> stop;
};

pthread_t g_player;
Job* g_job = nullptr;  // the job of the player thread not yet joined

void quiet_alsa(const char*, int, const char*, int, const char*, ...) {}

void feed_device(Job* job) {
  snd_pcm_t* pcm;
  if (g_alsa.open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, 0) < 0) return;
  // Up to a tenth of a second queued, so a stop is heard promptly.
  if (g_alsa.set_params(pcm, job->format, SND_PCM_ACCESS_RW_INTERLEAVED, job->channels, job->rate, 1, 100000) < 0) {
    g_alsa.close(pcm);
    return;
  }
  size_t chunk = job->rate / 20 ? job->rate / 20 : 1;
  size_t done = 0;
  while (done < job->frames && !job->stop) {
    size_t want = job->frames - done < chunk ? job->frames - done : chunk;
    snd_pcm_sframes_t w = g_alsa.writei(pcm, job->samples + done * job->frame_bytes, want);
    if (w < 0) w = g_alsa.recover(pcm, (int)w, 1);
    if (w < 0) break;
    done += (size_t)w;
  }
  // Let the queued samples play out unless stopped; polling, not draining,
  // so a stop still cuts them short.
  while (!job->stop) {
    snd_pcm_sframes_t delay = 0;
    if (g_alsa.delay(pcm, &delay) < 0 || delay <= 0) break;
    if (g_alsa.state(pcm) != SND_PCM_STATE_RUNNING) {
      g_alsa.start(pcm);
      if (g_alsa.state(pcm) != SND_PCM_STATE_RUNNING) break;
    }
    sleep_ms(10);
  }
  g_alsa.drop(pcm);
  g_alsa.close(pcm);
}

void* player_main(void* arg) {
  Job* job = (Job*)arg;
  feed_device(job);
  return nullptr;
}

bool pcm_format(uint32_t bits, snd_pcm_format_t* out) {
  switch (bits) {
    case 8: *out = SND_PCM_FORMAT_U8; return true;
    case 16: *out = SND_PCM_FORMAT_S16_LE; return true;
    case 24: *out = SND_PCM_FORMAT_S24_3LE; return true;
    case 32: *out = SND_PCM_FORMAT_S32_LE; return true;
    default: return false;
  }
}

}  // namespace

void stop_samples() {
  if (!g_job) return;
  g_job->stop = true;
  pthread_join(g_player, nullptr);
  std::free(g_job->samples);
  g_job->~Job();
  std::free(g_job);
  g_job = nullptr;
}

void play_samples(const uint8_t* samples, size_t n, uint32_t rate, uint32_t channels, uint32_t bits) {
  stop_samples();
  snd_pcm_format_t format;
  if (!pcm_format(bits, &format) || rate == 0 || channels == 0 || channels > 64) return;
  size_t frame_bytes = (size_t)channels * (bits / 8);
  size_t frames = n / frame_bytes;
  if (frames == 0) return;
  // ALSA stays quiet, and the player has let go of the device before the
  // process tears down what the thread may still be using.
  static const bool ready = open_alsa() && (g_alsa.set_error_handler(quiet_alsa), std::atexit(stop_samples), true);
  if (!ready) return;
  uint8_t* copy = (uint8_t*)std::malloc(frames * frame_bytes);
  if (!copy) return;
  std::memcpy(copy, samples, frames * frame_bytes);
  void* place = std::malloc(sizeof(Job));
  if (!place) { std::free(copy); return; }
  Job* job = new (place) Job{copy, frames, frame_bytes, rate, channels, format, {false}};
  if (pthread_create(&g_player, nullptr, player_main, job) != 0) {
    std::free(copy);
    job->~Job();
    std::free(job);
    return;
  }
  g_job = job;
}
