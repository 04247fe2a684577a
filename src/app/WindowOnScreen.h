// Keeps a stored window rectangle where the user can see it: settings from a monitor that is
// gone, or hand-edited ones, would open the window off every screen.
#pragma once

#include "app/SettingsFile.h"

// The smallest size a window moved onto the screen gets (less only on a smaller work area).
constexpr int MinOnScreenWidth = 320;
constexpr int MinOnScreenHeight = 160;

// The stored rectangle itself when at least half of it lies on the work area of one monitor.
// Otherwise the rectangle at its stored size, raised to the minimum, clamped to the work area
// of the nearest monitor and moved the least way into it.
TWindowBounds WindowBoundsOnScreen(const TWindowBounds& stored);
