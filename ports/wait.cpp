// wait: blocks until ports can be read, a time has passed, or the window
// layer's loop ends. Ports are polled in slices so that, while windows are
// open, their events are handled between polls; ports that became ready get
// their awake function called.
#include <algorithm>
#include <cmath>
#include <vector>
#include "core/datatypes.h"
#include "core/hooks.h"
#include "core/series.h"
#include "eval/eval.h"
#include "natives/native.h"
#include "platform/clock.h"
#include "platform/net.h"
#include "ports/port.h"
#include "ports/port_natives.h"


namespace {

// Ports are polled this long between looks at the window layer; while a
// window is open the slices are as short as the pump's step, so windows stay
// responsive while a script waits on the network.
constexpr int kPortSliceMs = 200;
constexpr int kPumpStepMs = 10;
constexpr size_t kMaxPorts = 64;
// Waits longer than this (about 3000 years) are waits without end.
constexpr int64_t kLongestWaitMs = INT64_C(1) << 50;

// Handles queued window events; true while a window is open.
bool pump_events() { return g_hooks.window_pump && g_hooks.window_pump(false); }

// Waits ms while the window layer handles its events every 10 ms. With no
// window open nothing can arrive for it, so the rest is one sleep.
void pause_with_events(int64_t ms) {
  int64_t deadline = monotonic_ms() + std::min(ms, kLongestWaitMs);
  for (;;) {
    int64_t left = deadline - monotonic_ms();
    if (left <= 0) return;
    if (!pump_events()) {
      sleep_ms(left);
      return;
    }
    sleep_ms(std::min<int64_t>(left, kPumpStepMs));
  }
}

int64_t seconds_ms(double seconds) {
  double ms = seconds * 1000.0;
  if (!(ms > 0)) return 0;
  return ms >= (double)kLongestWaitMs ? kLongestWaitMs : (int64_t)ms;
}

// The milliseconds a wait value stands for: integer and decimal seconds, or
// a time; -1 for values that are not times.
int64_t wait_ms(const Value* v) {
  switch (v->type) {
    case T_INTEGER: return seconds_ms((double)v->i);
    case T_DECIMAL: return seconds_ms(v->d);
    case T_TIME: return seconds_ms((double)v->i + v->nanos / 1e9);
    default: return -1;
  }
}

struct WaitPort {
  Value port;
  PortSys* sys;
};

bool ready_at_once(const PortSys* sys) {
  return sys->kind == PK_FILE || sys->kind == PK_CONSOLE || sys->socket < 0 || (sys->buffer && sys->buffer->len > 0);
}

// The ports that can be read now or within ms, in list order. Ports that
// need no socket to answer (files, closed sockets, buffered bytes) make the
// answer at once without polling the others.
std::vector<size_t> ready_ports(std::vector<WaitPort>& ports, int ms) {
  std::vector<size_t> ready;
  for (size_t i = 0; i < ports.size(); i++) {
    refresh_port_timeout(ports[i].sys, &ports[i].port);
    if (ready_at_once(ports[i].sys)) ready.push_back(i);
  }
  if (!ready.empty()) return ready;
  int fds[kMaxPorts];
  bool readable[kMaxPorts];
  for (size_t i = 0; i < ports.size(); i++) fds[i] = ports[i].sys->socket;
  if (net_poll_readable(fds, (int)ports.size(), readable, ms) > 0)
    for (size_t i = 0; i < ports.size(); i++)
      if (readable[i]) ready.push_back(i);
  return ready;
}

// Polls until a port is ready: for limit_ms at most, without looking at
// windows, or with no limit (limit_ms < 0) handling window events between
// slices.
std::vector<size_t> poll_ports(std::vector<WaitPort>& ports, int64_t limit_ms) {
  if (limit_ms >= 0) {
    int64_t deadline = monotonic_ms() + limit_ms;
    for (;;) {
      int64_t left = std::max<int64_t>(0, deadline - monotonic_ms());
      std::vector<size_t> ready = ready_ports(ports, (int)std::min<int64_t>(left, kPortSliceMs));
      if (!ready.empty() || monotonic_ms() >= deadline) return ready;
    }
  }
  int slice = kPortSliceMs;
  for (;;) {
    std::vector<size_t> ready = ready_ports(ports, slice);
    if (!ready.empty()) return ready;
    slice = pump_events() ? kPumpStepMs : kPortSliceMs;
  }
}

void call_awake(const Value* port) {
  Value* awake = port_field(port, "awake");
  if (!awake || (awake->type != T_FUNCTION && awake->type != T_NATIVE)) return;
  Value fn = *awake, arg = *port, ignored;
  call_value(&ignored, &fn, &arg, 1);
}

Value* wait_block(Value* r, const Value* block, bool all) {
  Value reduced;
  reduce_value(&reduced, block);
  std::vector<WaitPort> ports;
  int64_t limit = 0;
  bool timed = false;
  Value* cells = value_cells(&reduced);
  int32_t n = value_len(&reduced);
  for (int32_t i = 0; i < n; i++) {
    if (PortSys* sys = native_port_sys(&cells[i])) {
      if (ports.size() < kMaxPorts) ports.push_back({cells[i], sys});
      continue;
    }
    int64_t ms = wait_ms(&cells[i]);
    if (ms < 0) continue;
    limit = std::min(limit + ms, kLongestWaitMs);
    timed = true;
  }
  if (ports.empty()) {
    if (limit > 0) pause_with_events(limit);
    else if (n == 0 && g_hooks.window_pump) g_hooks.window_pump(true);
    return ret_none(r);
  }
  std::vector<size_t> ready = poll_ports(ports, timed ? limit : -1);
  if (ready.empty()) return ret_none(r);
  for (size_t i : ready) call_awake(&ports[i].port);
  if (!all) return ret_value(r, &ports[ready[0]].port);
  *r = make_block((int32_t)ready.size());
  for (size_t i : ready) series_append_cell(r->ser, &ports[i].port);
  return r;
}

}  // namespace

Value* n_wait(Value* r, Value* a, int count) {
  const Value* v = &a[0];
  if (PortSys* sys = native_port_sys(v)) {
    std::vector<WaitPort> one{{*v, sys}};
    poll_ports(one, -1);
    Value port = *v;
    call_awake(&port);
    return ret_value(r, &port);
  }
  if (is_port(v)) {
    int64_t ms = sound_port_wait_ms(v);
    if (ms < 0) {
      Value* state = port_field(v, "state");
      ms = state && state->type == T_INTEGER ? state->i : 0;
    }
    if (ms > 0) pause_with_events(ms);
    return ret_none(r);
  }
  if (v->type == T_BLOCK) return wait_block(r, v, refinement(a, count, "all").on);
  if (v->type == T_NONE) {
    pump_events();
    return ret_none(r);
  }
  int64_t ms = wait_ms(v);
  if (ms > 0) pause_with_events(ms);
  return ret_none(r);
}

