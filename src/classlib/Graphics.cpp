#include "classlib/Graphics.h"

#include <cstdio>
#include <memory>
#include <string>

COLORREF ColorToRGB(TColor color)
{
    // A bit in the top byte marks a system colour, with its index in the low byte: clWindow is
    // 0xFF000005 and asks for index 5.
    if (color & clSystemColor)
        return GetSysColor(static_cast<int>(color & 0xFF));
    return color & 0xFFFFFF;
}

TGdiObject& TGdiObject::operator=(TGdiObject&& other) noexcept
{
    // Without this test, self-assignment would delete the object and keep its dead handle.
    // Clearing other afterwards leaves one owner, so the object is deleted once.
    if (this != &other) {
        Reset(other.FObject);
        other.FObject = nullptr;
    }
    return *this;
}

// The old object must not be selected into a DC at this point, so callers select something else
// first.
void TGdiObject::Reset(HGDIOBJ object)
{
    if (FObject)
        DeleteObject(FObject);
    FObject = object;
}

TPaintDC::TPaintDC(HWND wnd) : FWnd(wnd), FDC(BeginPaint(wnd, &FPaint))
{
    if (!FDC) {
        // A failed BeginPaint may leave anything in the structure.
        FPaint.hdc = nullptr;
        FPaint.rcPaint = RECT{};
        ValidateRect(wnd, nullptr);
    }
}

// Also after a failed BeginPaint, which has hidden the caret all the same.
TPaintDC::~TPaintDC() { EndPaint(FWnd, &FPaint); }

TMemoryBitmap::TMemoryBitmap(int width, int height)
    : FWidth(width > 0 ? width : 1), FHeight(height > 0 ? height : 1)
{
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = FWidth;
    bi.bmiHeader.biHeight = -FHeight; // top-down
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    FBitmap.Reset(CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
    FBits = static_cast<uint32_t*>(bits);
    FDC = CreateCompatibleDC(nullptr);
    if (FDC && FBitmap.Handle())
        FOldBitmap = SelectObject(FDC, FBitmap.Handle());
}

// Order matters: our bitmap leaves the DC, the DC goes, and only after this body does the FBitmap
// member delete the bitmap.
TMemoryBitmap::~TMemoryBitmap()
{
    if (FDC) {
        if (FOldBitmap)
            SelectObject(FDC, FOldBitmap);
        DeleteDC(FDC);
    }
}

COLORREF TMemoryBitmap::Pixel(int x, int y) const
{
    if (!FBits || x < 0 || y < 0 || x >= FWidth || y >= FHeight)
        return CLR_INVALID;
    GdiFlush();
    // Rows of 32-bit pixels have no padding, so in a bitmap 10 wide, (3, 2) is entry 23. A value
    // of 0x00102030 has red 0x10 and comes back as 0x00302010.
    uint32_t p = FBits[size_t(y) * FWidth + x]; // 0x00RRGGBB in memory order B, G, R
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

void TMemoryBitmap::Fill(COLORREF color)
{
    TGdiObject brush(CreateSolidBrush(color));
    RECT r{0, 0, FWidth, FHeight};
    ::FillRect(FDC, &r, static_cast<HBRUSH>(brush.Handle()));
}

bool TMemoryBitmap::SaveToFile(const std::string& path) const
{
    if (!FBits)
        return false;
    GdiFlush();
    // 24 bits a pixel: GDI leaves the fourth byte undefined, and viewers would take it for alpha.
    DWORD stride = (DWORD(FWidth) * 3 + 3) & ~3u;
    // Rows are padded to a multiple of 4 bytes: 5 pixels take 15 bytes, so the stride is 16. The
    // zero fill covers the padding.
    std::string rows(size_t(stride) * FHeight, '\0');
    for (int y = 0; y < FHeight; ++y) {
        char* out = &rows[size_t(FHeight - 1 - y) * stride]; // bottom-up
        for (int x = 0; x < FWidth; ++x) {
            uint32_t p = FBits[size_t(y) * FWidth + x];
            out[x * 3] = char(p & 0xFF);
            out[x * 3 + 1] = char((p >> 8) & 0xFF);
            out[x * 3 + 2] = char((p >> 16) & 0xFF);
        }
    }
    BITMAPINFOHEADER info{};
    info.biSize = sizeof(info);
    info.biWidth = FWidth;
    info.biHeight = FHeight;
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biCompression = BI_RGB;
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42; // "BM"
    file.bfOffBits = sizeof(file) + sizeof(info);
    file.bfSize = file.bfOffBits + DWORD(rows.size());
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!f)
        return false;
    return std::fwrite(&file, sizeof(file), 1, f.get()) == 1 && std::fwrite(&info, sizeof(info), 1, f.get()) == 1 &&
           std::fwrite(rows.data(), rows.size(), 1, f.get()) == 1;
}

TCanvas::~TCanvas() { RestoreObjects(); }

void TCanvas::SetHandle(HDC dc)
{
    if (dc == FDC)
        return;
    RestoreObjects();
    FDC = dc;
}

// The originals go back first, because our brush and pen must be out of the DC before Reset
// deletes them. Clearing the flags makes the next drawing call select afresh. Text colour,
// background colour and background mode are not put back.
void TCanvas::RestoreObjects()
{
    if (FDC) {
        if (FOldBrush)
            SelectObject(FDC, FOldBrush);
        if (FOldPen)
            SelectObject(FDC, FOldPen);
        if (FOldFont)
            SelectObject(FDC, FOldFont);
    }
    FOldBrush = FOldPen = FOldFont = nullptr;
    FBrushSelected = FPenSelected = false;
    FFontSelected = nullptr;
    FBrushObject.Reset();
    FPenObject.Reset();
}

void TCanvas::RealizeBrush()
{
    if (FBrushSelected && FBrushMade.Color == Brush.Color && FBrushMade.Style == Brush.Style)
        return;
    HGDIOBJ brush = Brush.Style == bsClear ? GetStockObject(NULL_BRUSH)
                                           : CreateSolidBrush(ColorToRGB(Brush.Color));
    HGDIOBJ old = SelectObject(FDC, brush);
    // Only the first displaced brush belongs to the DC; later ones are our own and must not be
    // remembered.
    if (!FOldBrush)
        FOldBrush = old;
    // The previous brush of ours is no longer selected, so it can go now.
    FBrushObject.Reset(Brush.Style == bsClear ? nullptr : brush);
    FBrushMade = Brush;
    FBrushSelected = true;
}

void TCanvas::RealizePen()
{
    if (FPenSelected && FPenMade.Color == Pen.Color && FPenMade.Width == Pen.Width && FPenMade.Style == Pen.Style)
        return;
    HGDIOBJ pen;
    if (Pen.Style == psClear) {
        pen = GetStockObject(NULL_PEN);
    } else {
        int style = Pen.Style == psDash ? PS_DASH : Pen.Style == psDot ? PS_DOT : PS_SOLID;
        pen = CreatePen(style, Pen.Width, ColorToRGB(Pen.Color));
    }
    HGDIOBJ old = SelectObject(FDC, pen);
    if (!FOldPen)
        FOldPen = old;
    // A stock pen is not ours to delete, so nothing is kept for it. Reset drops the previous pen,
    // which SelectObject has just displaced.
    FPenObject.Reset(Pen.Style == psClear ? nullptr : pen);
    FPenMade = Pen;
    FPenSelected = true;
}

void TCanvas::RealizeFont()
{
    HFONT font = Font.Handle ? Font.Handle : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    if (font != FFontSelected) {
        HGDIOBJ old = SelectObject(FDC, font);
        if (!FOldFont)
            FOldFont = old;
        FFontSelected = font;
    }
    // Set on each call, because only the font handle is cached, not its colour.
    SetTextColor(FDC, ColorToRGB(Font.Color));
}

void TCanvas::TextRect(const RECT& rect, int x, int y, const std::string& text)
{
    if (!FDC)
        return;
    RealizeFont();
    UINT options = ETO_CLIPPED;
    if (Brush.Style != bsClear) {
        options |= ETO_OPAQUE;
        SetBkColor(FDC, ColorToRGB(Brush.Color));
        SetBkMode(FDC, OPAQUE);
    } else {
        SetBkMode(FDC, TRANSPARENT);
    }
    ExtTextOutA(FDC, x, y, options, &rect, text.data(), static_cast<UINT>(text.size()), nullptr);
}

void TCanvas::TextOut(int x, int y, const std::string& text)
{
    if (!FDC)
        return;
    RealizeFont();
    // With no rectangle given, opaque mode paints the background only behind the text itself,
    // unlike TextRect.
    if (Brush.Style != bsClear) {
        SetBkColor(FDC, ColorToRGB(Brush.Color));
        SetBkMode(FDC, OPAQUE);
    } else {
        SetBkMode(FDC, TRANSPARENT);
    }
    ExtTextOutA(FDC, x, y, 0, nullptr, text.data(), static_cast<UINT>(text.size()), nullptr);
}

int TCanvas::TextWidth(const std::string& text)
{
    if (!FDC)
        return 0;
    RealizeFont();
    SIZE size{};
    GetTextExtentPoint32A(FDC, text.data(), static_cast<int>(text.size()), &size);
    return size.cx;
}

int TCanvas::TextHeight(const std::string& text)
{
    if (!FDC)
        return 0;
    RealizeFont();
    SIZE size{};
    GetTextExtentPoint32A(FDC, text.data(), static_cast<int>(text.size()), &size);
    return size.cy;
}

void TCanvas::Rectangle(int left, int top, int right, int bottom)
{
    if (!FDC)
        return;
    RealizePen();
    RealizeBrush();
    ::Rectangle(FDC, left, top, right, bottom);
}

void TCanvas::FillRect(const RECT& r)
{
    // For bsClear, FBrushObject holds null, so there would be no brush to pass on.
    if (!FDC || Brush.Style == bsClear)
        return;
    RealizeBrush();
    ::FillRect(FDC, &r, static_cast<HBRUSH>(FBrushObject.Handle()));
}

void TCanvas::MoveTo(int x, int y)
{
    if (FDC)
        MoveToEx(FDC, x, y, nullptr);
}

void TCanvas::LineTo(int x, int y)
{
    if (!FDC)
        return;
    RealizePen();
    ::LineTo(FDC, x, y);
}
