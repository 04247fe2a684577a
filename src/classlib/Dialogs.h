// Message dialogs and the common open and save dialogs.
#pragma once

#include <initializer_list>
#include <string>

#include "classlib/Classes.h"
#include "classlib/Forms.h"

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation };
enum TMsgDlgBtn { mbYes, mbNo, mbOK, mbCancel };

// A set of message dialog buttons: MessageDlg(text, mtWarning, {mbOK, mbCancel}, 0).
class TMsgDlgButtons {
public:
    TMsgDlgButtons() = default;
    TMsgDlgButtons(std::initializer_list<TMsgDlgBtn> buttons)
    {
        for (TMsgDlgBtn b : buttons)
            FBits |= 1u << b;
    }
    bool Contains(TMsgDlgBtn b) const { return FBits & (1u << b); }

private:
    unsigned FBits = 0;
};

// The system's message box flags for a dialog type and button set. The system offers OK,
// OK/Cancel, Yes/No and Yes/No/Cancel: another set gets the nearest of these.
UINT MessageDlgFlags(TMsgDlgType type, TMsgDlgButtons buttons);

// A message box owned by the active window, titled with the application's title; returns the
// button pressed (mrOk, mrCancel, mrYes, mrNo).
TModalResult MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext);
void ShowMessage(const std::string& text);

// The window that a dialog shown now belongs to: the active window of this thread, or null.
HWND DialogOwner();

enum TOpenOption : unsigned {
    ofReadOnly = 1,
    ofOverwritePrompt = 2,
    ofHideReadOnly = 4,
    ofNoChangeDir = 8,
    ofPathMustExist = 16,
    ofFileMustExist = 32,
    ofCreatePrompt = 64,
    ofEnableSizing = 128,
};
using TOpenOptions = unsigned;

// The filter in the class library's form ("Batch file|*.shx|All|*.*") as the system wants it:
// pairs ended by zeros, a second zero at the end.
std::string SystemFilter(const std::string& filter);
// "*.shx" or ".shx" -> "shx"; an extension with wildcards names no default ("*.*" -> "").
std::string SystemDefaultExt(const std::string& defaultExt);

class TOpenDialog : public TComponent {
public:
    explicit TOpenDialog(TComponent* AOwner) : TComponent(AOwner) {}

    std::string Title;
    std::string Filter;
    int FilterIndex = 1;
    std::string DefaultExt;
    std::string InitialDir;
    // The chosen file; kept between uses and offered again.
    std::string FileName;
    TOpenOptions Options = ofHideReadOnly | ofEnableSizing;

    // Shows the dialog owned by the active window; true when the user chose a file.
    virtual bool Execute();

protected:
    bool Run(bool save);
};

class TSaveDialog : public TOpenDialog {
public:
    explicit TSaveDialog(TComponent* AOwner) : TOpenDialog(AOwner) {}
    bool Execute() override;
};
