// The preferences dialog: the ten settings values on three pages. The form only holds the
// controls; the main window's Preferences command copies the settings in and out.
#pragma once

#include <vector>

#include "classlib/ComCtrls.h"
#include "classlib/ExtCtrls.h"
#include "classlib/Forms.h"
#include "classlib/StdCtrls.h"

class TDlgShuttexOptions : public TForm {
public:
    explicit TDlgShuttexOptions(TComponent* AOwner);

    TPanel* Panel1;
    TPanel* Panel2;
    TButton* OKBtn;
    TButton* CancelBtn;
    TPageControl* PageControl1;
    TTabSheet* TabSheet1;
    TTabSheet* TabSheet2;
    TTabSheet* TabSheet3;

    // General
    TGroupBox* GroupBox3;
    TCheckBox* chkDrop;

    // Task
    TGroupBox* GroupBox2;
    TCheckBox* chkAutoStart;
    TCheckBox* CheckAutoErase;
    TCheckBox* chkAutosave;
    TEdit* edAutoSave;
    TUpDown* UpDown1;
    TLabel* Label5;
    TGroupBox* GroupBox1;
    TCheckBox* chkLastUsed;

    // Download
    TGroupBox* GroupBox4;
    TLabel* Label1;
    TEdit* edCountTask;
    TUpDown* UpDown2;
    TLabel* Label2;
    TEdit* edCountRepeat;
    TUpDown* UpDown3;
    TLabel* Label3;
    TGroupBox* GroupBox5;
    TLabel* l1;
    TEdit* edTimeOut;
    TUpDown* UpDown4;
    TLabel* Label4;
    TLabel* Label6;
    TEdit* Edit1;
    TUpDown* UpDown5;
    TLabel* Label7;

private:
    TUpDown* AddUpDown(TGroupBox* box, TEdit* edit, short min, short max);
    // Binding an up-down narrows its edit by the arrows' width; this gives every edit its
    // designed place back and puts the arrows beside it. Runs at each showing.
    void FitUpDowns();

    struct TEditPlace {
        TUpDown* UpDown;
        int Left, Top, Width, Height;
    };
    std::vector<TEditPlace> FEditPlaces;
};

extern TDlgShuttexOptions* DlgShuttexOptions;
