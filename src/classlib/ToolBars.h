// Bars of the main window: a flat tool bar of action buttons, the cool bar that holds it, the status bar.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "classlib/ActnList.h"
#include "classlib/Controls.h"

class TImageList;
class TToolBar;

enum TToolButtonStyle { tbsButton, tbsSeparator };

// One button (or separator) of a tool bar, which owns it; it follows its action's glyph, hint and
// enabled state.
class TToolButton : public TComponent {
public:
    TToolButton(TToolBar* toolBar, TToolButtonStyle style);
    ~TToolButton() override;

    TToolBar* ToolBar() const { return FToolBar; }
    TToolButtonStyle Style() const { return FStyle; }
    TAction* Action() const { return FLink.Action(); }
    void SetAction(TAction* action) { FLink.SetAction(action); }
    int ImageIndex() const { return Action() ? Action()->ImageIndex() : -1; }
    std::string Hint() const { return Action() ? Action()->Hint() : std::string(); }
    bool Enabled() const { return !Action() || Action()->Enabled(); }
    bool Visible() const { return !Action() || Action()->Visible(); }
    // The button's command id in its tool bar.
    UINT Command() const { return FCommand; }

    TNotifyEvent OnClick;
    // Runs OnClick if set, else the action, whose Update decides.
    void Click();

private:
    friend class TToolBar;
    TToolBar* FToolBar;
    TToolButtonStyle FStyle;
    UINT FCommand;
    TActionLink FLink;
    std::string FShownHint;
    bool FShownVisible = false;
};

// The comctl32 tool bar: flat, no edge borders, tool tips on. Its clicks arrive as WM_COMMAND at its
// parent, so it is hosted in a TCoolBar, which hands them back to it.
class TToolBar : public TWinControl {
public:
    explicit TToolBar(TComponent* AOwner);
    ~TToolBar() override;

    TImageList* Images() const { return FImages; }
    void SetImages(TImageList* images);

    int ButtonCount() const { return static_cast<int>(FButtons.size()); }
    TToolButton* Buttons(int index) const { return FButtons.at(index); }
    TToolButton* AddButton(TAction* action);
    TToolButton* AddSeparator();

    // Clicks the button with the command id; false when there is none.
    bool ClickCommand(UINT command);
    // Width and height the buttons need.
    SIZE IdealSize();
    int ButtonHeight();

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWndDone() override;

private:
    friend class TToolButton;
    void RebuildButtons();
    void ButtonChanged(TToolButton* button);
    void SetTip(TToolButton* button);

    std::vector<TToolButton*> FButtons;
    TImageList* FImages = nullptr;
    UINT FNextCommand = 1;
    bool FDestroying = false;
};

// The rebar along the top of a form, sized to its bands; each child given to AddBand gets a band.
class TCoolBar : public TWinControl {
public:
    explicit TCoolBar(TComponent* AOwner);

    // Makes control a child of the bar and puts it in a band of its own.
    void AddBand(TWinControl* control);
    // Sets the bar's height to what its bands need and lets the form lay out again.
    void AutoSize();

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWndDone() override;
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    LRESULT ChildNotify(NMHDR* header) override;

private:
    void InsertBand(TWinControl* control);
    std::vector<TWinControl*> FBands;
};

// The status bar along the bottom of a form: no panels. It repaints whole whenever its size
// changes, its size grip included.
class TStatusBar : public TWinControl {
public:
    explicit TStatusBar(TComponent* AOwner);

protected:
    void CreateParams(TCreateParams& params) override;
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
};
