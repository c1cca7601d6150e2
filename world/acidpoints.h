// Where bullets that expire while the music-driven background is on leave their mark: a direction from
// the player, handed to the background that the game view sets here (dropped while none is set).
#pragma once

#include "utils/vec.h"

using AcidPointSink = void (*)(const math3::Vec3<float>& point);
void SetAcidPointSink(AcidPointSink sink);
void AddAcidPoint(const math3::Vec3<float>& point);
