// Top-level forms. A form's window class is its class name, so other programs can find it.
#pragma once

#include "classlib/Controls.h"

enum TCloseAction { caNone, caHide, caFree, caMinimize };
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
enum TPosition { poDesigned, poScreenCenter, poMainFormCenter };
enum TBorderStyle { bsSizeable, bsDialog, bsSingle };

using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;

class TForm : public TWinControl {
public:
    TForm(TComponent* AOwner, const std::string& className);
    ~TForm() override;

    std::string Caption() const { return Text(); }
    void SetCaption(const std::string& caption) { SetText(caption); }

    // Asks OnClose; the main form's close ends the application.
    void Close();

    TWindowState WindowState() const;
    void SetWindowState(TWindowState state);

    TNotifyEvent OnCreate;
    TNotifyEvent OnDestroy;
    TNotifyEvent OnShow;
    TCloseEvent OnClose;

    TPosition Position = poDesigned;
    TBorderStyle BorderStyle = bsSizeable;

protected:
    void CreateParams(TCreateParams& params) override;
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    // Called each time the form is about to be shown.
    virtual void DoShow();
    // Runs OnCreate; the class library calls it once the whole constructor has run.
    void DoCreate();

private:
    std::string FClassName;
    TWindowState FWindowState = wsNormal;
    friend class TApplication;
};
