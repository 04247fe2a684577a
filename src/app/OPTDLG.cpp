#include "app/OPTDLG.h"

TDlgShuttexOptions* DlgShuttexOptions = nullptr;

TDlgShuttexOptions::TDlgShuttexOptions(TComponent* AOwner) : TForm(AOwner, "TDlgShuttexOptions") {}
