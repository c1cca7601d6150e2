#include "audio/oggdatastream.h"

#include <AL/al.h>

#include <algorithm>
#include <cmath>

#include "utils/log.h"
#include "utils/regularfile.h"

namespace {

size_t ReadFile(void* ptr, size_t size, size_t count, void* file) {
  return fread(ptr, size, count, static_cast<FILE*>(file));
}
int SeekFile(void* file, ogg_int64_t offset, int whence) {
  if (!file) return -1;
  return fseek(static_cast<FILE*>(file), static_cast<long>(offset), whence);
}
int CloseFile(void* file) {
  return fclose(static_cast<FILE*>(file));
}
long TellFile(void* file) {
  return ftell(static_cast<FILE*>(file));
}

// Where each channel of a Vorbis stream sits (the Vorbis I channel order); beyond eight channels
// the order is the application's, so only the first two are taken, as left and right. One and two
// channels come up in a chained file whose first link has more.
enum Speaker { kLeft, kRight, kCentre, kRearLeft, kRearRight, kRearCentre, kLfe, kNone };
Speaker SpeakerOf(int channels, int i) {
  static const Speaker kOrder[9][8] = {
      {},
      {kCentre},
      {kLeft, kRight},
      {kLeft, kCentre, kRight},
      {kLeft, kRight, kRearLeft, kRearRight},
      {kLeft, kCentre, kRight, kRearLeft, kRearRight},
      {kLeft, kCentre, kRight, kRearLeft, kRearRight, kLfe},
      {kLeft, kCentre, kRight, kRearLeft, kRearRight, kRearCentre, kLfe},
      {kLeft, kCentre, kRight, kRearLeft, kRearRight, kRearLeft, kRearRight, kLfe},
  };
  if (channels > 8) return i == 0 ? kLeft : i == 1 ? kRight : kNone;
  return kOrder[channels][i];
}

// The share of each speaker in the left and right mix, by Speaker; the low-frequency channel is
// left out.
const float kSide = 0.70710678f;
const float kWeights[][2] = {{1, 0},     {0, 1},       {kSide, kSide}, {kSide, 0},
                             {0, kSide}, {0.5f, 0.5f}, {0, 0},         {0, 0}};

void PutSample(float v, unsigned char* out) {
  int s = static_cast<int>(std::lrint(v * 32768.0f));
  s = std::min(32767, std::max(-32768, s));
  out[0] = static_cast<unsigned char>(s & 0xff);
  out[1] = static_cast<unsigned char>((s >> 8) & 0xff);
}

}  // namespace

OGGDataStream::OGGDataStream() : format(AL_FORMAT_STEREO16) {}

OGGDataStream::~OGGDataStream() {
  if (file) ov_clear(&vorbis);
}

bool OGGDataStream::OpenFile(std::string name) {
  VLOG("OGGDataStream::OpenFile " << name);
  std::string why;
  FILE* f = utils::OpenRegularStream(name, &why);
  if (!f) {
    VLOG("cannot open " << name << ": " << why);
    return false;
  }
  VLOG("ov_open_callbacks");
  ov_callbacks callbacks = {ReadFile, SeekFile, CloseFile, TellFile};
  if (ov_open_callbacks(f, &vorbis, nullptr, 0, callbacks) < 0) {
    VLOG("cannot open " << name << ": not an Ogg Vorbis stream");
    fclose(f);
    return false;
  }
  file = f;
  VLOG("ov_info");
  info = ov_info(&vorbis, -1);
  VLOG("ov_comment");
  ov_comment(&vorbis, -1);
  if (info->channels == 1) {
    format = AL_FORMAT_MONO16;
  } else {
    format = AL_FORMAT_STEREO16;
    if (info->channels != 2)
      VLOG("Invalid number of channels in the ogg file! The file will not play correctly");
  }
  VLOG("OGGDataStream::OpenFile success " << name);
  return true;
}

int OGGDataStream::Read(int bytes, void* buffer) {
  if (!file || at_end) return 0;
  int frame = format == AL_FORMAT_MONO16 ? 2 : 4;
  int frames = bytes / frame;
  if (frames <= 0) return 0;
  if (info->channels > 2) return ReadDownmixed(frames, buffer);
  int bitstream = 0;
  long r = ov_read(&vorbis, static_cast<char*>(buffer), frames * frame, 0, 2, 1, &bitstream);
  if (r <= 0) return End(r);
  return static_cast<int>(r);
}

int OGGDataStream::ReadDownmixed(int frames, void* out) {
  float** pcm = nullptr;
  int bitstream = 0;
  long n = ov_read_float(&vorbis, &pcm, frames, &bitstream);
  if (n <= 0) return End(n);
  // The link just read: each link of a chained file has its own channel count.
  const vorbis_info* link = ov_info(&vorbis, bitstream);
  int channels = link ? link->channels : 0;
  if (channels <= 0) return End(OV_EBADLINK);
  float wl[256], wr[256];  // a Vorbis stream has at most 255 channels
  float left_sum = 0, right_sum = 0;
  for (int c = 0; c < channels; ++c) {
    Speaker speaker = SpeakerOf(channels, c);
    wl[c] = kWeights[speaker][0];
    wr[c] = kWeights[speaker][1];
    left_sum += wl[c];
    right_sum += wr[c];
  }
  auto* bytes = static_cast<unsigned char*>(out);
  for (long i = 0; i < n; ++i) {
    float left = 0, right = 0;
    for (int c = 0; c < channels; ++c) {
      left += wl[c] * pcm[c][i];
      right += wr[c] * pcm[c][i];
    }
    PutSample(left / left_sum, bytes + i * 4);
    PutSample(right / right_sum, bytes + i * 4 + 2);
  }
  return static_cast<int>(n * 4);
}

int OGGDataStream::End(long result) {
  if (result == OV_EBADLINK) VLOG("OGG error: OV_EBADLINK");
  if (result == OV_HOLE) VLOG("OGG error: OV_HOLE");
  at_end = true;
  return 0;
}
