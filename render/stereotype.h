// The codes of the display/stereo/type setting: the views a frame is split into and how they combine.
#pragma once

enum StereoType : int {
  kStereoNone = 0,
  kStereoAnaglyph = 1,
  kStereoHorizontalStripes = 2,
  kStereoVerticalStripes = 3,
  kStereoCheckerboard = 4,
  kStereoSideBySide = 5,
  kStereoMirrorLeft = 6,
  kStereoMirrorRight = 7,
  // Four quarter views turned about the up axis; the button after "Mirror right" stores this, not 8.
  kStereoPanoramic = 128,
};
