// Modal forms, message dialogs, the common save dialog and the crash report, answered by the test.
#include <gtest/gtest.h>

#include "classlib/Application.h"
#include "classlib/Dialogs.h"
#include "classlib/Forms.h"
#include "classlib/StdCtrls.h"
#include "classlib/Timer.h"
#include "crashreport/CrashReport.h"
#include "support/DialogAnswer.h"
#include "support/Pictures.h"
#include "support/TestSupport.h"

namespace {
// The parent is handed both to MakeOwned and to SetParent, so the tests keep only the plain
// pointer and never delete a control themselves.
template <class T>
T* Add(TWinControl* parent, int x, int y, int w, int h)
{
    T* control = MakeOwned<T>(parent);
    control->SetParent(parent);
    control->SetBounds(x, y, w, h);
    return control;
}

// A dialog laid out like the program's: an edit, a default OK button and a cancel button.
struct SampleDialog : TForm {
    SampleDialog() : TForm(nullptr, "TSampleDialog")
    {
        // The DialogAnswer steps of the tests find this window by its caption, so a change here
        // has to be made in those steps too.
        SetCaption("Sample dialog");
        BorderStyle = bsDialog;
        Position = poScreenCenter;
        SetClientSize(260, 90);
        // The order of creation matters: it gives the tab order edit, check box, OK, Cancel, from
        // which the tab order test starts.
        Edit = Add<TEdit>(this, 8, 8, 240, 21);
        Check = Add<TCheckBox>(this, 8, 34, 200, 17);
        Check->SetCaption("Check");
        OK = Add<TButton>(this, 92, 58, 75, 25);
        OK->SetCaption("OK");
        // The default button answers Enter while the focus is in the edit; a focused button takes
        // Enter for itself.
        OK->SetDefault(true);
        // With a ModalResult of its own the button ends ShowModal without any OnClick handler.
        OK->ModalResult = mrOk;
        Cancel = Add<TButton>(this, 172, 58, 75, 25);
        Cancel->SetCaption("Cancel");
        Cancel->Cancel = true;
        Cancel->ModalResult = mrCancel;
    }
    TEdit* Edit;
    TCheckBox* Check;
    TButton* OK;
    TButton* Cancel;
};

using Steps = std::vector<DialogAnswer>;

// Ends a modal call that nothing else answers, so a failing test cannot hang.
DialogAnswer Nothing() { return DialogAnswer{"no window has this caption"}; }
} // namespace

TEST(ModalForm, EnterEscapeButtonsAndCloseBoxGiveTheirResults)
{
    // One dialog serves all the cases, so this also shows that a form can be shown modally again
    // after it was closed.
    SampleDialog dialog;
    TForm other(nullptr, "TOtherForm");
    other.SetBounds(10, 10, 200, 100);
    other.Show();
    bool otherDisabled = false;
    int activations = 0;
    // The state of the other form has to be sampled while the modal loop runs, because it is
    // enabled again by the time ShowModal returns. The flag is not reset between cases; the check
    // for exactly one activation ties its value to the current case.
    dialog.OnActivate = [&](TObject*) {
        ++activations;
        otherDisabled = !IsWindowEnabled(other.Handle());
    };

    struct Case {
        const char* name;
        DialogAnswer answer;
        TModalResult expected;
    };
    // The first two cases fill DialogAnswer by position, with the key as the fourth value, so they
    // depend on the order of its members.
    const Case cases[] = {
        {"Enter in the edit", {"Sample dialog", "", "", VK_RETURN}, mrOk},
        {"Esc", {"Sample dialog", "", "", VK_ESCAPE}, mrCancel},
        {"close box", {.Caption = "Sample dialog", .CloseBox = true}, mrCancel},
        {"Cancel clicked", {.Caption = "Sample dialog", .ButtonCaption = "Cancel"}, mrCancel},
        {"OK clicked", {.Caption = "Sample dialog", .ButtonCaption = "OK"}, mrOk},
    };
    for (const Case& c : cases) {
        activations = 0;
        // The answerer must exist before ShowModal, which does not return until something ends the
        // dialog.
        DialogAnswerer answerer(c.answer);
        EXPECT_EQ(dialog.ShowModal(), c.expected) << c.name;
        EXPECT_TRUE(answerer.Answered()) << c.name;
        EXPECT_TRUE(otherDisabled) << c.name;
        EXPECT_EQ(activations, 1) << c.name;
        EXPECT_FALSE(IsWindowVisible(dialog.Handle())) << c.name;
        EXPECT_TRUE(IsWindowEnabled(other.Handle())) << c.name;
    }
}

// Keys are dispatched one by one here, as the loop does it: no other program can take the focus
// in between (the tests share one display).
TEST(ModalForm, TabFollowsTheTabOrderAndEnterPressesTheFocusedButton)
{
    SampleDialog dialog;
    // Cancel before OK in the tab order, as a layout may ask.
    dialog.Cancel->SetTabOrder(dialog.OK->TabOrder());
    // Shown without a modal loop, since the test feeds the keys itself and reads ModalResult
    // afterwards.
    dialog.Show();
    dialog.Edit->SetFocus();
    // The message is addressed to whichever window has the focus at that moment, so a press
    // follows the move made by the one before it. The 1 in lParam is the repeat count.
    auto press = [](UINT key) {
        MSG msg{GetFocus(), WM_KEYDOWN, key, 1, 0, {}};
        Application->DispatchOne(msg);
    };
    std::vector<HWND> focus;
    // Four presses for four controls: the last one proves that Tab wraps from OK back to the edit.
    for (int i = 0; i < 4; ++i) {
        press(VK_TAB);
        focus.push_back(GetFocus());
    }
    std::vector<HWND> expected = {dialog.Check->Handle(), dialog.Cancel->Handle(), dialog.OK->Handle(),
                                  dialog.Edit->Handle()};
    EXPECT_EQ(focus, expected);

    int cancelClicks = 0;
    dialog.Cancel->OnClick = [&](TObject*) { ++cancelClicks; };
    // Enter on the focused Cancel button must win over the default OK button, and must run its
    // OnClick as a real click does.
    dialog.Cancel->SetFocus();
    press(VK_RETURN);
    EXPECT_EQ(cancelClicks, 1);
    EXPECT_EQ(dialog.ModalResult(), mrCancel);
    // From the edit Enter goes to the default button again, and mrOk replaces the mrCancel left by
    // the step before.
    dialog.Edit->SetFocus();
    press(VK_RETURN);
    EXPECT_EQ(dialog.ModalResult(), mrOk);
    dialog.Hide();
}

TEST(ModalForm, NestedLoopServesTimersAndApplicationMessages)
{
    SampleDialog dialog;
    const UINT message = WM_APP + 321;
    int posted = 0;
    // The handler adds wParam instead of counting calls, so a sum of 5 proves both that the
    // message came once and that its parameter arrived intact.
    Application->SetMessageHandler(message, [&](WPARAM w, LPARAM) {
        posted += static_cast<int>(w);
        return LRESULT(0);
    });
    int ticks = 0;
    TTimer timer(nullptr);
    timer.SetInterval(20);
    // Only the third tick can close the dialog, and only if the posted message was handled by
    // then. If it was not, later ticks do nothing and the watchdog has to end the call, which
    // fails the test.
    timer.SetOnTimer([&](TObject*) {
        if (++ticks == 3 && posted == 5)
            dialog.SetModalResult(mrOk);
    });
    // Posted before the modal loop starts, so the message waits in the queue and it is ShowModal's
    // own loop that has to deliver it.
    PostMessageA(Application->Handle(), message, 5, 0);
    DialogAnswerer watchdog(Nothing());
    EXPECT_EQ(dialog.ShowModal(), mrOk);
    EXPECT_EQ(posted, 5);
    // The handler holds a reference to the local counter and Application outlives this test, so it
    // must be removed before the function returns.
    Application->SetMessageHandler(message, nullptr);
}

TEST(ModalForm, OnCloseCanRefuseAndShowingAVisibleFormModallyFails)
{
    SampleDialog dialog;
    int asked = 0;
    // Setting caNone keeps the form open and the modal loop running; the second time the action is
    // left as it came and the close goes through.
    dialog.OnClose = [&](TObject*, TCloseAction& action) {
        if (++asked == 1)
            action = caNone;
    };
    // The first OK is refused by OnClose, the second one goes through.
    DialogAnswerer answerer(Steps{{.Caption = "Sample dialog", .ButtonCaption = "OK"},
                             {.Caption = "Sample dialog", .ButtonCaption = "OK"}});
    EXPECT_EQ(dialog.ShowModal(), mrOk);
    EXPECT_EQ(asked, 2);

    // A form that is already visible cannot be turned into a modal one: ShowModal throws instead
    // of waiting.
    dialog.Show();
    EXPECT_THROW(dialog.ShowModal(), Exception);
    dialog.Hide();
}

// Every form carries the program's icon, big and small, for the task bar and the task switcher;
// a dialog frame shows none in its title bar, as the system's dialogs do.
TEST(Forms, EveryFormCarriesTheProgramsIcon)
{
    const int bigSize = GetSystemMetrics(SM_CXICON), smallSize = GetSystemMetrics(SM_CXSMICON);
    struct Case {
        const char* what;
        TBorderStyle style;
        bool inTitleBar;
    };
    for (const Case& c : {Case{"sizeable", bsSizeable, true}, Case{"single", bsSingle, true},
                          Case{"dialog frame", bsDialog, false}}) {
        SCOPED_TRACE(c.what);
        TForm form(nullptr, "TIconForm");
        form.BorderStyle = c.style;
        form.SetCaption("Icon");
        form.SetBounds(10, 10, 300, 120);
        form.Show();
        EXPECT_EQ(ShowsIcon(*CaptionPicture(form.Handle()), ProgramIcon(smallSize), smallSize), c.inTitleBar)
            << "in the title bar";
        for (auto [which, size] : {std::pair{ICON_BIG, bigSize}, std::pair{ICON_SMALL, smallSize}}) {
            auto icon = reinterpret_cast<HICON>(SendMessageA(form.Handle(), WM_GETICON, which, 0));
            EXPECT_TRUE(ShowsIcon(*IconPicture(icon, size), ProgramIcon(size), size)) << "WM_GETICON " << which;
        }
        form.Hide();
    }
}

TEST(Form, ACloseAskedWhileOnCloseDecidesIsNotBegunAgainAndOneThatFailedIsAskedAgain)
{
    TForm form(nullptr, "TClosingForm");
    form.SetBounds(10, 10, 200, 100);
    form.Show();
    int asked = 0;
    bool saveFails = true;
    form.OnClose = [&](TObject*, TCloseAction&) {
        ++asked;
        form.Close(); // a request that comes while the question is open
        if (saveFails)
            throw Exception("the batch file cannot be written");
    };
    EXPECT_THROW(form.Close(), Exception);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(form.Closing());
    EXPECT_TRUE(IsWindowVisible(form.Handle())) << "a failed close leaves the form open";
    saveFails = false;
    form.Close();
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(IsWindowVisible(form.Handle()));
}

TEST(MessageDialogs, ButtonsGiveTheirResultsAndTheTextAndTitleShow)
{
    // Message dialogs carry the application's title as their caption, and the answerers below look
    // for it.
    Application->SetTitle("Shuttex test");
    struct Case {
        TMsgDlgType type;
        TMsgDlgButtons buttons;
        int press;
        TModalResult expected;
    };
    // The press column holds the system's button ids and the expected column the class library's
    // results, so each row checks one translation between the two.
    const Case cases[] = {
        {mtConfirmation, {mbYes, mbNo}, IDYES, mrYes},
        {mtWarning, {mbYes, mbNo}, IDNO, mrNo},
        {mtWarning, {mbOK, mbCancel}, IDCANCEL, mrCancel},
        {mtError, {mbOK}, IDOK, mrOk},
    };
    for (const Case& c : cases) {
        // #32770 is the window class of the system's own dialogs, which keeps the answer away from
        // a form that has the same caption.
        DialogAnswerer answerer(DialogAnswer{.Caption = "Shuttex test", .ClassName = "#32770", .ButtonId = c.press});
        EXPECT_EQ(MessageDlg("Folder X does not exists!\r\nCreate?", c.type, c.buttons, 0), c.expected);
        EXPECT_TRUE(answerer.Answered());
        EXPECT_EQ(answerer.Text(), "Folder X does not exists!\r\nCreate?");
    }
}

TEST(MessageDialogs, MessageOverAModalFormLeavesTheFormUsable)
{
    SampleDialog dialog;
    Application->SetTitle("Shuttex test");
    TModalResult answer = mrNone;
    // The message dialog runs inside the click, nested in the form's modal loop. The button's own
    // ModalResult is mrOk, so the handler has to set mrNone afterwards or the form would close.
    dialog.OK->OnClick = [&](TObject*) {
        answer = MessageDlg("Wrong parameters", mtError, {mbOK}, 0);
        dialog.SetModalResult(mrNone); // stays open, as a refused input does
    };
    // The steps follow the nesting: OK opens the message, IDOK ends it, and Esc then has to reach
    // the form, which shows that it was enabled again.
    DialogAnswerer answerer(Steps{{.Caption = "Sample dialog", .ButtonCaption = "OK"},
                             {.Caption = "Shuttex test", .ClassName = "#32770", .ButtonId = IDOK},
                             {.Caption = "Sample dialog", .Key = VK_ESCAPE}});
    EXPECT_EQ(dialog.ShowModal(), mrCancel);
    EXPECT_TRUE(answerer.Answered());
    EXPECT_EQ(answer, mrOk);
    // Steps count from zero, so 1 is the message dialog.
    EXPECT_EQ(answerer.Text(1), "Wrong parameters");
}

TEST(FileDialogs, FilterAndDefaultExtensionInTheSystemsForm)
{
    // The bar becomes a zero byte and the list ends in two: 10 + 1 + 5 + 2 = 18 bytes. The length
    // must be given, as a string built from the literal alone would stop at the first zero.
    EXPECT_EQ(SystemFilter("Batch file|*.shx"), std::string("Batch file\0*.shx\0\0", 18));
    EXPECT_EQ(SystemFilter(""), "");
    // The system wants the bare extension, so a leading mask or dot is dropped; the mask for all
    // files gives none.
    EXPECT_EQ(SystemDefaultExt("*.shx"), "shx");
    EXPECT_EQ(SystemDefaultExt(".txt"), "txt");
    EXPECT_EQ(SystemDefaultExt("*.*"), "");
}

TEST(FileDialogs, SaveDialogTakesTheTypedNameWithTheDefaultExtension)
{
    TempFolder temp;
    TSaveDialog dialog(nullptr);
    dialog.Title = "Save batch file";
    dialog.Filter = "Batch file|*.shx";
    dialog.DefaultExt = "*.shx";
    dialog.InitialDir = temp.Path();
    {
        // The typed name has no extension, so list becomes list.shx. The inner block ends this
        // answerer before the next one is made for the same caption.
        DialogAnswerer answerer(
            DialogAnswer{.Caption = "Save batch file", .ClassName = "#32770", .FileName = temp / "list", .ButtonId = IDOK});
        ASSERT_TRUE(dialog.Execute());
        EXPECT_TRUE(answerer.Answered());
    }
    EXPECT_EQ(dialog.FileName, temp / "list.shx");
    {
        DialogAnswerer answerer(DialogAnswer{.Caption = "Save batch file", .ClassName = "#32770", .ButtonId = IDCANCEL});
        EXPECT_FALSE(dialog.Execute());
    }
    // A cancelled dialog leaves the name from the earlier run untouched.
    EXPECT_EQ(dialog.FileName, temp / "list.shx");
}

TEST(FileDialogs, OpenDialogReturnsAnExistingFile)
{
    TempFolder temp;
    WriteFileBytes(temp / "a.txt", "x");
    TOpenDialog dialog(nullptr);
    dialog.Title = "Select file";
    dialog.Filter = "All files|*.*";
    // This mask stands for no default extension, so the chosen name must come back unchanged.
    dialog.DefaultExt = "*.*";
    DialogAnswerer answerer(
        DialogAnswer{.Caption = "Select file", .ClassName = "#32770", .FileName = temp / "a.txt", .ButtonId = IDOK});
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.FileName, temp / "a.txt");
}

TEST(CrashReport, ExceptionInAClickIsReportedAndTheProgramGoesOn)
{
    InstallCrashReport();
    Application->SetTitle("Shuttex test");
    // The tick count makes the message differ between runs, so a report left by an earlier run
    // should not satisfy the search below.
    const std::string marker = "boom " + std::to_string(GetTickCount());
    SampleDialog dialog;
    TButton* thrower = Add<TButton>(&dialog, 8, 58, 75, 25);
    thrower->SetCaption("Throw");
    thrower->OnClick = [&](TObject*) { throw EInOutError(marker); };

    // The last step presses OK on the form after the error message is gone, which proves that the
    // modal loop survived the exception.
    DialogAnswerer answerer(Steps{{.Caption = "Sample dialog", .ButtonCaption = "Throw"},
                             {.Caption = "Shuttex test", .ClassName = "#32770", .ButtonId = IDOK},
                             {.Caption = "Sample dialog", .ButtonCaption = "OK"}});
    EXPECT_EQ(dialog.ShowModal(), mrOk);
    // Cleared before the ASSERT, which leaves the function when it fails and would otherwise leave
    // the handler in place for later tests.
    Application->OnException = nullptr;
    ASSERT_TRUE(answerer.Answered());
    EXPECT_EQ(answerer.Text(1), "An error occurred in the application.\r\n\r\n" + marker);
    std::string report = ReadFileBytes(CrashReportFileName());
    EXPECT_NE(report.find("message  : " + marker + "\r\n"), std::string::npos);
    EXPECT_NE(report.find("where    : window procedure"), std::string::npos);
}
