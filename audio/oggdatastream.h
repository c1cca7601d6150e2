// OGG Vorbis files decoded with libvorbisfile; files of three or more channels come out as stereo.
#pragma once

#include <vorbis/vorbisfile.h>

#include <cstdio>
#include <string>

#include "audio/audiodatastream.h"

class OGGDataStream : public AudioDataStream {
 public:
  OGGDataStream();
  ~OGGDataStream() override;
  OGGDataStream(const OGGDataStream&) = delete;
  OGGDataStream& operator=(const OGGDataStream&) = delete;

  int GetALFormat() override { return format; }
  int GetSampleRate() override { return info ? static_cast<int>(info->rate) : 0; }
  bool OpenFile(std::string name) override;
  bool HasData() override { return file && !at_end; }
  int Read(int bytes, void* buffer) override;

  FILE* file = nullptr;
  OggVorbis_File vorbis;
  vorbis_info* info = nullptr;
  int format;
  bool at_end = false;

 private:
  // Mixes the file's channels, in Vorbis order, into left and right.
  int ReadDownmixed(int frames, void* out);
  // Ends the stream on a decoder result of 0 or an error; returns 0.
  int End(long result);
};
