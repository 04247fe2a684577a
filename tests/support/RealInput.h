// Input as the user makes it: mouse and keyboard events through SendInput, into the window that
// has the focus or lies under the pointer. Each call serves the message queue until the events
// have arrived; the ...FromOutside ones are for a thread that serves none of the tested windows
// (while the tested thread sits in a modal loop): they wait without serving anything.
#pragma once

#include <windows.h>

#include <initializer_list>
#include <string>

// Brings the top-level window of `wnd` to the foreground, so that keys reach it.
void BringToForeground(HWND wnd);
// A left click (or a double click) at a client point of `wnd`.
void ClickAt(HWND wnd, int x, int y);
void DoubleClickAt(HWND wnd, int x, int y);
// One key pressed and released.
void PressKey(WORD vk);
// Keys held down in the order given and released in reverse: {VK_CONTROL, VK_TAB} is Ctrl+Tab.
void PressKeys(std::initializer_list<WORD> chord);
void ClickAtFromOutside(HWND wnd, int x, int y);
void PressKeyFromOutside(WORD vk);
// Characters typed one by one, with Shift where the layout needs it.
void TypeText(const std::string& text);
