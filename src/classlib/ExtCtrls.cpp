/*
 * Draws and lays out two windowed controls: a panel that holds children, and a bevel that is only
 * a line or frame. Each offers its messages to PaintMessage first, which paints through
 * PaintContent; what it does not take goes on to TWinControl. In the panel, painting and AlignRect
 * work from the same bevel and border fields, so the children start where the drawn frame ends.
 */
#include "classlib/ExtCtrls.h"

#include "classlib/StdCtrls.h"

namespace {
int BevelWidth(TBevelCut cut) { return cut == bvNone ? 0 : 1; }

void DrawBevel(HDC dc, RECT& r, TBevelCut cut)
{
    if (cut == bvNone)
        return;
    // BF_ADJUST shrinks r by the edge just drawn, so the caller goes on inside it. Both edges are
    // single ones, one pixel wide, which is the width BevelWidth reports.
    DrawEdge(dc, &r, cut == bvRaised ? BDR_RAISEDINNER : BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
}
} // namespace

// TPanel

TPanel::TPanel(TComponent* AOwner) : TWinControl(AOwner)
{
    SetBounds(0, 0, 185, 41);
    InitVisible(true);
}

void TPanel::CreateParams(TCreateParams& params)
{
    TWinControl::CreateParams(params);
    params.WinClassName = "TPanel";
    params.Style |= WS_CLIPCHILDREN;
    // Lets the search for the next Tab stop go into the panel's children.
    params.ExStyle |= WS_EX_CONTROLPARENT;
    // The frame and the centred caption depend on the whole size, so a resize must repaint
    // everything and not just the newly uncovered strip.
    params.ClassStyle |= CS_HREDRAW | CS_VREDRAW;
}

void TPanel::SetCaption(const std::string& caption)
{
    SetText(caption);
    Invalidate();
}

void TPanel::Changed()
{
    // The children move first, since a changed bevel or border changes the area they are aligned
    // in.
    Realign();
    if (HandleAllocated())
        InvalidateRect(FHandle, nullptr, TRUE);
}

RECT TPanel::AlignRect()
{
    RECT r = TWinControl::AlignRect();
    // A raised outer bevel, a lowered inner one and a border of 2 give 1 + 1 + 2 = 4 pixels on
    // each side.
    int inset = BevelWidth(BevelOuter) + BevelWidth(BevelInner) + BorderWidth;
    InflateRect(&r, -inset, -inset);
    return r;
}

void TPanel::PaintContent(HDC dc, const RECT&)
{
    RECT r;
    GetClientRect(FHandle, &r);
    DrawBevel(dc, r, BevelOuter);
    // The border lies between the two bevels. After the inner bevel r has shrunk by the same
    // amount as in AlignRect, and the caption is centred in what is left.
    InflateRect(&r, -BorderWidth, -BorderWidth);
    DrawBevel(dc, r, BevelInner);
    std::string caption = Text();
    if (!caption.empty()) {
        HGDIOBJ old = SelectObject(dc, DefaultFont());
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
        DrawTextA(dc, caption.c_str(), -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        SelectObject(dc, old);
    }
}

LRESULT TPanel::WndProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (PaintMessage(FHandle, msg, wParam, [this](HDC dc, const RECT& r) { PaintContent(dc, r); }))
        return 0;
    return TWinControl::WndProc(msg, wParam, lParam);
}

// TBevel

TBevel::TBevel(TComponent* AOwner) : TWinControl(AOwner)
{
    SetBounds(0, 0, 50, 50);
    InitVisible(true);
}

void TBevel::CreateParams(TCreateParams& params)
{
    TWinControl::CreateParams(params);
    params.WinClassName = "TBevel";
    params.ClassStyle |= CS_HREDRAW | CS_VREDRAW;
    // A line takes neither the mouse nor the focus.
    params.Style |= WS_DISABLED;
}

void TBevel::PaintContent(HDC dc, const RECT&)
{
    RECT r;
    GetClientRect(FHandle, &r);
    // The lines and the frame use these double edges; the box uses a single edge instead.
    UINT edge = Style == bsLowered ? EDGE_ETCHED : EDGE_BUMP;
    switch (Shape) {
    case bsBox:
        DrawEdge(dc, &r, Style == bsLowered ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
        break;
    case bsFrame:
        DrawEdge(dc, &r, edge, BF_RECT);
        break;
    case bsTopLine:
        DrawEdge(dc, &r, edge, BF_TOP);
        break;
    case bsBottomLine:
        DrawEdge(dc, &r, edge, BF_BOTTOM);
        break;
    case bsLeftLine:
        DrawEdge(dc, &r, edge, BF_LEFT);
        break;
    case bsRightLine:
        DrawEdge(dc, &r, edge, BF_RIGHT);
        break;
    case bsSpacer:
        break;
    }
}

LRESULT TBevel::WndProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (PaintMessage(FHandle, msg, wParam, [this](HDC dc, const RECT& r) { PaintContent(dc, r); }))
        return 0;
    return TWinControl::WndProc(msg, wParam, lParam);
}
