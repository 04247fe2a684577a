// TDlgNewTask: the new file task dialog. A source file, a destination folder (the history in
// its list) and an optional new name; OK only with a source and a destination.
#pragma once

#include <string>

#include "classlib/Forms.h"

class TButton;
class TComboBox;
class TEdit;
class TLabel;
class TOpenDialog;

class TDlgNewTask : public TForm {
public:
    explicit TDlgNewTask(TComponent* AOwner);

    TButton* OKBtn = nullptr;
    TButton* CancelBtn = nullptr;
    TLabel* Label3 = nullptr;
    TEdit* EditRename = nullptr;
    TLabel* Label2 = nullptr;
    TEdit* EditSource = nullptr;
    TLabel* Label1 = nullptr;
    TOpenDialog* OpenDialog1 = nullptr;
    TComboBox* EditDestination = nullptr;
    TButton* Button1 = nullptr;
    TButton* Button2 = nullptr;

    // Destination browse: the folder picker; a cancelled one leaves the field as it was.
    void Button1Click(TObject* Sender);
    // Source browse: the open dialog, starting in the folder of the current source.
    void Button2Click(TObject* Sender);
    // The text a field shows for a browsed path: the path itself.
    std::string shortenfilename(const std::string& Path);
    // Refuses an empty source or destination with "Wrong parameters"; otherwise closes with mrOk.
    void OKBtnClick(TObject* Sender);
};

// The path expanded to a full one and, when it starts with a drive letter, in its network form
// if the drive is a network connection; otherwise the expanded path.
std::string ExpandUNCFileName(const std::string& path);

extern TDlgNewTask* DlgNewTask;
