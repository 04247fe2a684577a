// The end of the program while the task grid paints a window of the largest size the system
// allows: a close posted from inside a paint of a full list ends the process within a generous
// limit (this is a hang test), also after the close question, and nothing is painted once the end
// has begun. Each case runs in a process of its own (support/OwnProcess.h).
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <chrono>
#include <map>
#include <string>
#include <thread>

#include "app/MAin.h"
#include "classlib/ActnList.h"
#include "classlib/Application.h"
#include "classlib/Timer.h"
#include "crashreport/CrashReport.h"
#include "queue/ShuttexGrid.h"
#include "settings/defaults.h"
#include "support/DialogAnswer.h"
#include "support/OwnProcess.h"
#include "support/RealInput.h"
#include "support/TestSupport.h"

namespace {
// A maximised window is not a case here: without a window manager Wine restores it at its next
// configure event, so it keeps its size only for a moment.
struct PaintCase {
    bool question; // an unnamed batch: the close asks, and is answered No
};

std::map<std::string, PaintCase> Cases()
{
    return {
        {"largest size", {false}},
        {"largest size, question", {true}},
    };
}

// DrawCell calls of one whole paint of the window, at the least.
constexpr int CellsOfAPaint = 9 * 40;
} // namespace

// One case inside its own process, as the program runs. Run only by the test below.
TEST(ClosePaintCase, DISABLED_Run)
{
    const std::string name = OwnProcessCase();
    auto cases = Cases();
    ASSERT_EQ(cases.count(name), 1u) << name;
    const PaintCase paintCase = cases[name];

    InstallCrashReport();
    Application->SetTitle("Shuttex");
    Application->CreateForm(ShuttexForm);
    AutoStart = false; // the list is only painted
    if (paintCase.question)
        ShuttexForm->actBatchNew->Execute();
    TJobGrid* grid = ShuttexForm->JobGrid1;
    for (int i = 0; i < 3000; ++i)
        grid->AddTask("\\\\server\\share\\films\\part" + std::to_string(i) + ".avi",
                      "C:\\copies\\part" + std::to_string(i) + ".avi");
    HWND main = ShuttexForm->Handle();

    std::atomic<int> cells{0};
    std::atomic<bool> sized{false}, closePosted{false}, ending{false};
    int cellsAfterTheEnd = 0;
    RECT clientAtTheClose{};
    grid->OnDrawCell = [&](TObject*, int, int, const RECT&, TGridDrawState) {
        if (ending || Application->Terminated())
            ++cellsAfterTheEnd;
        // The close comes in the middle of the third whole paint at the size.
        if (sized && ++cells > 2 * CellsOfAPaint + CellsOfAPaint / 2 && !closePosted.exchange(true)) {
            GetClientRect(grid->Handle(), &clientAtTheClose);
            PostMessageA(main, WM_CLOSE, 0, 0);
        }
    };
    // As running copies do: the grid is painted again and again.
    TTimer repaint(nullptr);
    repaint.SetInterval(20);
    repaint.SetOnTimer([&](TObject*) { grid->Invalidate(); });
    repaint.SetEnabled(true);
    TTimer resize(nullptr);
    resize.SetInterval(100);
    resize.SetOnTimer([&](TObject*) {
        resize.SetEnabled(false);
        SetWindowPos(main, nullptr, 0, 0, GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK),
                     SWP_NOZORDER);
        sized = true;
    });
    resize.SetEnabled(true);

    bool answered = false;
    std::thread outside([&] {
        if (!paintCase.question)
            return;
        HWND box = WaitForWindow("#32770", nullptr);
        if (!box)
            return;
        // Painted on while the question is open, then answered.
        int before = cells;
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (cells < before + 2 * CellsOfAPaint && std::chrono::steady_clock::now() < until)
            Sleep(20);
        HWND no = GetDlgItem(box, IDNO);
        RECT r;
        GetClientRect(no, &r);
        answered = StaticTextsOf(box) == "Do you want to save the list of files?";
        ClickAtFromOutside(no, r.right / 2, r.bottom / 2);
    });
    Application->Run();
    outside.join();
    ending = true;
    while (Application->ComponentCount() > 0)
        delete Application->Components(Application->ComponentCount() - 1);

    EXPECT_TRUE(closePosted) << "the list was not painted";
    EXPECT_GE(clientAtTheClose.right, GetSystemMetrics(SM_CXSCREEN) - 40) << "the window did not get its size";
    EXPECT_EQ(answered, paintCase.question);
    EXPECT_EQ(cellsAfterTheEnd, 0) << "painted after the end began";
}

TEST(ClosePaint, ACloseDuringThePaintOfAWindowOfTheLargestSizeEndsTheProgram)
{
    for (const auto& [name, paintCase] : Cases()) {
        SCOPED_TRACE(name);
        TempFolder dir;
        EXPECT_EQ(RunInOwnProcess("ClosePaintCase.DISABLED_Run", name, dir, std::chrono::seconds(45)), 0)
            << "-1: the process did not end";
        EXPECT_FALSE(FileExists(dir / "bugreport.txt")) << ReadFileBytes(dir / "bugreport.txt");
    }
}
