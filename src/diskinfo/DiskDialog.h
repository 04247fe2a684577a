// The disk information dialog: the logical drives as large icons, and the chosen drive's facts.
#pragma once

#include "classlib/ComCtrls.h"
#include "classlib/ExtCtrls.h"
#include "classlib/Forms.h"
#include "classlib/ImgList.h"
#include "classlib/StdCtrls.h"
#include "diskinfo/DiskInfo.h"

class TDiskDlg : public TForm {
public:
    explicit TDiskDlg(TComponent* AOwner);

    TPanel* Panel1;
    TPanel* Panel2;
    TButton* OKBtn;
    TButton* CancelBtn;
    TListView* ListDisk;
    TLabel* Label1;
    TLabel* Label2;
    TLabel* Label3;
    TLabel* Label4;
    TLabel* Label5;
    TLabel* Labell;
    TBevel* Bevel1;
    TBevel* Bevel2;
    TBevel* Bevel3;
    TLabel* Label7;
    TLabel* Volume;
    TLabel* DriveType;
    TLabel* System;
    TLabel* DiskSize;
    TLabel* DiskOccup;
    TLabel* DiskFree;
    TLabel* Serial;
    TImageList* ImageList1;
    TLabel* Label6;
    TLabel* Path;

    void FormCreate(TObject* Sender);
    void FormDestroy(TObject* Sender);
    // Rebuilds the drive list from the logical drive mask, with nothing selected.
    void FormActivate(TObject* Sender);
    void ListDiskSelectItem(TObject* Sender, TListItem* Item, bool Selected);

private:
    TDiskInfo* FDiskInfo = nullptr;
};

extern TDiskDlg* DiskDlg;
