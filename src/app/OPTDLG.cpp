#include "app/OPTDLG.h"

#include "classlib/Graphics.h"

TDlgShuttexOptions* DlgShuttexOptions = nullptr;

namespace {
TLabel* AddLabel(TWinControl* parent, TComponent* owner, int left, int top, const char* caption)
{
    TLabel* label = PlaceControl<TLabel>(parent, owner, left, top, 0, 13);
    label->SetCaption(caption);
    return label;
}

TCheckBox* AddCheckBox(TWinControl* parent, TComponent* owner, int left, int top, int width, const char* caption)
{
    TCheckBox* box = PlaceControl<TCheckBox>(parent, owner, left, top, width, 17);
    box->SetCaption(caption);
    return box;
}

TGroupBox* AddGroupBox(TTabSheet* sheet, TComponent* owner, TAlign align, int height, const char* caption)
{
    TGroupBox* box = PlaceControl<TGroupBox>(sheet, owner, 0, 0, 0, height);
    box->SetAlign(align);
    box->SetCaption(caption);
    return box;
}

TTabSheet* AddPage(TPageControl* pages, TComponent* owner, const char* caption)
{
    TTabSheet* sheet = MakeOwned<TTabSheet>(owner);
    sheet->SetCaption(caption);
    sheet->SetPageControl(pages);
    return sheet;
}
} // namespace

TDlgShuttexOptions::TDlgShuttexOptions(TComponent* AOwner) : TForm(AOwner, "TDlgShuttexOptions")
{
    SetCaption("Preferences");
    BorderStyle = bsDialog;
    BorderIcons = biSystemMenu;
    Position = poScreenCenter;
    SetClientSize(292, 240);

    // Panel1 comes first in tab order; alignment gives Panel2 the bottom whatever the order.
    Panel1 = PlaceControl<TPanel>(this, this, 0, 0, 292, 206);
    Panel1->BevelOuter = bvNone;
    Panel1->BorderWidth = 5;
    Panel1->SetAlign(alClient);
    Panel2 = PlaceControl<TPanel>(this, this, 0, 206, 292, 34);
    Panel2->BevelOuter = bvNone;
    Panel2->SetAlign(alBottom);

    PageControl1 = PlaceControl<TPageControl>(Panel1, this, 5, 5, 282, 196);
    PageControl1->SetAlign(alClient);
    TabSheet1 = AddPage(PageControl1, this, "General");
    TabSheet2 = AddPage(PageControl1, this, "Task");
    TabSheet3 = AddPage(PageControl1, this, "Download");

    GroupBox3 = AddGroupBox(TabSheet1, this, alClient, 0, "Program options");
    chkDrop = AddCheckBox(GroupBox3, this, 8, 16, 249, "Support Drag&&Drop files");

    // Labels come after the windowed controls of their box: a later sibling lies below, and a
    // long caption must not cover the edit beside it.
    GroupBox2 = AddGroupBox(TabSheet2, this, alClient, 0, "Parameters");
    chkAutoStart = AddCheckBox(GroupBox2, this, 8, 16, 249, "Auto-start download");
    CheckAutoErase = AddCheckBox(GroupBox2, this, 8, 40, 249, "Auto-delete after complete");
    // Narrower than its place (193) by the 4 pixels that would cover the edit's border.
    chkAutosave = AddCheckBox(GroupBox2, this, 8, 64, 189, "Autosave batch");
    edAutoSave = PlaceControl<TEdit>(GroupBox2, this, 197, 64, 25, 21);
    UpDown1 = AddUpDown(GroupBox2, edAutoSave, 1, 60);
    Label5 = AddLabel(GroupBox2, this, 241, 67, "min.");
    GroupBox1 = AddGroupBox(TabSheet2, this, alBottom, 73, "Destination folder");
    chkLastUsed = AddCheckBox(GroupBox1, this, 8, 24, 249, "Last used folder");

    GroupBox4 = AddGroupBox(TabSheet3, this, alTop, 89, "Queueing");
    edCountTask = PlaceControl<TEdit>(GroupBox4, this, 192, 16, 32, 21);
    UpDown2 = AddUpDown(GroupBox4, edCountTask, 1, 16);
    edCountRepeat = PlaceControl<TEdit>(GroupBox4, this, 192, 41, 33, 21);
    UpDown3 = AddUpDown(GroupBox4, edCountRepeat, 0, 999);
    Label1 = AddLabel(GroupBox4, this, 8, 20, "Maximum number of active download");
    Label2 = AddLabel(GroupBox4, this, 8, 45, "Retries after error");
    Label3 = AddLabel(GroupBox4, this, 8, 64, "(0 - infinite retries)");
    TControlFont note;
    note.Color = clMaroon;
    Label3->SetFont(note);
    GroupBox5 = AddGroupBox(TabSheet3, this, alClient, 0, "Parameters");
    edTimeOut = PlaceControl<TEdit>(GroupBox5, this, 192, 12, 33, 21);
    UpDown4 = AddUpDown(GroupBox5, edTimeOut, 1, 1000);
    Edit1 = PlaceControl<TEdit>(GroupBox5, this, 192, 44, 33, 21);
    UpDown5 = AddUpDown(GroupBox5, Edit1, 1, 1000);
    l1 = AddLabel(GroupBox5, this, 8, 20, "Pause after error");
    Label4 = AddLabel(GroupBox5, this, 248, 20, "sec");
    Label6 = AddLabel(GroupBox5, this, 10, 48, "Copy by blocks of");
    Label7 = AddLabel(GroupBox5, this, 248, 52, "KB");

    PageControl1->SetActivePage(TabSheet3);

    OKBtn = PlaceControl<TButton>(Panel2, this, 132, 2, 75, 25);
    OKBtn->SetCaption("OK");
    OKBtn->SetDefault(true);
    OKBtn->ModalResult = mrOk;
    CancelBtn = PlaceControl<TButton>(Panel2, this, 212, 2, 75, 25);
    CancelBtn->SetCaption("Cancel");
    CancelBtn->Cancel = true;
    CancelBtn->ModalResult = mrCancel;

    OnShow = [this](TObject*) { FitUpDowns(); };
}

namespace {
// An up-down of the box has stepped (arrows or arrow keys). The up-down learns its new position
// from the edit only when asked, so it is asked now: text typed over the stepped value
// afterwards, if no whole number within the range, must fall back to the stepped value.
bool TrackSteps(UINT msg, WPARAM, LPARAM lParam, LRESULT&)
{
    if (msg == WM_VSCROLL && lParam)
        if (auto* upDown = dynamic_cast<TUpDown*>(TWinControl::FromHandle(reinterpret_cast<HWND>(lParam))))
            upDown->Position();
    return false;
}
} // namespace

TUpDown* TDlgShuttexOptions::AddUpDown(TGroupBox* box, TEdit* edit, short min, short max)
{
    box->MessageHook = TrackSteps;
    TUpDown* upDown = MakeOwned<TUpDown>(this);
    upDown->SetParent(box);
    upDown->SetMin(min);
    upDown->SetMax(max);
    upDown->SetAssociate(edit);
    FEditPlaces.push_back({upDown, edit->Left(), edit->Top(), edit->Width(), edit->Height()});
    return upDown;
}

void TDlgShuttexOptions::FitUpDowns()
{
    // The form's window exists: pages never shown get theirs now, up-downs bound included.
    for (int i = 0; i < PageControl1->PageCount(); ++i)
        PageControl1->Pages(i)->Handle();
    for (const TEditPlace& place : FEditPlaces) {
        TUpDown* upDown = place.UpDown;
        upDown->Handle();
        upDown->Associate()->SetBounds(place.Left, place.Top, place.Width, place.Height);
        upDown->SetBounds(place.Left + place.Width, place.Top, upDown->Width(), place.Height);
    }
}
