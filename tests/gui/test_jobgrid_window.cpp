// The task grid in a real top-level window under Xvfb; leaves jobgrid_window.bmp in the
// working folder (the build's tests folder) for a person to look at.
#include <gtest/gtest.h>

#include "settings/defaults.h"
#include "classlib/Application.h"
#include "classlib/Forms.h"
#include "classlib/Graphics.h"
#include "queue/ShuttexGrid.h"
#include "support/DialogAnswer.h"
#include "support/TestSupport.h"

namespace {
std::string FileNamePart(const std::string& path) { return path.substr(path.find_last_of("\\:") + 1); }
} // namespace

TEST(JobGridWindow, ShowsTasksInARealWindowAndSavesAScreenshot)
{
    ResetSettingsToDefaults();
    AutoErase = false;
    TempFolder dir;
    WriteFileBytes(dir / "done.iso", PatternBytes(300000));

    TForm form(nullptr, "TJobGridWindowTest");
    form.SetCaption("Shuttex");
    form.SetBounds(20, 20, 960, 260);
    auto* grid = new TJobGrid(&form); // the form frees it
    grid->SetParent(&form);
    grid->Show();

    grid->AddTask(dir / "done.iso", dir / "copy\\done.iso");
    struct Row { const char* source; tStatus status; int64_t size, loaded; };
    for (const Row& r : {Row{"\\\\server\\share\\films\\movie.avi", stPaused, 734003200, 367001600},
                         Row{"\\\\server\\share\\music\\album.zip", stError, 104857600, 13107200},
                         Row{"\\\\server\\share\\docs\\report.pdf", stWaiting, 0, 0},
                         Row{"D:big.img", stCompleted, 1572864, 1572864}}) {
        grid->AddTask(r.source, dir / (std::string("copy\\") + FileNamePart(r.source)));
        TGridCollectionItem* t = grid->Items()->GetItem(grid->Items()->Count() - 1);
        t->Status = r.status;
        t->Size = r.size;
        t->Loaded = r.loaded;
    }
    AutoStart = false; // the grid's own timer keeps ticking, but starts and retries nothing
    TGridCollectionItem* real = grid->Items()->GetItem(0);
    real->Start();
    ASSERT_TRUE(PumpUntil([&] { return real->Status == stCompleted && !real->Thread(); }));
    form.Show();
    grid->SetRow(2);
    grid->SetFocus();
    grid->Update();
    PumpFor(std::chrono::milliseconds(200));

    EXPECT_TRUE(SaveWindowShot(form.Handle(), "jobgrid_window.bmp"));

    // Spot checks in the grid's own picture: the half-done paused task (row 2, selected) has a
    // navy bar, and its row is in the highlight colour.
    RECT client;
    GetClientRect(grid->Handle(), &client);
    TMemoryBitmap gridShot(client.right, client.bottom);
    SendMessageA(grid->Handle(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(gridShot.DC()), PRF_CLIENT);
    TCanvas canvas(gridShot.DC());
    canvas.Font.Handle = grid->Font();
    int room = 50 - canvas.TextWidth("100%") - 12;
    int navy = 0;
    for (int x = 310; x < 360; ++x)
        navy += gridShot.Pixel(x, 2 * 19 + 9) == RGB(0, 0, 128);
    EXPECT_EQ(navy, room / 2 + ((room % 2) && ((room / 2) % 2) ? 1 : 0)); // half done
    EXPECT_EQ(gridShot.Pixel(200, 2 * 19 + 1), ColorToRGB(clHighlight));
    EXPECT_EQ(grid->Items()->GetItem(0)->Status, stCompleted);
    form.Hide();
}
