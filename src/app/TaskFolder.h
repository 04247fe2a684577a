// TDlgTaskFolder: the new folder task dialog. A source folder, a destination folder (the history
// in its list), an optional new name for the copied folder and "Copy empty folders".
#pragma once

#include "classlib/Forms.h"

class TButton;
class TCheckBox;
class TComboBox;
class TEdit;
class TLabel;

class TDlgTaskFolder : public TForm {
public:
    explicit TDlgTaskFolder(TComponent* AOwner);

    TLabel* Label1 = nullptr;
    TEdit* EditSource = nullptr;
    TButton* Button2 = nullptr;
    TLabel* Label2 = nullptr;
    TButton* Button1 = nullptr;
    TLabel* Label3 = nullptr;
    TEdit* EditRename = nullptr;
    TButton* OKBtn = nullptr;
    TButton* CancelBtn = nullptr;
    TComboBox* EditDestination = nullptr;
    TCheckBox* chkOne2One = nullptr; // always ticked and disabled; nothing reads it
    TCheckBox* chkCopyEmptyDir = nullptr;

    // Destination browse: the folder picker's result, also an empty one, becomes the field.
    void Button1Click(TObject* Sender);
    // Source browse, the same way.
    void Button2Click(TObject* Sender);
    // Refuses an empty source or destination; otherwise closes with mrOk.
    void OKBtnClick(TObject* Sender);
};

extern TDlgTaskFolder* DlgTaskFolder;
