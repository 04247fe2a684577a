// The standard controls of the dialogs: labels, edits, combo boxes, check boxes, buttons, group boxes.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "classlib/Controls.h"
#include "classlib/Forms.h"
#include "classlib/Graphics.h"

enum TFontStyle : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = unsigned;

// A control's own font; an empty name and a height of 0 keep the form's font for those parts.
struct TControlFont {
    std::string Name{};
    int Height = 0; // pixels
    TFontStyles Style = 0;
    TColor Color = clWindowText;
};

enum TCursor { crDefault, crHandPoint };

// Makes the common controls (tool tips, tabs, up-downs, list views) available once.
void InitCommonControlsOnce();

// The background brush of a window of ours (its class brush), the button face otherwise.
HBRUSH BackgroundBrushOf(HWND wnd);

// Both paint paths of a window of ours: WM_PAINT, and WM_PRINTCLIENT (a test paints into a
// bitmap) on the window's background. False when msg is neither.
bool PaintMessage(HWND wnd, UINT msg, WPARAM wParam, const std::function<void(HDC, const RECT&)>& paint);

class TLabel : public TWinControl {
public:
    explicit TLabel(TComponent* AOwner);
    ~TLabel() override;

    std::string Caption() const { return Text(); }
    void SetCaption(const std::string& caption);

    // Sized to its text, at each change of caption or font (on by default).
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool value);
    bool WordWrap = false;
    bool Transparent = false;
    TCursor Cursor = crDefault;

    const TControlFont& Font() const { return FFont; }
    void SetFont(const TControlFont& font);

    TNotifyEvent OnClick;

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWndDone() override;
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    LRESULT ChildCommand(WORD code) override;
    HBRUSH CtlColor(HDC dc) override;

private:
    void ApplyFont();
    void AdjustSize();
    bool FAutoSize = true;
    TControlFont FFont;
    TGdiObject FFontObject;
};

class TEdit : public TWinControl {
public:
    explicit TEdit(TComponent* AOwner);
    ~TEdit() override;

    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value);
    // Typed characters pass through the OEM code page and back; read when the window is made.
    bool OEMConvert = false;
    TColor Color() const { return FColor; }
    void SetColor(TColor value);

    TNotifyEvent OnChange;

protected:
    void CreateParams(TCreateParams& params) override;
    LRESULT ChildCommand(WORD code) override;
    HBRUSH CtlColor(HDC dc) override;

private:
    bool FReadOnly = false;
    TColor FColor = clWindow;
    TGdiObject FBrush;
};

class TComboBox;

// The list of a combo box: plain strings, mirrored into the control.
class TComboItems {
public:
    explicit TComboItems(TComboBox* combo) : FCombo(combo) {}
    // Empties the list; the box's text stays as it was.
    void Clear();
    int Add(const std::string& text);
    int Count() const { return static_cast<int>(FStrings.size()); }
    const std::string& operator[](int index) const { return FStrings.at(index); }
    const std::vector<std::string>& Strings() const { return FStrings; }

private:
    friend class TComboBox;
    TComboBox* FCombo;
    std::vector<std::string> FStrings;
};

// An editable drop-down: its text, typed or picked, is what counts.
class TComboBox : public TWinControl {
public:
    explicit TComboBox(TComponent* AOwner);

    TComboItems Items{this};
    int ItemIndex() const;
    void SetItemIndex(int index);
    int DropDownCount = 8;

    TNotifyEvent OnChange;

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWndDone() override;
    LRESULT ChildCommand(WORD code) override;

private:
    friend class TComboItems;
    int FItemIndex = -1;
    std::string FTextAtCreation;
};

class TCheckBox : public TWinControl {
public:
    explicit TCheckBox(TComponent* AOwner);
    ~TCheckBox() override;

    std::string Caption() const { return Text(); }
    void SetCaption(const std::string& caption) { SetText(caption); }
    bool Checked() const;
    void SetChecked(bool value);
    // A tooltip of its own, shown also while the box is disabled.
    std::string Hint() const { return FHint; }
    void SetHint(const std::string& hint);
    HWND TooltipHandle() const { return FTooltip; }

    TNotifyEvent OnClick;

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWndDone() override;
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    LRESULT ChildCommand(WORD code) override;

private:
    void UpdateTooltip();
    bool FChecked = false;
    std::string FHint;
    HWND FTooltip = nullptr;
};

class TButton : public TWinControl, public TDialogButton {
public:
    explicit TButton(TComponent* AOwner);

    std::string Caption() const { return Text(); }
    void SetCaption(const std::string& caption) { SetText(caption); }
    // Enter presses the default button, Esc the cancel button.
    bool Default() const { return FDefault; }
    void SetDefault(bool value);
    bool Cancel = false;
    // Given to the form when the button is clicked (mrNone leaves the form open).
    TModalResult ModalResult = mrNone;

    TNotifyEvent OnClick;
    // Sets the form's ModalResult, then runs OnClick.
    void Click() override;
    bool IsDefault() const override { return FDefault; }
    bool IsCancel() const override { return Cancel; }

protected:
    void CreateParams(TCreateParams& params) override;
    LRESULT ChildCommand(WORD code) override;

private:
    bool FDefault = false;
};

// A frame with a caption that holds other controls.
class TGroupBox : public TWinControl {
public:
    explicit TGroupBox(TComponent* AOwner);
    std::string Caption() const { return Text(); }
    void SetCaption(const std::string& caption);

protected:
    void CreateParams(TCreateParams& params) override;
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    RECT AlignRect() override;

private:
    void PaintContent(HDC dc, const RECT& rect);
};

// The first form among the control's parents, or null.
TForm* GetParentForm(TWinControl* control);
