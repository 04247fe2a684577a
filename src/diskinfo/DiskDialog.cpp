/*
 * Builds a dialog that lists the logical drives as icons and shows the facts of the selected one.
 * The constructor lays out the controls and binds the form events; FormCreate makes the TDiskInfo
 * that FormDestroy deletes, and FormActivate fills the list through VolumeQueries(). Selecting an
 * icon passes its letter to SetDisk, which reads the drive afresh, and the labels are then filled
 * from the getters. The handlers share FDiskInfo, which is null before FormCreate and after
 * FormDestroy.
 */
#include "diskinfo/DiskDialog.h"

#include <windows.h>

#include "classlib/Dialogs.h"
#include "diskinfo/DiskSizeText.h"
#include "diskinfo/VolumeQueries.h"

TDiskDlg* DiskDlg = nullptr;

namespace {
TLabel* CaptionLabel(TWinControl* parent, TComponent* owner, int top, const char* caption)
{
    TLabel* label = PlaceControl<TLabel>(parent, owner, 104, top, 0, 13);
    label->SetCaption(caption);
    return label;
}

// With auto size off the box stays 126 wide whatever text arrives, so the value column runs from
// 180 to 306 inside the 336 wide client area.
TLabel* ValueLabel(TWinControl* parent, TComponent* owner, int top)
{
    TLabel* label = PlaceControl<TLabel>(parent, owner, 180, top, 126, 13);
    label->SetAutoSize(false);
    return label;
}

// The box is 9 high though only its top edge is drawn: a line at 43 reaches down to 52, into the
// row that starts at 48.
TBevel* TopLine(TWinControl* parent, TComponent* owner, int top)
{
    TBevel* bevel = PlaceControl<TBevel>(parent, owner, 104, top, 201, 9);
    bevel->Shape = bsTopLine;
    return bevel;
}

// Image index of each drive kind in ImageList1; other kinds keep a new item's index 0.
int DriveImage(UINT driveType)
{
    switch (driveType) {
    case DRIVE_REMOVABLE: return 0;
    case DRIVE_FIXED: return 1;
    case DRIVE_REMOTE: return 2;
    case DRIVE_CDROM: return 3;
    case DRIVE_RAMDISK: return 4;
    default: return -1;
    }
}
} // namespace

TDiskDlg::TDiskDlg(TComponent* AOwner) : TForm(AOwner, "TDiskDlg")
{
    SetCaption("Disk information");
    BorderStyle = bsDialog;
    BorderIcons = biSystemMenu;
    Position = poScreenCenter;
    SetClientSize(336, 219);

    ImageList1 = MakeOwned<TImageList>(this, 32, 32);
    // The order fixes the image indexes that DriveImage returns: floppy 0, fixed 1, network 2, CD
    // 3, RAM 4. Move a name here and the numbers there must move with it.
    for (const char* name : {"DISK_FLOPPY", "DISK_FIXED", "DISK_NETWORK", "DISK_CDROM", "DISK_RAM"})
        ImageList1->AddIconResource(name);

    // Panel2 is aligned first so that Panel1 fills what is left above it.
    Panel2 = PlaceControl<TPanel>(this, this, 0, 176, 336, 43);
    Panel2->BevelOuter = bvNone;
    Panel2->SetAlign(alBottom);
    Panel1 = PlaceControl<TPanel>(this, this, 0, 0, 336, 176);
    Panel1->BevelOuter = bvNone;
    Panel1->SetAlign(alClient);
    Panel1->SetTabOrder(0);

    ListDisk = PlaceControl<TListView>(Panel1, this, 0, 0, 89, 176);
    ListDisk->SetAlign(alLeft);
    ListDisk->ViewStyle = vsIcon;
    ListDisk->AutoArrange = true;
    ListDisk->ReadOnly = true;
    ListDisk->SetLargeImages(ImageList1);
    ListDisk->OnSelectItem = [this](TObject* sender, TListItem* item, bool selected) {
        ListDiskSelectItem(sender, item, selected);
    };

    Label5 = CaptionLabel(Panel1, this, 8, "Volume label:");
    Volume = ValueLabel(Panel1, this, 8);
    Label7 = CaptionLabel(Panel1, this, 24, "Serial number:");
    Serial = ValueLabel(Panel1, this, 24);
    Label4 = CaptionLabel(Panel1, this, 48, "Type:");
    DriveType = ValueLabel(Panel1, this, 48);
    Label6 = CaptionLabel(Panel1, this, 64, "Path:");
    Path = ValueLabel(Panel1, this, 64);
    Labell = CaptionLabel(Panel1, this, 88, "File system:");
    System = ValueLabel(Panel1, this, 88);
    Label1 = CaptionLabel(Panel1, this, 104, "Capacity:");
    DiskSize = ValueLabel(Panel1, this, 104);
    Label2 = CaptionLabel(Panel1, this, 120, "Used space:");
    DiskOccup = ValueLabel(Panel1, this, 120);
    Label3 = CaptionLabel(Panel1, this, 136, "Free space:");
    DiskFree = ValueLabel(Panel1, this, 136);
    // The lines come after the labels: a later sibling lies below, and a line's box overlaps
    // the row beneath it.
    Bevel1 = TopLine(Panel1, this, 43);
    Bevel3 = TopLine(Panel1, this, 83);
    Bevel2 = TopLine(Panel1, this, 154);

    OKBtn = PlaceControl<TButton>(Panel2, this, 87, 10, 75, 25);
    OKBtn->SetCaption("OK");
    OKBtn->SetDefault(true);
    // The dialog only displays facts and saves nothing, so OK and Cancel differ only in the modal
    // result.
    OKBtn->ModalResult = mrOk;
    CancelBtn = PlaceControl<TButton>(Panel2, this, 167, 10, 75, 25);
    CancelBtn->SetCaption("Cancel");
    CancelBtn->Cancel = true;
    CancelBtn->ModalResult = mrCancel;

    OnCreate = [this](TObject* sender) { FormCreate(sender); };
    OnDestroy = [this](TObject* sender) { FormDestroy(sender); };
    OnActivate = [this](TObject* sender) { FormActivate(sender); };
}

void TDiskDlg::FormCreate(TObject* Sender)
{
    FDiskInfo = MakeOwned<TDiskInfo>(this);
}

void TDiskDlg::FormDestroy(TObject* Sender)
{
    if (FDiskInfo) {
        delete FDiskInfo; // leaves the dialog's components as it goes
        // ListDiskSelectItem tests for null, so a selection change that comes after this point
        // does nothing.
        FDiskInfo = nullptr;
    }
}

void TDiskDlg::FormActivate(TObject* Sender)
{
    // Activation can happen more than once; without the clearing, each drive would be listed
    // again.
    ListDisk->Items.Clear();
    DWORD mask = VolumeQueries().LogicalDrives();
    for (int i = 0; i < 26; ++i) {
        // Bit 0 stands for A, bit 1 for B and so on: a mask of 12 (binary 1100) lists C: and D:.
        if (!(mask & (1u << i)))
            continue;
        const char letter = static_cast<char>('A' + i);
        TListItem* item = ListDisk->Items.Add();
        item->SetCaption(std::string(1, letter) + ":");
        int image = DriveImage(VolumeQueries().DriveType((std::string(1, letter) + ":\\").c_str()));
        if (image >= 0)
            item->SetImageIndex(image);
    }
}

void TDiskDlg::ListDiskSelectItem(TObject* Sender, TListItem* Item, bool Selected)
{
    // Moving the selection also reports the item that loses it; only the newly selected one is
    // read.
    if (!Selected || !Item || !FDiskInfo)
        return;
    const std::string caption = Item->Caption();
    // The letter and its colon, as the network query wants the local name.
    char localName[3] = {};
    // Copies at most two characters into three zeroed ones, so the terminating zero always
    // remains: "Z:" fills the first two places.
    caption.copy(localName, 2);
    if (!caption.empty())
        FDiskInfo->SetDisk(caption[0]);

    DiskSize->SetCaption(FormatDiskSize(FDiskInfo->DiskSize()));
    // The formatted size doubles as the test for a readable drive: it is empty for a failed query
    // (-1) and for a size of 0.
    if (DiskSize->Caption().empty()) {
        for (TLabel* label : {DiskSize, Serial, Volume, System, DriveType, DiskFree, DiskOccup, Path})
            label->SetCaption("N/A");
        // Leaves before the serial number test, so a drive without a readable size shows "N/A" and
        // no error box.
        return;
    }
    // The serial number is 0 when the volume query failed, but the size is known here, so the
    // remaining facts are still shown after the box.
    if (FDiskInfo->SerialNumber() == 0)
        MessageBoxA(DialogOwner(), "Error reading disk parameters.", "Error", MB_ICONERROR | MB_OK);

    Serial->SetCaption(FDiskInfo->SerialNumberStr());
    Volume->SetCaption(FDiskInfo->VolumeLabel());
    System->SetCaption(FDiskInfo->FileSystem());
    DiskSize->SetCaption(FormatDiskSize(FDiskInfo->DiskSize()));
    DiskFree->SetCaption(FormatDiskSize(FDiskInfo->DiskFree()));
    // Subtracts in bytes and formats afterwards, so rounding is not doubled. DiskFree counts what
    // the caller may use, so space withheld by a quota shows as used.
    DiskOccup->SetCaption(FormatDiskSize(FDiskInfo->DiskSize() - FDiskInfo->DiskFree()));
    // Emptied first, or a local drive would keep the path of the network drive selected before it.
    Path->SetCaption("");
    DriveType->SetCaption(DriveTypeText(FDiskInfo->DriveType()));
    if (FDiskInfo->DriveType() == dtNetwork)
        Path->SetCaption(GetNetworkPath(localName));
}
