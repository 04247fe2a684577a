// The task properties dialog, created and freed for each use.
#pragma once

#include "classlib/Forms.h"

class TDlgTaskProperties : public TForm {
public:
    explicit TDlgTaskProperties(TComponent* AOwner);
};
