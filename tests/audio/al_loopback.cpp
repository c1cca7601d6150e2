/*
 * Looks up the two ALC_SOFT_loopback functions at run time, opens a loopback device with a current
 * context, and mixes samples on request. The constructor must run first, since Render() calls
 * through a pointer it fills in. A failed step is recorded as a test failure, and the handles not
 * obtained stay null, which the destructor and Render() check.
 */
#include "tests/audio/al_loopback.h"

#include <AL/alext.h>
#include <gtest/gtest.h>

namespace audiotest {

namespace {
LPALCLOOPBACKOPENDEVICESOFT open_loopback = nullptr;
LPALCRENDERSAMPLESSOFT render_samples = nullptr;
}  // namespace

LoopbackContext::LoopbackContext() {
  open_loopback =
      reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
  render_samples =
      reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
  if (!open_loopback || !render_samples) {
    ADD_FAILURE() << "ALC_SOFT_loopback is missing";
    return;
  }
  device = open_loopback(nullptr);
  if (!device) {
    ADD_FAILURE() << "no loopback device";
    return;
  }
  // Pairs of name and value, ended by a single 0. A loopback device has no hardware to take a
  // format from, so channels, sample type and rate are all given.
  const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                               ALC_STEREO_SOFT,
                               ALC_FORMAT_TYPE_SOFT,
                               ALC_SHORT_SOFT,
                               ALC_FREQUENCY,
                               kRate,
                               0};
  context = alcCreateContext(device, attributes);
  if (!context || !alcMakeContextCurrent(context)) ADD_FAILURE() << "no loopback context";
}

LoopbackContext::~LoopbackContext() {
  // The context is released before it is destroyed, and the device is closed last because the
  // context lives on it.
  alcMakeContextCurrent(nullptr);
  if (context) alcDestroyContext(context);
  if (device) alcCloseDevice(device);
}

std::vector<int16_t> LoopbackContext::Render(int frames) {
  // Two samples per frame, left and right interleaved. Without a device the result is silence of
  // the same length.
  std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
  if (device) render_samples(device, out.data(), frames);
  return out;
}

}  // namespace audiotest
