// The delete task dialog: one instance for the whole run, so its check boxes carry their state
// from one question to the next.
#pragma once

#include "classlib/Forms.h"
#include "classlib/StdCtrls.h"

class TDlgEraseTask : public TForm {
public:
    explicit TDlgEraseTask(TComponent* AOwner);

    TButton* OKBtn = nullptr;
    TButton* CancelBtn = nullptr;
    TGroupBox* GroupBox1 = nullptr;
    // The destination file's name, put in by the command that asks.
    TEdit* LabelFileName = nullptr;
    TLabel* Label2 = nullptr;
    TCheckBox* CheckTask = nullptr;
    TCheckBox* CheckFile = nullptr;
};

extern TDlgEraseTask* DlgEraseTask;
