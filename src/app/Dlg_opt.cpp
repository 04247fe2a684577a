#include "app/Dlg_opt.h"

TDlgNewTask* DlgNewTask = nullptr;

TDlgNewTask::TDlgNewTask(TComponent* AOwner) : TForm(AOwner, "TDlgNewTask") {}
