/*
 * Lays out the dialog in code and lets the user fill its fields by typing or browsing. Each browse
 * button opens a picker and writes the answer into one field. OK checks the required fields and
 * sets the modal result; the input then stays in the controls to be read. ExpandUNCFileName needs
 * no form: it turns a browsed source into a path that, where possible, does not depend on a mapped
 * drive letter.
 */
#include "app/Dlg_opt.h"

#include <winnetwk.h>

#include <cctype>
#include <vector>

#include "app/FolderPicker.h"
#include "app/PathTerms.h"
#include "app/ResStrings.h"
#include "classlib/Dialogs.h"
#include "classlib/StdCtrls.h"

TDlgNewTask* DlgNewTask = nullptr;

TDlgNewTask::TDlgNewTask(TComponent* AOwner) : TForm(AOwner, "TDlgNewTask")
{
    SetCaption("New task: File");
    BorderStyle = bsDialog;
    BorderIcons = biSystemMenu;
    Position = poScreenCenter;
    FormStyle = fsStayOnTop;
    SetClientSize(353, 121);

    // Created in the order of the layout's declarations; among the controls that take the focus
    // this is also the tab order.
    OKBtn = PlaceControl<TButton>(this, this, 104, 88, 75, 25);
    OKBtn->SetCaption("OK");
    OKBtn->SetDefault(true);
    // OK gets no ModalResult, unlike Cancel, because its click handler must be able to refuse and
    // keep the dialog open.
    OKBtn->OnClick = [this](TObject* Sender) { OKBtnClick(Sender); };
    CancelBtn = PlaceControl<TButton>(this, this, 184, 88, 75, 25);
    CancelBtn->SetCaption("Cancel");
    CancelBtn->Cancel = true;
    CancelBtn->ModalResult = mrCancel;
    Label3 = PlaceControl<TLabel>(this, this, 8, 64, 0, 0);
    Label3->SetCaption("Rename to");
    EditRename = PlaceControl<TEdit>(this, this, 72, 60, 273, 21);
    Label2 = PlaceControl<TLabel>(this, this, 8, 36, 0, 0);
    Label2->SetCaption("To Folder");
    EditSource = MakeOwned<TEdit>(this);
    EditSource->OEMConvert = true; // a window style: set before the window is made
    EditSource->SetParent(this);
    EditSource->SetBounds(72, 4, 241, 21);
    Label1 = PlaceControl<TLabel>(this, this, 8, 8, 0, 0);
    Label1->SetCaption("Copy File");

    OpenDialog1 = MakeOwned<TOpenDialog>(this);
    OpenDialog1->Title = "Select file";
    OpenDialog1->Filter = "All files|*.*";
    OpenDialog1->DefaultExt = "*.*";

    EditDestination = PlaceControl<TComboBox>(this, this, 72, 32, 241, 21);
    Button1 = PlaceControl<TButton>(this, this, 322, 32, 20, 20);
    Button1->SetCaption("...");
    Button1->OnClick = [this](TObject* Sender) { Button1Click(Sender); };
    Button2 = PlaceControl<TButton>(this, this, 322, 4, 20, 21);
    Button2->SetCaption("...");
    Button2->OnClick = [this](TObject* Sender) { Button2Click(Sender); };
}

void TDlgNewTask::Button1Click(TObject* Sender)
{
    std::string folder = PickFolder(Handle());
    if (!folder.empty())
        EditDestination->SetText(shortenfilename(folder));
}

void TDlgNewTask::Button2Click(TObject* Sender)
{
    OpenDialog1->InitialDir = OpenDialogFolder(EditSource->Text());
    if (!OpenDialog1->Execute())
        return;
    // Only a browsed source is expanded; a typed one stays as typed.
    EditSource->SetText(shortenfilename(ExpandUNCFileName(OpenDialog1->FileName)));
}

std::string TDlgNewTask::shortenfilename(const std::string& Path) { return Path; }

void TDlgNewTask::OKBtnClick(TObject* Sender)
{
    // The test is for empty text only: whether the paths exist is not looked at, and the new name
    // may be empty.
    if (EditSource->Text().empty() || EditDestination->Text().empty()) {
        MessageDlg(LoadResString(IDS_WRONG_PARAMETERS), mtError, {mbOK}, 0);
        return;
    }
    SetModalResult(mrOk);
}

std::string ExpandUNCFileName(const std::string& path)
{
    // Starts as the input, so a failed expansion falls back to the path as given.
    std::string full = path;
    if (!path.empty()) {
        // Without a buffer the call returns the size including the closing null; the second call
        // returns the length without it. For a full path of 8 characters, needed is 9, the buffer
        // 10 and n 8.
        DWORD needed = GetFullPathNameA(path.c_str(), 0, nullptr, nullptr);
        if (needed > 0) {
            std::vector<char> buffer(needed + 1, '\0');
            DWORD n = GetFullPathNameA(path.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
            if (n > 0 && n < buffer.size())
                full.assign(buffer.data(), n);
        }
    }
    // Only a path with a drive letter can lie on a mapped drive; one that starts with two
    // backslashes goes back here. The cast keeps isalpha defined for characters above 127.
    if (full.size() < 2 || full[1] != ':' || !std::isalpha(static_cast<unsigned char>(full[0])))
        return full;

    // The answer is a UNIVERSAL_NAME_INFOA followed by the text it points into.
    std::vector<char> answer(sizeof(UNIVERSAL_NAME_INFOA) + 1024, '\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        DWORD size = static_cast<DWORD>(answer.size());
        // With Z: connected to \\server\share, Z:\a.txt becomes \\server\share\a.txt.
        DWORD rc = WNetGetUniversalNameA(full.c_str(), UNIVERSAL_NAME_INFO_LEVEL, answer.data(), &size);
        if (rc == NO_ERROR) {
            const char* universal = reinterpret_cast<UNIVERSAL_NAME_INFOA*>(answer.data())->lpUniversalName;
            return universal && *universal ? std::string(universal) : full;
        }
        // Only a buffer that was too small earns a second try, with the size just reported. Any
        // other error, as for a local drive, ends the loop.
        if (rc != ERROR_MORE_DATA || size <= answer.size())
            break;
        answer.assign(size, '\0');
    }
    return full;
}
