// The Preferences command of the main window.
#include "app/MAin.h"
#include "app/OPTDLG.h"
#include "settings/defaults.h"

namespace {
// The up-downs hold signed 16-bit positions: a setting arrives as its low 16 bits (the
// up-down then keeps it within its range) and comes back widened with its sign.
void ShowNumber(TUpDown* upDown, int value) { upDown->SetPosition(static_cast<short>(value)); }
int TakeNumber(TUpDown* upDown) { return upDown->Position(); }
} // namespace

// Runs from actPreferences: the settings into the dialog, the dialog modally, and on OK
// alone the controls back into the settings. Nothing is re-armed; readers see the new values
// at their next read.
void TShuttexForm::actPreferencesExecute(TObject* Sender)
{
    TDlgShuttexOptions* dlg = DlgShuttexOptions;
    if (!dlg)
        return;
    dlg->chkDrop->SetChecked(SupportDagDrop);
    dlg->chkAutosave->SetChecked(AutoSave);
    dlg->chkLastUsed->SetChecked(DirLastUsed);
    dlg->chkAutoStart->SetChecked(AutoStart);
    dlg->CheckAutoErase->SetChecked(AutoErase);
    ShowNumber(dlg->UpDown1, AutoSaveMin);
    ShowNumber(dlg->UpDown2, MaxTask);
    ShowNumber(dlg->UpDown3, MaxError);
    ShowNumber(dlg->UpDown4, TimeOut);
    ShowNumber(dlg->UpDown5, BlockKB);

    if (dlg->ShowModal() != mrOk)
        return;

    SupportDagDrop = dlg->chkDrop->Checked();
    AutoSave = dlg->chkAutosave->Checked();
    DirLastUsed = dlg->chkLastUsed->Checked();
    AutoStart = dlg->chkAutoStart->Checked();
    AutoErase = dlg->CheckAutoErase->Checked();
    AutoSaveMin = TakeNumber(dlg->UpDown1);
    MaxTask = TakeNumber(dlg->UpDown2);
    MaxError = TakeNumber(dlg->UpDown3);
    TimeOut = TakeNumber(dlg->UpDown4);
    BlockKB = TakeNumber(dlg->UpDown5);
}
