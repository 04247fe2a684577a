#include "app/EraseTask.h"

TDlgEraseTask* DlgEraseTask = nullptr;

TDlgEraseTask::TDlgEraseTask(TComponent* AOwner) : TForm(AOwner, "TDlgEraseTask") {}
