#include "app/PrefTask.h"

TDlgTaskProperties::TDlgTaskProperties(TComponent* AOwner) : TForm(AOwner, "TDlgTaskProperties") {}
