// Top-level forms. A form's window class is its class name, so other programs can find it.
#pragma once

#include "classlib/Controls.h"

enum TCloseAction { caNone, caHide, caFree, caMinimize };
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
enum TPosition { poDesigned, poScreenCenter, poMainFormCenter };
enum TBorderStyle { bsSizeable, bsDialog, bsSingle };
enum TFormStyle { fsNormal, fsStayOnTop };

// Title-bar buttons, as a bit set.
enum TBorderIcon : unsigned { biSystemMenu = 1, biMinimize = 2, biMaximize = 4 };
using TBorderIcons = unsigned;

// The result of a modal showing; the values are those of the system's button ids.
using TModalResult = int;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = IDOK;
constexpr TModalResult mrCancel = IDCANCEL;
constexpr TModalResult mrAbort = IDABORT;
constexpr TModalResult mrRetry = IDRETRY;
constexpr TModalResult mrIgnore = IDIGNORE;
constexpr TModalResult mrYes = IDYES;
constexpr TModalResult mrNo = IDNO;

using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;

class TForm : public TWinControl {
public:
    TForm(TComponent* AOwner, const std::string& className);
    ~TForm() override;

    std::string Caption() const { return Text(); }
    void SetCaption(const std::string& caption) { SetText(caption); }

    // Asks OnClose; the main form's close ends the application, a modal form's gives mrCancel.
    // A close asked while OnClose still decides the last one (its question open in a nested
    // loop), or after the main form's close has ended the application, is not begun again: the
    // dialog that is open comes forward instead.
    void Close();
    // True while OnClose decides a close request.
    bool Closing() const { return FClosing; }

    // Shows the form, disables the application's other windows and serves messages until
    // ModalResult is set or the form is closed; returns the ModalResult.
    TModalResult ShowModal();
    TModalResult ModalResult() const { return FModalResult; }
    void SetModalResult(TModalResult value);
    bool Modal() const { return FModal; }

    TWindowState WindowState() const;
    void SetWindowState(TWindowState state);

    TNotifyEvent OnCreate;
    TNotifyEvent OnDestroy;
    TNotifyEvent OnShow;
    TNotifyEvent OnActivate;
    TCloseEvent OnClose;

    // Style fields, read when the window is made (Position and FormStyle also at each showing).
    TPosition Position = poDesigned;
    TBorderStyle BorderStyle = bsSizeable;
    TBorderIcons BorderIcons = biSystemMenu | biMinimize | biMaximize;
    TFormStyle FormStyle = fsNormal;
    // Background; a system colour index (COLOR_BTNFACE...) or -1 for the button face.
    int ColorIndex = -1;

    // The form of ours that was activated last (null once it is hidden).
    static TForm* ActiveForm() { return FActiveForm; }
    // The form a window belongs to: the form of its top-level ancestor, or null.
    static TForm* FormOf(HWND wnd);

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWndDone() override;
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    // Called each time the form is about to be shown.
    virtual void DoShow();
    // Runs OnCreate; the class library calls it once the whole constructor has run.
    void DoCreate();

private:
    void ApplyPosition();
    // Enter, Esc, Tab and the page keys (Ctrl+Tab, Ctrl+PageDown...) of a key message aimed at
    // this form; true when handled.
    bool DialogKey(MSG& msg);
    // Ctrl+Tab and its kin: the pages that hold the focus turn, or else the form's first pages.
    bool TurnPage(HWND focus, bool goForward);
    // The form became the active window: focus back to its control, OnActivate when it is new.
    void Activated(bool focus);
    void FocusFirstControl();
    static void InstallKeyFilter();

    std::string FClassName;
    TWindowState FWindowState = wsNormal;
    TModalResult FModalResult = mrNone;
    bool FModal = false;
    bool FClosing = false;
    HWND FLastFocus = nullptr;
    static TForm* FActiveForm;
    friend class TApplication;
};

// The window becomes the foreground and active one.
void BringForward(HWND wnd);
// The same for the topmost enabled, visible top-level window of this thread: the dialog of the
// innermost modal loop, which disables the others.
void BringModalWindowForward();

// Enter and Esc look for these among a form's controls (TButton answers them).
class TDialogButton {
public:
    virtual ~TDialogButton() = default;
    virtual bool IsDefault() const = 0;
    virtual bool IsCancel() const = 0;
    virtual void Click() = 0;
};

// Ctrl+Tab and Ctrl+PageDown show the next page of these, Ctrl+Shift+Tab and Ctrl+PageUp the
// previous one (TPageControl answers them).
class TDialogPages {
public:
    virtual ~TDialogPages() = default;
    virtual void SelectNextPage(bool goForward) = 0;
};
