// Colours, GDI handles and the drawing surface the owner-drawn controls paint on.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

// A colour: 0x00BBGGRR, or a system colour (clSystemColor | COLOR_xxx).
using TColor = uint32_t;

constexpr TColor clSystemColor = 0xFF000000u;
constexpr TColor clNone = 0x1FFFFFFFu;

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;

constexpr TColor clBtnFace = clSystemColor | COLOR_BTNFACE;
constexpr TColor clBtnText = clSystemColor | COLOR_BTNTEXT;
constexpr TColor clBtnShadow = clSystemColor | COLOR_BTNSHADOW;
constexpr TColor clBtnHighlight = clSystemColor | COLOR_BTNHIGHLIGHT;
constexpr TColor clHighlight = clSystemColor | COLOR_HIGHLIGHT;
constexpr TColor clHighlightText = clSystemColor | COLOR_HIGHLIGHTTEXT;
constexpr TColor clWindow = clSystemColor | COLOR_WINDOW;
constexpr TColor clWindowText = clSystemColor | COLOR_WINDOWTEXT;
constexpr TColor clGrayText = clSystemColor | COLOR_GRAYTEXT;

// The RGB value of a colour, system colours looked up now.
COLORREF ColorToRGB(TColor color);

// Owns one GDI object (pen, brush, font, bitmap, region); move-only.
class TGdiObject {
public:
    TGdiObject() = default;
    explicit TGdiObject(HGDIOBJ object) : FObject(object) {}
    ~TGdiObject() { Reset(); }
    TGdiObject(TGdiObject&& other) noexcept : FObject(other.FObject) { other.FObject = nullptr; }
    TGdiObject& operator=(TGdiObject&& other) noexcept;
    TGdiObject(const TGdiObject&) = delete;
    TGdiObject& operator=(const TGdiObject&) = delete;

    HGDIOBJ Handle() const { return FObject; }
    void Reset(HGDIOBJ object = nullptr);

private:
    HGDIOBJ FObject = nullptr;
};

// A window's device context, of its frame too (GetWindowDC) or of its client area (GetDC), given
// back when it goes.
class TWindowDC {
public:
    TWindowDC(HWND wnd, bool frame) : FWnd(wnd), FDC(frame ? GetWindowDC(wnd) : GetDC(wnd)) {}
    ~TWindowDC()
    {
        if (FDC)
            ReleaseDC(FWnd, FDC);
    }
    TWindowDC(const TWindowDC&) = delete;
    TWindowDC& operator=(const TWindowDC&) = delete;

    HDC Handle() const { return FDC; }

private:
    HWND FWnd;
    HDC FDC;
};

// BeginPaint and EndPaint of one WM_PAINT, EndPaint however the painting ends. DC() is null
// when the system could not begin (Area() is then empty): the window is validated all the same,
// so that no endless row of WM_PAINT follows.
class TPaintDC {
public:
    explicit TPaintDC(HWND wnd);
    ~TPaintDC();
    TPaintDC(const TPaintDC&) = delete;
    TPaintDC& operator=(const TPaintDC&) = delete;

    HDC DC() const { return FDC; }
    // The rectangle to paint, in client coordinates.
    const RECT& Area() const { return FPaint.rcPaint; }

private:
    HWND FWnd;
    PAINTSTRUCT FPaint{};
    HDC FDC;
};

// A 32-bit top-down bitmap selected into a memory DC of its own; the DC's first bitmap is put
// back before the bitmap goes.
class TMemoryBitmap {
public:
    TMemoryBitmap(int width, int height);
    ~TMemoryBitmap();
    TMemoryBitmap(const TMemoryBitmap&) = delete;
    TMemoryBitmap& operator=(const TMemoryBitmap&) = delete;

    HDC DC() const { return FDC; }
    HBITMAP Bitmap() const { return static_cast<HBITMAP>(FBitmap.Handle()); }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    // The pixel as 0x00BBGGRR (a COLORREF); GdiFlush first, so pending drawing is in.
    COLORREF Pixel(int x, int y) const;
    void Fill(COLORREF color);
    // Writes a .bmp file; false on failure.
    bool SaveToFile(const std::string& path) const;

private:
    int FWidth;
    int FHeight;
    HDC FDC = nullptr;
    TGdiObject FBitmap;
    HGDIOBJ FOldBitmap = nullptr;
    uint32_t* FBits = nullptr;
};

enum TBrushStyle { bsSolid, bsClear };
enum TPenStyle { psSolid, psDash, psDot, psClear };

struct TBrush {
    TColor Color = clWhite;
    TBrushStyle Style = bsSolid;
};

struct TPen {
    TColor Color = clBlack;
    int Width = 1;
    TPenStyle Style = psSolid;
};

struct TFont {
    // Not owned: the control's font (the stock GUI font when empty).
    HFONT Handle = nullptr;
    TColor Color = clWindowText;
};

// Drawing on a device context that the canvas does not own. Brush, pen and font are plain values;
// each drawing call selects what they say and the DC gets its own objects back at the end.
class TCanvas {
public:
    TCanvas() = default;
    explicit TCanvas(HDC dc) { SetHandle(dc); }
    ~TCanvas();
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    HDC Handle() const { return FDC; }
    // Puts the previous DC's objects back and starts on dc (which may be null).
    void SetHandle(HDC dc);

    TBrush Brush;
    TPen Pen;
    TFont Font;

    // Draws text at x, y clipped to rect, which it first fills with the brush (unless bsClear).
    void TextRect(const RECT& rect, int x, int y, const std::string& text);
    void TextOut(int x, int y, const std::string& text);
    int TextWidth(const std::string& text);
    int TextHeight(const std::string& text);
    // Outline with the pen, inside filled with the brush; right and bottom are exclusive.
    void Rectangle(int left, int top, int right, int bottom);
    void Rectangle(const RECT& r) { Rectangle(r.left, r.top, r.right, r.bottom); }
    void FillRect(const RECT& r);
    void MoveTo(int x, int y);
    void LineTo(int x, int y);

private:
    void RestoreObjects();
    void RealizeBrush();
    void RealizePen();
    void RealizeFont();

    HDC FDC = nullptr;
    HGDIOBJ FOldBrush = nullptr;
    HGDIOBJ FOldPen = nullptr;
    HGDIOBJ FOldFont = nullptr;
    TGdiObject FBrushObject;
    TBrush FBrushMade{};
    bool FBrushSelected = false;
    TGdiObject FPenObject;
    TPen FPenMade{};
    bool FPenSelected = false;
    HFONT FFontSelected = nullptr;
};
