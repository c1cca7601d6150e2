// Replay files: the game settings, the world's step counters and counts, the controller values and
// the other flight inputs of every fixed step, recorded while the player plays or read back to drive
// the game.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>

#include "utils/safefile.h"
#include "world/flightinputs.h"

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
  std::optional<std::array<int32_t, 4>> settings_before_;
};

// The program-wide recorder, built on first access.
ReplayRecorder* GlobReplayRecorder();
