/*
 * Tops up the capture ring through a fixed read buffer; two bytes make one sample, and an empty or
 * negative read adds nothing and ends the loop.
 */
#include "audio/audiocapturestream.h"

#include <cstdint>

void AudioCaptureStream::Drain() {
  if (!data_stream) return;
  for (;;) {
    int got = data_stream->Read(kReadBufferBytes, read_buffer.data());
    int samples = got > 0 ? got / 2 : 0;
    WriteVisualizerBufferChunk(write_position, samples, reinterpret_cast<const int16_t*>(read_buffer.data()));
    write_position += samples;
    if (got < kReadBufferBytes) return;
  }
}
