/*
 * Picks the decoder by the path's extension and hands out a stream only once its file has opened,
 * so callers need to check just for null.
 */
#include "audio/audiodatastream.h"

#include "audio/oggdatastream.h"
#include "utils/log.h"
#include "utils/paths.h"

std::unique_ptr<AudioDataStream> OpenAudioDataStream(std::string path) {
  if (GetExtensionLower(path) != "ogg") {
    VLOG("cannot open " << path << ": only .ogg files are read");
    return nullptr;
  }
  std::unique_ptr<AudioDataStream> stream(new OGGDataStream());
  if (!stream->OpenFile(path)) return nullptr;
  return stream;
}
