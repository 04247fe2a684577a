// What windows show, as pictures the tests can look into: the screen under a window, the title
// bar as the system paints it, and the program's icon.
#pragma once

#include <windows.h>

#include <memory>

#include "classlib/Graphics.h"

// What the screen shows of a rectangle (in screen coordinates), children and open menus included,
// which PrintWindow leaves out under Wine.
std::unique_ptr<TMemoryBitmap> ScreenShot(const RECT& r);
// The same of a rectangle given in client coordinates of `wnd`.
std::unique_ptr<TMemoryBitmap> ScreenShot(HWND wnd, const RECT& client);
// The window's title bar as the system paints it, active, with its icon and text. (Without a
// window manager the frame never reaches the screen.)
std::unique_ptr<TMemoryBitmap> CaptionPicture(HWND wnd);
// The program's icon, "MAINICON", at size by size pixels.
HICON ProgramIcon(int size);
// An icon drawn at size by size pixels on magenta; only magenta when `icon` is null.
std::unique_ptr<TMemoryBitmap> IconPicture(HICON icon, int size);
// True when `icon`, drawn at size by size pixels, shows somewhere in the picture: each of its
// opaque pixels is there at one offset.
bool ShowsIcon(const TMemoryBitmap& picture, HICON icon, int size);
