// The running level as a level file describes it: what the editor saves and Load level reads back.
#pragma once

class World;
namespace gu {
class StyleManager;
}

// Fills the sections scene, script and video of the style's current section from the world's generator
// params, the player's current pose as the start pose, the arena's placement, the script file and the
// two video settings. Numbers keep every digit, so they read back to the same values.
void DescribeLevel(World& world, gu::StyleManager& style);
