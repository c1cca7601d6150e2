// Replay files: the game settings, the world's step counters and counts, the controller values and
// the other flight inputs of every fixed step, recorded while the player plays or read back to drive
// the game.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "utils/safefile.h"
#include "world/flightinputs.h"

// A settings record holds the difficulty, the arena, the visualizer and the respawn place.
constexpr size_t kRecordedSettingCount = 4;

class ReplayRecorder {
 public:
  enum Mode { kIdle = 0, kRecording = 1, kPlaying = 2 };

  ReplayRecorder() = default;
  virtual ~ReplayRecorder();
  ReplayRecorder(const ReplayRecorder&) = delete;
  ReplayRecorder& operator=(const ReplayRecorder&) = delete;

  // Writes the header into a new file beside path, which replaces the file at path only when Close ends
  // the recording: an old replay of that name stays whole until then, and a killed recording leaves it
  // as it was. A file that cannot be made leaves the recorder idle.
  void RecordTo(const char* path);
  // Opens the file and checks its header (versions 1 and 2); a bad header closes it again and the game
  // runs normally.
  void PlayFrom(const char* path);
  // While recording, the next step carries a settings record.
  void MarkSettingsChanged();

  // The per-step operations, in the order the fixed step runs them; each does nothing unless a file
  // is open in the fitting mode. RecordPreFrame captures the step's flight inputs and PlayFrame
  // substitutes the recorded ones, both through HoldFlightInputs.
  void PlayPreFrame();
  void PlayFrame();
  void RecordPreFrame();
  void RecordFrame();

  void Close();
  // Gives the settings a played file changed back the values they had before it, so a file's settings
  // apply to its playback alone; the shell calls it before it saves the settings.
  void RestoreSettings();
  // The keys and values RestoreSettings would set; none unless a played file changed them.
  std::vector<std::pair<std::string, int32_t>> SettingsToRestore() const;

  // For a process that ends without Close (the end of a frozen game): Flush writes what the recording
  // holds so far into its file, and RecordingFile tells the file's descriptor and names (false unless
  // recording), to be finished with utils::FinishWithSystemCalls.
  void Flush();
  bool RecordingFile(int* fd, utils::PlannedSave* plan) const;

  int GetMode() const { return mode_; }

 private:
  std::FILE* file_ = nullptr;
  // While recording: the new file that file_ writes into.
  std::unique_ptr<utils::SafeFileWriter> recording_;
  int mode_ = kIdle;
  bool settings_pending_ = true;
  // The header's version: a recording starts as 1 and becomes 2 at its first flight-input record.
  int32_t version_ = 1;
  // The current step carries a flight-input record after its frame record.
  bool flight_record_ = false;
  FlightInputs flight_inputs_;
  // The recorded settings as they were before playback first changed them.
  std::optional<std::array<int32_t, kRecordedSettingCount>> settings_before_;
};

// The program-wide recorder, built on first access.
ReplayRecorder* GlobReplayRecorder();
