/*
 * Encodes generated samples into Ogg Vorbis files for tests. WriteTone() supplies a sine to
 * WriteOgg(), which feeds libvorbisenc in chunks, turns the finished blocks into packets and the
 * packets into pages, and lets WritePages() put these into the file. The header packets go first
 * and an empty chunk ends the stream.
 */
#include "tests/audio/ogg_writer.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "utils/pi.h"

namespace audiotest {

namespace {

// Without flush only pages that libogg holds to be full are written; with flush the unfinished one
// goes out too.
void WritePages(ogg_stream_state& os, FILE* f, bool flush) {
  ogg_page page;
  while (flush ? ogg_stream_flush(&os, &page) : ogg_stream_pageout(&os, &page)) {
    fwrite(page.header, 1, page.header_len, f);
    fwrite(page.body, 1, page.body_len, f);
  }
}

}  // namespace

bool WriteOgg(const std::string& path, int rate, int channels, long frames, const SampleFunction& sample) {
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, channels, rate, 0.5f) != 0) {
    vorbis_info_clear(&vi);
    return false;
  }
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) {
    vorbis_info_clear(&vi);
    return false;
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block vb;
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  // A serial of its own per layout: files of two layouts put one after the other make a chained file.
  ogg_stream_init(&os, 1234 + channels);
  ogg_packet header, comments, codebooks;
  vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comments);
  ogg_stream_packetin(&os, &codebooks);
  // Flushed so that the audio starts on a page of its own, as Vorbis in Ogg requires.
  WritePages(os, f, true);

  const long kChunk = 1024;
  for (long done = 0;;) {
    // For 2205 frames: 1024, 1024, 157, then 0.
    long n = std::min(kChunk, frames - done);
    if (n > 0) {
      float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
      for (int c = 0; c < channels; ++c)
        for (long i = 0; i < n; ++i) buffer[c][i] = sample(c, done + i);
      vorbis_analysis_wrote(&vd, static_cast<int>(n));
      done += n;
    } else {
      // Writing 0 samples tells the encoder that the stream ends; the blocks it still holds come
      // out below.
      vorbis_analysis_wrote(&vd, 0);
    }
    bool end = false;
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet op;
      while (vorbis_bitrate_flushpacket(&vd, &op)) {
        ogg_stream_packetin(&os, &op);
        WritePages(os, f, false);
        if (op.e_o_s) end = true;
      }
    }
    if (n <= 0 || end) break;
  }
  WritePages(os, f, true);
  ogg_stream_clear(&os);
  // The encoder state refers to vi, so vi is cleared last.
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return fclose(f) == 0;
}

bool WriteTone(const std::string& path, int rate, int channels, double seconds, double frequency) {
  // Rounded, since a product such as 0.1 * 44100 need not be a whole number in floating point.
  long frames = std::lround(seconds * rate);
  return WriteOgg(path, rate, channels, frames, [&](int, long i) {
    return static_cast<float>(0.5 * std::sin(2 * kPi * frequency * i / rate));
  });
}

}  // namespace audiotest
