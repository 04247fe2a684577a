#include "app/TaskFolder.h"

TDlgTaskFolder* DlgTaskFolder = nullptr;

TDlgTaskFolder::TDlgTaskFolder(TComponent* AOwner) : TForm(AOwner, "TDlgTaskFolder") {}
