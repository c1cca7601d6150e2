#include "world/replayrecorder.h"

#include <cstdint>
#include <cstring>
#include <iterator>

#include "glhelper/config/globalsmanager.h"
#include "glhelper/window/baseglutils.h"
#include "settings/settings.h"
#include "utils/log.h"
#include "utils/regularfile.h"
#include "world/controller.h"
#include "world/world.h"
#include "world/worldholder.h"

namespace {

// The file, little-endian, no padding, all integers 32-bit:
//   header         "Velt", version (int32): 1, or 2 once a flight-input record was written
//   each step      flag byte, [settings record], frame record, [flight-input record]
//   flag byte      bit 0: a settings record follows; bit 1 (version 2 only): a flight-input record
//                  follows the frame record. Version 1 knows only the values 0 and 1.
//   settings (16)  game/difficulty, game/arena, game/music_visualizer, game/death_type (int32 each)
//   frame (48)     frame_in_level, frame_counter (int32), check_value (uint32), objects, enemy
//                  bullets, player bullets (int32), yaw, pitch, roll, throttle (float), shoot, zoom
//                  (int32)
//   flight (12)    mouse motion x, y (float, pixels), flags (uint32): bit 0 steer, bit 1 game mode,
//                  bit 2 the keys and joystick axes steer (the controller's steering source 1)
// A step without a flight-input record has neutral flight inputs (no motion, steer and game mode on,
// the mouse steering), so a recording whose steps are all neutral stays a version-1 file byte for byte.
constexpr char kMagic[4] = {'V', 'e', 'l', 't'};
constexpr int32_t kVersion1 = 1;
constexpr int32_t kVersion2 = 2;
constexpr size_t kHeaderSize = 8;
constexpr long kVersionOffset = 4;
constexpr size_t kSettingsSize = 4 * kRecordedSettingCount;
constexpr size_t kFrameSize = 48;
constexpr size_t kFlightSize = 12;
constexpr uint8_t kSettingsBit = 1;
constexpr uint8_t kFlightBit = 2;
constexpr uint32_t kSteerBit = 1;
constexpr uint32_t kGameModeBit = 2;
constexpr uint32_t kAxesSteerBit = 4;

// The file is little-endian whatever the machine.
void PutU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t GetU32(const uint8_t* p) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(p[i]) << (8 * i);
  return v;
}
void PutI32(uint8_t* p, int32_t v) {
  PutU32(p, static_cast<uint32_t>(v));
}
int32_t GetI32(const uint8_t* p) {
  return static_cast<int32_t>(GetU32(p));
}
void PutFloat(uint8_t* p, float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, 4);
  PutU32(p, bits);
}
float GetFloat(const uint8_t* p) {
  const uint32_t bits = GetU32(p);
  float v;
  std::memcpy(&v, &bits, 4);
  return v;
}

void PutFlightInputs(uint8_t* p, const FlightInputs& inputs) {
  PutFloat(p, inputs.mouse_motion.x);
  PutFloat(p + 4, inputs.mouse_motion.y);
  PutU32(p + 8, (inputs.steer ? kSteerBit : 0) | (inputs.game_mode ? kGameModeBit : 0) |
                    (inputs.steering_source == 1 ? kAxesSteerBit : 0));
}
FlightInputs GetFlightInputs(const uint8_t* p) {
  FlightInputs inputs;
  inputs.mouse_motion = {GetFloat(p), GetFloat(p + 4)};
  const uint32_t flags = GetU32(p + 8);
  inputs.steer = (flags & kSteerBit) != 0;
  inputs.game_mode = (flags & kGameModeBit) != 0;
  inputs.steering_source = (flags & kAxesSteerBit) != 0 ? 1 : 0;
  return inputs;
}

// The settings of a settings record, in record order; a played file may give them the values of their
// ranges: the difficulties and respawn places the Game page offers; any arena and visualizer, which the
// world holder wraps into its lists.
struct RecordedSetting {
  Option<int>* setting;
  const char* key;
};
const RecordedSetting kRecordedSettings[] = {
    {&game_difficulty, "game/difficulty"},
    {&game_arena, "game/arena"},
    {&game_music_visualizer, "game/music_visualizer"},
    {&game_death_type, "game/death_type"},
};
static_assert(std::size(kRecordedSettings) == kRecordedSettingCount);

void SetRecordedSettings(const std::array<int32_t, kRecordedSettingCount>& values) {
  for (size_t i = 0; i < kRecordedSettingCount; ++i) kRecordedSettings[i].setting->Set(values[i]);
}

}  // namespace

ReplayRecorder::~ReplayRecorder() {
  Close();
}

void ReplayRecorder::RecordTo(const char* path) {
  VLOG("filename=" << path);
  recording_ = std::make_unique<utils::SafeFileWriter>(path);
  file_ = recording_->File();
  if (!file_) {
    recording_.reset();
    return;
  }
  mode_ = kRecording;
  version_ = kVersion1;
  uint8_t header[kHeaderSize];
  std::memcpy(header, kMagic, 4);
  PutI32(header + 4, version_);
  std::fwrite(header, 1, kHeaderSize, file_);
  settings_pending_ = true;
  flight_record_ = false;
}

void ReplayRecorder::PlayFrom(const char* path) {
  VLOG("filename=" << path);
  std::string why;
  file_ = utils::OpenRegularStream(path, &why);
  if (!file_) {
    VLOG("cannot open " << path << ": " << why);
    return;
  }
  mode_ = kPlaying;
  // A file shorter than the header counts as a wrong signature.
  uint8_t header[kHeaderSize] = {};
  const size_t got = std::fread(header, 1, kHeaderSize, file_);
  if (got < kHeaderSize || std::memcmp(header, kMagic, 4) != 0) {
    VLOG("invalid file signature");
    Close();
    return;
  }
  version_ = GetI32(header + 4);
  if (version_ != kVersion1 && version_ != kVersion2) {
    VLOG("invalid file version");
    Close();
  }
  flight_record_ = false;
}

void ReplayRecorder::MarkSettingsChanged() {
  if (mode_ == kRecording) settings_pending_ = true;
}

void ReplayRecorder::PlayPreFrame() {
  if (!file_ || mode_ != kPlaying) return;
  flight_record_ = false;
  uint8_t flag = 0;
  if (std::fread(&flag, 1, 1, file_) != 1) return;
  if (version_ == kVersion1) {
    if (flag != 1) return;
  } else {
    flight_record_ = (flag & kFlightBit) != 0;
    if (!(flag & kSettingsBit)) return;
  }
  VLOG("loading settings");
  uint8_t settings[kSettingsSize];
  // A file that ends inside the record applies none of it; the next frame read ends playback.
  if (std::fread(settings, 1, kSettingsSize, file_) != kSettingsSize) {
    VLOG("settings record cut short, not applied");
    return;
  }
  if (!settings_before_) {
    settings_before_.emplace();
    for (size_t i = 0; i < kRecordedSettingCount; ++i)
      (*settings_before_)[i] = kRecordedSettings[i].setting->Get();
  }
  std::array<int32_t, kRecordedSettingCount> values;
  for (size_t i = 0; i < kRecordedSettingCount; ++i) {
    const RecordedSetting& s = kRecordedSettings[i];
    values[i] = GetI32(settings + 4 * i);
    if (s.setting->range.Holds(values[i])) continue;
    VLOG("setting " << s.key << "=" << values[i] << " is out of range " << s.setting->range.low << ".."
                    << s.setting->range.high << ", not applied");
    values[i] = s.setting->Get();
  }
  SetRecordedSettings(values);
}

void ReplayRecorder::PlayFrame() {
  if (!file_ || mode_ != kPlaying) return;
  uint8_t r[kFrameSize];
  uint8_t flight[kFlightSize];
  // A flight-input record cut short ends playback as a cut frame record does, applying neither.
  if (std::fread(r, 1, kFrameSize, file_) != kFrameSize ||
      (flight_record_ && std::fread(flight, 1, kFlightSize, file_) != kFlightSize)) {
    Close();
    RequestQuit();
    return;
  }
  World* world = GetWorld();
  world->frame_in_level = GetI32(r);
  world->frame_counter = GetI32(r + 4);

  bool differs = false;
  if (GetU32(r + 8) != world->check_value) {
    VLOG("replay desync ");
    differs = true;
  }
  const int32_t objects = static_cast<int32_t>(world->objects->Count());
  if (GetI32(r + 12) != objects) {
    VLOG("n_objects differs " << GetI32(r + 12) << " vs " << objects);
    differs = true;
  }
  const int32_t enemy_bullets = static_cast<int32_t>(world->enemy_bullets->bullets.size());
  if (GetI32(r + 16) != enemy_bullets) {
    VLOG("n_ebullets differs " << GetI32(r + 16) << " vs " << enemy_bullets);
    differs = true;
  }
  const int32_t player_bullets = static_cast<int32_t>(world->player_bullets->bullets.size());
  if (GetI32(r + 20) != player_bullets) {
    VLOG("n_fbullets differs" << GetI32(r + 20) << " vs " << player_bullets);
    differs = true;
  }
  if (differs) VLOG("at frame " << GetI32(r));

  // Replaces what the controller read from the devices in this step.
  ControllerState& state = GlobController()->state;
  state.yaw = GetFloat(r + 24);
  state.pitch = GetFloat(r + 28);
  state.roll = GetFloat(r + 32);
  state.throttle = GetFloat(r + 36);
  state.shoot = GetI32(r + 40);
  state.zoom = GetI32(r + 44);
  // The flight follows the file, never the devices, also where the file holds no flight inputs.
  HoldFlightInputs(flight_record_ ? GetFlightInputs(flight) : FlightInputs());
  flight_record_ = false;
}

void ReplayRecorder::RecordPreFrame() {
  if (!file_ || mode_ != kRecording) return;
  // Captured now and held for the step, so the step flies with exactly what the file says.
  flight_inputs_ = ReadFlightInputs(GetWorld()->player->flight_view);
  HoldFlightInputs(flight_inputs_);
  flight_record_ = !flight_inputs_.IsNeutral();
  const uint8_t flag = (settings_pending_ ? kSettingsBit : 0) | (flight_record_ ? kFlightBit : 0);
  if (!settings_pending_) {
    std::fputc(flag, file_);
    return;
  }
  VLOG("recording settings");
  uint8_t settings[1 + kSettingsSize];
  settings[0] = flag;
  for (size_t i = 0; i < kRecordedSettingCount; ++i)
    PutI32(settings + 1 + 4 * i, kRecordedSettings[i].setting->Get());
  std::fwrite(settings, 1, sizeof(settings), file_);
  settings_pending_ = false;
}

void ReplayRecorder::RecordFrame() {
  if (!file_ || mode_ != kRecording) return;
  const World* world = GetWorld();
  const ControllerState& state = GlobController()->state;
  uint8_t r[kFrameSize];
  PutI32(r, world->frame_in_level);
  PutI32(r + 4, world->frame_counter);
  PutU32(r + 8, world->check_value);
  PutI32(r + 12, static_cast<int32_t>(world->objects->Count()));
  PutI32(r + 16, static_cast<int32_t>(world->enemy_bullets->bullets.size()));
  PutI32(r + 20, static_cast<int32_t>(world->player_bullets->bullets.size()));
  PutFloat(r + 24, state.yaw);
  PutFloat(r + 28, state.pitch);
  PutFloat(r + 32, state.roll);
  PutFloat(r + 36, state.throttle);
  PutI32(r + 40, state.shoot);
  PutI32(r + 44, state.zoom);
  std::fwrite(r, 1, kFrameSize, file_);
  if (!flight_record_) return;
  uint8_t flight[kFlightSize];
  PutFlightInputs(flight, flight_inputs_);
  std::fwrite(flight, 1, kFlightSize, file_);
  flight_record_ = false;
  if (version_ == kVersion2) return;
  // The first flight-input record makes the file a version-2 file.
  version_ = kVersion2;
  uint8_t version[4];
  PutI32(version, version_);
  std::fseek(file_, kVersionOffset, SEEK_SET);
  std::fwrite(version, 1, 4, file_);
  std::fseek(file_, 0, SEEK_END);
}

void ReplayRecorder::Close() {
  if (file_) {
    if (recording_) {
      recording_->Commit();
    } else {
      std::fclose(file_);
    }
    ReleaseFlightInputs();
  }
  recording_.reset();
  file_ = nullptr;
  mode_ = kIdle;
}

void ReplayRecorder::RestoreSettings() {
  if (!settings_before_) return;
  SetRecordedSettings(*settings_before_);
  settings_before_.reset();
}

std::vector<std::pair<std::string, int32_t>> ReplayRecorder::SettingsToRestore() const {
  std::vector<std::pair<std::string, int32_t>> settings;
  if (!settings_before_) return settings;
  for (size_t i = 0; i < kRecordedSettingCount; ++i)
    settings.emplace_back(kRecordedSettings[i].key, (*settings_before_)[i]);
  return settings;
}

void ReplayRecorder::Flush() {
  if (recording_ && file_) std::fflush(file_);
}

bool ReplayRecorder::RecordingFile(int* fd, utils::PlannedSave* plan) const {
  if (!recording_ || !file_) return false;
  *fd = fileno(file_);
  *plan = recording_->Plan();
  return true;
}

ReplayRecorder* GlobReplayRecorder() {
  static GlobalObjectHolder<ReplayRecorder> holder;
  return holder.Get();
}
