/*
 * Builds the folder task dialog in code and checks the input once, when OK is pressed. The browse
 * buttons write into the same fields the user can type in, so OKBtnClick needs to look only at the
 * fields. An accepted form closes through its modal result and leaves the entries in the controls;
 * no folder is created or copied here.
 */
#include "app/TaskFolder.h"

#include "app/FolderPicker.h"
#include "classlib/Dialogs.h"
#include "classlib/StdCtrls.h"

// Starts as null, and the constructor does not set it: whoever creates the dialog must assign it.
TDlgTaskFolder* DlgTaskFolder = nullptr;

namespace {
// "Добавляет кждый файл в директории как отдельное задание" (code page 1251)
const char One2OneHint[] = "\xC4\xEE\xE1\xE0\xE2\xEB\xFF\xE5\xF2\x20\xEA\xE6\xE4\xFB\xE9\x20\xF4\xE0\xE9\xEB\x20"
                           "\xE2\x20\xE4\xE8\xF0\xE5\xEA\xF2\xEE\xF0\xE8\xE8\x20\xEA\xE0\xEA\x20\xEE\xF2\xE4\xE5"
                           "\xEB\xFC\xED\xEE\xE5\x20\xE7\xE0\xE4\xE0\xED\xE8\xE5";
// "Неверные параметры задания" (code page 1251)
const char WrongParameters[] = "\xCD\xE5\xE2\xE5\xF0\xED\xFB\xE5\x20\xEF\xE0\xF0\xE0\xEC\xE5\xF2\xF0\xFB\x20\xE7"
                               "\xE0\xE4\xE0\xED\xE8\xFF";
} // namespace

TDlgTaskFolder::TDlgTaskFolder(TComponent* AOwner) : TForm(AOwner, "TDlgTaskFolder")
{
    SetCaption("New task: folder");
    BorderStyle = bsDialog;
    BorderIcons = biSystemMenu;
    Position = poScreenCenter;
    // The size is that of the client area, so the coordinates below do not depend on the height of
    // the title bar or the width of the border.
    SetClientSize(355, 155);

    // Created in the order of the layout's declarations, which is also the tab order.
    Label1 = PlaceControl<TLabel>(this, this, 8, 8, 0, 0);
    Label1->SetCaption("Copy folder");
    EditSource = PlaceControl<TEdit>(this, this, 72, 4, 241, 21);
    Button2 = PlaceControl<TButton>(this, this, 322, 4, 20, 20);
    Button2->SetCaption("...");
    Button2->OnClick = [this](TObject* Sender) { Button2Click(Sender); };
    Label2 = PlaceControl<TLabel>(this, this, 8, 36, 0, 0);
    Label2->SetCaption("To folder");
    Button1 = PlaceControl<TButton>(this, this, 322, 32, 20, 20);
    Button1->SetCaption("...");
    Button1->OnClick = [this](TObject* Sender) { Button1Click(Sender); };
    Label3 = PlaceControl<TLabel>(this, this, 8, 64, 0, 0);
    Label3->SetCaption("Rename");
    EditRename = PlaceControl<TEdit>(this, this, 8, 84, 153, 21);
    OKBtn = PlaceControl<TButton>(this, this, 104, 120, 75, 25);
    OKBtn->SetCaption("OK");
    OKBtn->SetDefault(true);
    // OK has a handler and no modal result of its own, because a fixed result would close the form
    // before the fields were checked. Cancel needs no check and carries its result directly.
    OKBtn->OnClick = [this](TObject* Sender) { OKBtnClick(Sender); };
    CancelBtn = PlaceControl<TButton>(this, this, 184, 120, 75, 25);
    CancelBtn->SetCaption("Cancel");
    CancelBtn->Cancel = true;
    CancelBtn->ModalResult = mrCancel;
    // Created after the two closing buttons, so it also follows them in the tab order; moving this
    // line up would change that order.
    EditDestination = PlaceControl<TComboBox>(this, this, 72, 32, 241, 21);
    chkOne2One = PlaceControl<TCheckBox>(this, this, 176, 88, 169, 17);
    chkOne2One->SetCaption("One file - one task");
    chkOne2One->SetChecked(true);
    chkOne2One->SetEnabled(false);
    chkOne2One->SetHint(One2OneHint);
    chkCopyEmptyDir = PlaceControl<TCheckBox>(this, this, 176, 64, 169, 17);
    chkCopyEmptyDir->SetCaption("Copy empty folders");
    chkCopyEmptyDir->SetChecked(true);
}

void TDlgTaskFolder::Button1Click(TObject* Sender) { EditDestination->SetText(PickFolder(Handle())); }

void TDlgTaskFolder::Button2Click(TObject* Sender) { EditSource->SetText(PickFolder(Handle())); }

void TDlgTaskFolder::OKBtnClick(TObject* Sender)
{
    // Only emptiness is tested. A folder that does not exist, or a single blank, passes, and an
    // empty new name is allowed because renaming is optional.
    if (EditSource->Text().empty() || EditDestination->Text().empty()) {
        MessageDlg(WrongParameters, mtError, {mbOK}, 0);
        // Leaves the modal result untouched, so the dialog stays open with everything the user has
        // entered.
        return;
    }
    SetModalResult(mrOk);
}
