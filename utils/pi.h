// The one value of pi the program computes with.
#pragma once

constexpr double kPi = 3.14159265358979323846;
