// The new file task dialog.
#pragma once

#include "classlib/Forms.h"

class TDlgNewTask : public TForm {
public:
    explicit TDlgNewTask(TComponent* AOwner);
};

extern TDlgNewTask* DlgNewTask;
