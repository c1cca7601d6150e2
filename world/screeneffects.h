// The switches, levels and phases of the full-screen hit and death effects: the player sets the
// switches, the game view's post-processing advances the rest.
#pragma once

struct ScreenEffects {
  bool effect_a = false;
  bool effect_b = false;
  bool effect_c = false;
  float level_1 = 0;
  float rate_1 = 0;
  float level_2 = 0;
  float rate_2 = 0;
  bool running_2 = false;
  bool running_1 = false;
  float phase_2 = 0;
  float phase_1 = 0;
};
