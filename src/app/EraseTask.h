// The delete task dialog.
#pragma once

#include "classlib/Forms.h"

class TDlgEraseTask : public TForm {
public:
    explicit TDlgEraseTask(TComponent* AOwner);
};

extern TDlgEraseTask* DlgEraseTask;
