// Playing PCM samples on the sound device, asynchronously: play returns at
// once and a player thread feeds the device. One sound plays at a time; a
// new one stops the one before. Without a usable device (none present, or
// a format it cannot take) nothing is heard and nothing fails.
#pragma once
#include <cstddef>
#include <cstdint>

// Interleaved little-endian samples of 8 (unsigned), 16, 24 or 32 bits.
// The bytes are copied before play returns.
void play_samples(const uint8_t* samples, size_t n, uint32_t rate, uint32_t channels, uint32_t bits);
// Stops any sound playing and waits for the player to let go of the device.
void stop_samples();
