// The preferences dialog.
#pragma once

#include "classlib/Forms.h"

class TDlgShuttexOptions : public TForm {
public:
    explicit TDlgShuttexOptions(TComponent* AOwner);
};

extern TDlgShuttexOptions* DlgShuttexOptions;
