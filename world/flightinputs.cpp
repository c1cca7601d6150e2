/*
 * Supplies a step's inputs from a single held slot when it is filled and from the devices
 * otherwise; a hold serves one take, and a second hold before that take overwrites the first.
 */
#include "world/flightinputs.h"

#include <optional>

#include "world/controller.h"
#include "world/flightview.h"
#include "world/gamemode.h"
#include "world/gameviewfocus.h"

namespace {

std::optional<FlightInputs> held;

}  // namespace

FlightInputs ReadFlightInputs(const FlightView& view) {
  FlightInputs inputs;
  inputs.mouse_motion = view.MouseMotion();
  inputs.steer = GameViewHasFocus();
  inputs.game_mode = InGameMode();
  inputs.steering_source = GlobController()->steering_source;
  return inputs;
}

void HoldFlightInputs(const FlightInputs& inputs) {
  held = inputs;
}

void ReleaseFlightInputs() {
  held.reset();
}

FlightInputs TakeFlightInputs(const FlightView& view) {
  if (!held) return ReadFlightInputs(view);
  // Copied out first, since reset destroys the held value.
  const FlightInputs inputs = *held;
  held.reset();
  return inputs;
}
