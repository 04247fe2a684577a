// The order in which Tab and Shift+Tab visit the controls of a form.
#pragma once

#include <windows.h>

// The control that Tab (or Shift+Tab, `previous`) reaches from `current` among the descendants
// of `root`: the visible, enabled windows with WS_TABSTOP in z-order, where the children of a
// control parent (WS_EX_CONTROLPARENT) take its place, right after the control parent itself
// when that is a tab stop too: a page control's tab strip comes before its page. A window
// inside a control (a grid's editor) counts in the place of that control. Wraps around; null
// when no window is a tab stop; with `current` null, the first (or last) tab stop.
HWND NextTabStop(HWND root, HWND current, bool previous);
