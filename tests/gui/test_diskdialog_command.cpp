// The main window's "Disk information" command shows the disk dialog modally.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>

#include "app/MAin.h"
#include "classlib/ActnList.h"
#include "classlib/Application.h"
#include "classlib/Timer.h"
#include "diskinfo/DiskDialog.h"
#include "support/DialogAnswer.h"

// Executes the main form's disk action, which blocks in the dialog's modal loop until a timer tick
// inside that loop records the dialog's state and clicks its cancel button. The result is checked
// after the loop has ended.
TEST(DiskInformationCommand, ShowsTheDiskDialogModally)
{
    auto form = std::make_unique<TShuttexForm>(nullptr);
    TForm* mainForm = Application->MainForm;
    Application->CreateForm(DiskDlg);
    Application->MainForm = mainForm;
    EXPECT_EQ(form->actInfoDisk->Caption(), "Disk information");

    bool shown = false;
    TTimer timer(nullptr);
    timer.SetInterval(50);
    timer.SetOnTimer([&](TObject*) {
        // Stopped first, so that the check and the click happen once.
        timer.SetEnabled(false);
        shown = DiskDlg->Modal() && IsWindowVisible(DiskDlg->Handle()) && DiskDlg->ListDisk->Items.Count() > 0;
        SendMessageA(DiskDlg->CancelBtn->Handle(), BM_CLICK, 0, 0);
    });
    DialogAnswer nothing;
    nothing.Caption = "no window has this caption";
    DialogAnswerer watchdog(nothing);
    EXPECT_TRUE(form->actInfoDisk->Execute());
    EXPECT_TRUE(shown);
    EXPECT_FALSE(IsWindowVisible(DiskDlg->Handle()));
}
