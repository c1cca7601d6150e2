/*
 * Reads microphone samples through OpenAL's capture calls. OpenFile has to succeed before Read
 * delivers anything, and the destructor closes the device.
 */
#include "audio/alcdatastream.h"

#include <AL/al.h>

#include <algorithm>

#include "utils/log.h"

namespace {

constexpr int kCaptureRate = 41100;

CaptureStreamFactory& Factory() {
  static CaptureStreamFactory factory;
  return factory;
}

}  // namespace

ALCDataStream::~ALCDataStream() {
  if (device) alcCaptureCloseDevice(device);
}

bool ALCDataStream::OpenFile(std::string name) {
  rate = kCaptureRate;
  format = AL_FORMAT_MONO16;
  // The last argument is the device's buffer size in samples; using the rate makes it hold one
  // second of sound.
  device = alcCaptureOpenDevice(name.c_str(), kCaptureRate, AL_FORMAT_MONO16, kCaptureRate);
  if (!device) {
    VLOG("Failed to open capture device " << name << " !");
    return false;
  }
  alcCaptureStart(device);
  return true;
}

int ALCDataStream::Read(int bytes, void* buffer) {
  if (!device) return 0;
  ALCint waiting = 0;
  alcGetIntegerv(device, ALC_CAPTURE_SAMPLES, 1, &waiting);
  // A mono 16-bit sample takes two bytes: with 1000 samples waiting and room for 4096 bytes, 1000
  // are read and 2000 is returned. It does not wait for more.
  int k = std::min(static_cast<int>(waiting), bytes / 2);
  if (k <= 0) return 0;
  alcCaptureSamples(device, buffer, k);
  return 2 * k;
}

#if VELTRANE_TEST_SEAMS
void SetCaptureStreamFactory(CaptureStreamFactory factory) {
  Factory() = std::move(factory);
}
#endif

std::unique_ptr<AudioDataStream> NewCaptureDataStream() {
  // A factory that is set replaces the OpenAL stream.
  if (Factory()) return Factory()();
  return std::make_unique<ALCDataStream>();
}
