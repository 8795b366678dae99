// The monotonic clock and sleeping, over steady_clock and nanosleep.
#include "platform/clock.h"
#include <time.h>
#include <cerrno>
#include <chrono>

int64_t monotonic_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void sleep_ms(int64_t ms) {
  if (ms <= 0) return;
  timespec t{(time_t)(ms / 1000), (long)(ms % 1000) * 1000000L};
  while (nanosleep(&t, &t) != 0 && errno == EINTR) {
  }
}
