// Sound output through ALSA's "default" device. The player thread never
// touches the collector's memory: it owns a malloc'd copy of the samples,
// and the interpreter's thread only sets its stop flag and joins it. ALSA's
// own diagnostics are silenced, so a machine without sound stays quiet.
#include "platform/sound_output.h"
#include <alsa/asoundlib.h>
#include <pthread.h>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include "platform/clock.h"

namespace {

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
  if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, 0) < 0) return;
  // Up to a tenth of a second queued, so a stop is heard promptly.
  if (snd_pcm_set_params(pcm, job->format, SND_PCM_ACCESS_RW_INTERLEAVED, job->channels, job->rate, 1, 100000) < 0) {
    snd_pcm_close(pcm);
    return;
  }
  size_t chunk = job->rate / 20 ? job->rate / 20 : 1;
  size_t done = 0;
  while (done < job->frames && !job->stop) {
    size_t want = job->frames - done < chunk ? job->frames - done : chunk;
    snd_pcm_sframes_t w = snd_pcm_writei(pcm, job->samples + done * job->frame_bytes, want);
    if (w < 0) w = snd_pcm_recover(pcm, (int)w, 1);
    if (w < 0) break;
    done += (size_t)w;
  }
  // Let the queued samples play out unless stopped; polling, not draining,
  // so a stop still cuts them short.
  while (!job->stop) {
    snd_pcm_sframes_t delay = 0;
    if (snd_pcm_delay(pcm, &delay) < 0 || delay <= 0) break;
    if (snd_pcm_state(pcm) != SND_PCM_STATE_RUNNING) {
      snd_pcm_start(pcm);
      if (snd_pcm_state(pcm) != SND_PCM_STATE_RUNNING) break;
    }
    sleep_ms(10);
  }
  snd_pcm_drop(pcm);
  snd_pcm_close(pcm);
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
  static bool prepared = (snd_lib_error_set_handler(quiet_alsa), std::atexit(stop_samples), true);
  (void)prepared;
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
