// Panels that hold and align other controls, and bevels: the lines and frames of a layout.
#pragma once

#include "classlib/Controls.h"

enum TBevelCut { bvNone, bvLowered, bvRaised };

class TPanel : public TWinControl {
public:
    explicit TPanel(TComponent* AOwner);

    std::string Caption() const { return Text(); }
    void SetCaption(const std::string& caption);
    // Read when painting and laying out the children.
    TBevelCut BevelOuter = bvRaised;
    TBevelCut BevelInner = bvNone;
    int BorderWidth = 0;
    // Applies changed bevels or border width.
    void Changed();

protected:
    void CreateParams(TCreateParams& params) override;
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    RECT AlignRect() override;

private:
    void PaintContent(HDC dc, const RECT& rect);
};

enum TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };
enum TBevelStyle { bsLowered, bsRaised };

class TBevel : public TWinControl {
public:
    explicit TBevel(TComponent* AOwner);
    TBevelShape Shape = bsBox;
    TBevelStyle Style = bsLowered;

protected:
    void CreateParams(TCreateParams& params) override;
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    void PaintContent(HDC dc, const RECT& rect);
};
