// A list of equally sized images over a common-controls image list.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <string>

#include "classlib/Classes.h"

// An icon handle that is destroyed with its owner; move-only.
class TIconHandle {
public:
    TIconHandle() = default;
    explicit TIconHandle(HICON icon) : FIcon(icon) {}
    ~TIconHandle() { Reset(); }
    TIconHandle(TIconHandle&& other) noexcept : FIcon(other.Release()) {}
    TIconHandle& operator=(TIconHandle&& other) noexcept
    {
        if (this != &other)
            Reset(other.Release());
        return *this;
    }
    TIconHandle(const TIconHandle&) = delete;
    TIconHandle& operator=(const TIconHandle&) = delete;

    HICON Handle() const { return FIcon; }
    explicit operator bool() const { return FIcon != nullptr; }
    HICON Release()
    {
        HICON icon = FIcon;
        FIcon = nullptr;
        return icon;
    }
    void Reset(HICON icon = nullptr)
    {
        if (FIcon)
            DestroyIcon(FIcon);
        FIcon = icon;
    }

private:
    HICON FIcon = nullptr;
};

class TImageList : public TComponent {
public:
    // Images of width x height pixels (16 x 16 or 32 x 32 in this program).
    TImageList(TComponent* AOwner, int width = 16, int height = 16);
    ~TImageList() override;

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    int Count() const;
    HIMAGELIST Handle() const { return FHandle; }

    // Each returns the index of the (first) added image, or -1 when nothing was added.
    int AddIcon(HICON icon);
    // An icon resource of the program file, at this list's size.
    int AddIconResource(const std::string& name, HINSTANCE instance = nullptr);
    // A bitmap resource holding a strip of images side by side; pixels of maskColor are transparent.
    int AddBitmapResource(const std::string& name, COLORREF maskColor, HINSTANCE instance = nullptr);
    // As above with an already loaded bitmap (not taken over).
    int AddMasked(HBITMAP strip, COLORREF maskColor);
    void Clear();

    // A new icon made of image index; empty for an index outside the list.
    TIconHandle GetIcon(int index) const;
    // Draws image index with its top left corner at x, y.
    void Draw(HDC dc, int x, int y, int index, bool enabled = true) const;

private:
    int FWidth;
    int FHeight;
    HIMAGELIST FHandle = nullptr;
};
