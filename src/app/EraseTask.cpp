/*
 * Builds a confirmation dialog whose whole answer is its modal result and two check boxes. Both
 * buttons close it through ModalResult, so no click handler is needed. The boxes are ticked in the
 * constructor only, and nothing here resets them for a later showing.
 */
#include "app/EraseTask.h"

TDlgEraseTask* DlgEraseTask = nullptr;

namespace {
// The box is placed inside parent, so top counts from the group box's edge, while owner is the
// form.
TCheckBox* CheckedBox(TWinControl* parent, TComponent* owner, int top, const char* caption)
{
    TCheckBox* box = PlaceControl<TCheckBox>(parent, owner, 24, top, 153, 17);
    box->SetCaption(caption);
    box->SetChecked(true);
    return box;
}
} // namespace

TDlgEraseTask::TDlgEraseTask(TComponent* AOwner) : TForm(AOwner, "TDlgEraseTask")
{
    SetCaption("Delete task");
    BorderStyle = bsDialog;
    BorderIcons = biSystemMenu;
    Position = poMainFormCenter;
    SetClientSize(221, 150);

    // Made in tab order: the buttons first, then the group box with its controls.
    OKBtn = PlaceControl<TButton>(this, this, 31, 115, 75, 25);
    OKBtn->SetCaption("OK");
    OKBtn->SetDefault(true);
    OKBtn->ModalResult = mrOk;
    CancelBtn = PlaceControl<TButton>(this, this, 111, 115, 75, 25);
    CancelBtn->SetCaption("Cancel");
    CancelBtn->Cancel = true;
    CancelBtn->ModalResult = mrCancel;

    GroupBox1 = PlaceControl<TGroupBox>(this, this, 8, 8, 201, 97);
    GroupBox1->SetCaption("This task is not completed!");
    LabelFileName = PlaceControl<TEdit>(GroupBox1, this, 8, 16, 177, 21);
    // Read-only rather than disabled, so a long name can still be scrolled and copied.
    LabelFileName->SetReadOnly(true);
    LabelFileName->SetColor(clBtnFace);
    Label2 = PlaceControl<TLabel>(GroupBox1, this, 8, 40, 34, 13);
    Label2->SetFont(TControlFont{"MS Sans Serif", 11});
    Label2->SetCaption("Delete:");
    CheckTask = CheckedBox(GroupBox1, this, 54, "Task");
    CheckFile = CheckedBox(GroupBox1, this, 70, "Destination file");
}
