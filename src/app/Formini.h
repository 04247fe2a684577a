// TFormINI: the main window's base form. It owns the settings file object, loads every settings
// value before the window is built, applies the stored placement and writes everything back
// when the window is destroyed at the normal end of the program.
#pragma once

#include <memory>
#include <string>

#include "classlib/Forms.h"

class TIniFile;

class TFormINI : public TForm {
public:
    TFormINI(TComponent* AOwner, const std::string& className);
    // OnDestroy first, then the settings and the window placement, then the settings object.
    ~TFormINI() override;

protected:
    // Each creation of the window: the stored Top, Left, Width and Height, moved onto the
    // nearest monitor's work area when they would open the window out of sight.
    void CreateParams(TCreateParams& params) override;
    // Each showing: the stored window state (0, 1, 2; any other number changes nothing).
    void DoShow() override;
    // Runs OnDestroy once; the most derived destructor calls it while its members still live.
    void RunOnDestroy();

private:
    void SaveAll();

    std::unique_ptr<TIniFile> FIniFile;
    bool FShownBefore = false;
    bool FApplyingState = false;
};
