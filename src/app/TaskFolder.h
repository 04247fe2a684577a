// The new folder task dialog.
#pragma once

#include "classlib/Forms.h"

class TDlgTaskFolder : public TForm {
public:
    explicit TDlgTaskFolder(TComponent* AOwner);
};

extern TDlgTaskFolder* DlgTaskFolder;
