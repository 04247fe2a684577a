#include "support/Pictures.h"

#include <vector>

std::unique_ptr<TMemoryBitmap> ScreenShot(const RECT& r)
{
    auto shot = std::make_unique<TMemoryBitmap>(r.right - r.left, r.bottom - r.top);
    TWindowDC screen(nullptr, false);
    BitBlt(shot->DC(), 0, 0, shot->Width(), shot->Height(), screen.Handle(), r.left, r.top, SRCCOPY);
    return shot;
}

std::unique_ptr<TMemoryBitmap> ScreenShot(HWND wnd, const RECT& client)
{
    RECT r = client;
    MapWindowPoints(wnd, HWND_DESKTOP, reinterpret_cast<POINT*>(&r), 2);
    return ScreenShot(r);
}

std::unique_ptr<TMemoryBitmap> CaptionPicture(HWND wnd)
{
    RECT window;
    GetWindowRect(wnd, &window);
    RECT r{0, 0, window.right - window.left, GetSystemMetrics(SM_CYCAPTION)};
    auto picture = std::make_unique<TMemoryBitmap>(r.right, r.bottom);
    DrawCaption(wnd, picture->DC(), &r, DC_ACTIVE | DC_ICON | DC_TEXT | DC_GRADIENT);
    return picture;
}

HICON ProgramIcon(int size)
{
    return static_cast<HICON>(LoadImageA(GetModuleHandleA(nullptr), "MAINICON", IMAGE_ICON, size, size, LR_SHARED));
}

std::unique_ptr<TMemoryBitmap> IconPicture(HICON icon, int size)
{
    auto picture = std::make_unique<TMemoryBitmap>(size, size);
    picture->Fill(RGB(255, 0, 255));
    if (icon)
        DrawIconEx(picture->DC(), 0, 0, icon, size, size, 0, nullptr, DI_NORMAL);
    return picture;
}

bool ShowsIcon(const TMemoryBitmap& picture, HICON icon, int size)
{
    // Drawn on black and on white: a pixel that comes out the same on both is opaque.
    TMemoryBitmap onBlack(size, size), onWhite(size, size);
    onBlack.Fill(RGB(0, 0, 0));
    onWhite.Fill(RGB(255, 255, 255));
    DrawIconEx(onBlack.DC(), 0, 0, icon, size, size, 0, nullptr, DI_NORMAL);
    DrawIconEx(onWhite.DC(), 0, 0, icon, size, size, 0, nullptr, DI_NORMAL);
    struct Ink { int x, y; COLORREF color; };
    std::vector<Ink> inks;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            if (onBlack.Pixel(x, y) == onWhite.Pixel(x, y))
                inks.push_back({x, y, onBlack.Pixel(x, y)});
    if (!icon || inks.empty())
        return false;
    for (int top = 0; top + size <= picture.Height(); ++top)
        for (int left = 0; left + size <= picture.Width(); ++left) {
            bool all = true;
            for (const Ink& ink : inks)
                if (picture.Pixel(left + ink.x, top + ink.y) != ink.color) {
                    all = false;
                    break;
                }
            if (all)
                return true;
        }
    return false;
}
