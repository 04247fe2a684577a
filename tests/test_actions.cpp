// Actions under the real application loop: Update on idle and before Execute, the disabled guard,
// shortcuts taken from the keyboard messages of the action list's form.
#include <gtest/gtest.h>

#include "classlib/ActnList.h"
#include "classlib/Application.h"
#include "classlib/Forms.h"
#include "support/TestSupport.h"

namespace {
struct TKeyForm : TForm {
    explicit TKeyForm(TComponent* owner, const std::string& cls = "TActionTestForm") : TForm(owner, cls)
    {
        SetBounds(10, 10, 300, 200);
    }
};

// Lets one turn of the real loop find the queue empty (idle) and come back through a timer.
void OneIdleTurn()
{
    bool idle = false;
    int id = Application->AddIdleHandler([&] { idle = true; });
    UINT_PTR timer = SetTimer(nullptr, 0, 10, nullptr); // wakes the wait that follows the idle pass
    for (int i = 0; i < 10000 && !idle; ++i)
        Application->HandleMessage();
    KillTimer(nullptr, timer);
    Application->RemoveIdleHandler(id);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE)) {
    }
}

// Holds the modifier keys down in the thread's key state while posted key messages are served:
// posted messages do not change that state, so the filter sees what the test sets.
struct HeldModifiers {
    explicit HeldModifiers(TShiftState shift)
    {
        GetKeyboardState(saved);
        BYTE state[256];
        memcpy(state, saved, sizeof state);
        auto set = [&](int vk, bool down) { state[vk] = down ? 0x80 : 0; };
        set(VK_SHIFT, shift & ssShift);
        set(VK_CONTROL, shift & ssCtrl);
        set(VK_MENU, shift & ssAlt);
        SetKeyboardState(state);
    }
    ~HeldModifiers() { SetKeyboardState(saved); }
    BYTE saved[256];
};

void PressKey(HWND wnd, WORD vk, TShiftState shift)
{
    HeldModifiers held(shift);
    // Alt without Ctrl makes a system key; its context bit says Alt is down.
    bool sys = (shift & ssAlt) && !(shift & ssCtrl);
    PostMessageA(wnd, sys ? WM_SYSKEYDOWN : WM_KEYDOWN, vk, sys ? (1 << 29) | 1 : 1);
    Application->ProcessMessages();
}
} // namespace

TEST(Action, UpdateRunsOnIdleAndRightBeforeExecute)
{
    TComponent owner(nullptr);
    auto* list = MakeOwned<TActionList>(&owner);
    auto* action = new TAction(list);
    int updates = 0, runs = 0;
    bool allow = false;
    action->OnUpdate = [&](TObject* sender) {
        ++updates;
        static_cast<TAction*>(sender)->SetEnabled(allow);
    };
    action->OnExecute = [&](TObject*) { ++runs; };

    OneIdleTurn();
    EXPECT_GE(updates, 1);
    EXPECT_FALSE(action->Enabled());

    // Left disabled by the Update that Execute runs first: nothing runs.
    updates = 0;
    EXPECT_FALSE(action->Execute());
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(runs, 0);

    // Disabled since the last idle pass, but enabled by the Update right before: it runs.
    allow = true;
    ASSERT_FALSE(action->Enabled());
    EXPECT_TRUE(action->Execute());
    EXPECT_EQ(runs, 1);

    // Freed with its list: the idle pass must no longer reach it.
    delete list;
    updates = 0;
    OneIdleTurn();
    EXPECT_EQ(updates, 0);
}

TEST(Action, WithoutUpdateStaysEnabledAndWithoutExecuteRunsNothing)
{
    TComponent owner(nullptr);
    auto* list = MakeOwned<TActionList>(&owner);
    auto* plain = new TAction(list);
    auto* inert = new TAction(list);
    int runs = 0;
    plain->OnExecute = [&](TObject* sender) {
        EXPECT_EQ(sender, plain);
        ++runs;
    };
    OneIdleTurn();
    EXPECT_TRUE(plain->Enabled());
    EXPECT_TRUE(plain->Execute());
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(inert->Execute());
    EXPECT_EQ(list->ActionCount(), 2);
    EXPECT_EQ(inert->Index(), 1);
}

TEST(Action, LinkForgetsAnActionThatIsFreed)
{
    TComponent owner(nullptr);
    auto* list = MakeOwned<TActionList>(&owner);
    auto* action = new TAction(list);
    int changes = 0;
    TActionLink link([&] { ++changes; });
    link.SetAction(action);
    changes = 0;
    action->SetEnabled(false);
    action->SetEnabled(false); // no change, no notice
    action->SetCaption("Start");
    EXPECT_EQ(changes, 2);
    delete action;
    EXPECT_EQ(link.Action(), nullptr);
    EXPECT_EQ(list->ActionCount(), 0);
}

TEST(ShortCut, TextShownInMenus)
{
    struct Case {
        TShortCut key;
        const char* text;
    } cases[] = {
        {ShortCut(VK_INSERT), "Ins"},          {ShortCut(VK_INSERT, ssAlt), "Alt+Ins"},
        {ShortCut('B', ssCtrl), "Ctrl+B"},     {ShortCut(VK_DELETE), "Del"},
        {ShortCut(VK_DELETE, ssCtrl), "Ctrl+Del"}, {ShortCut('B', ssCtrl | ssAlt), "Ctrl+Alt+B"},
        {ShortCut('X', ssAlt), "Alt+X"},       {TShortCut{}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShortCutToText(c.key), c.text);
}

TEST(ShortCut, KeysOfTheFormRunExactlyTheirAction)
{
    TKeyForm form(nullptr);
    auto* list = MakeOwned<TActionList>(&form);
    std::string log;
    struct Entry {
        const char* name;
        TShortCut key;
    } entries[] = {
        {"New", ShortCut(VK_INSERT)},          {"Folder", ShortCut(VK_INSERT, ssAlt)},
        {"Start", ShortCut('B', ssCtrl)},      {"StartAll", ShortCut('B', ssCtrl | ssAlt)},
        {"Delete", ShortCut(VK_DELETE)},       {"DeleteAll", ShortCut(VK_DELETE, ssCtrl)},
        {"Exit", ShortCut('X', ssAlt)},        {"SaveAs", ShortCut('S', ssCtrl | ssAlt)},
    };
    for (const Entry& e : entries) {
        auto* action = new TAction(list);
        action->SetShortCut(e.key);
        std::string name = e.name;
        action->OnExecute = [&log, name](TObject*) { log += name; };
    }
    form.Show();
    Application->ProcessMessages();

    for (const Entry& e : entries) {
        log.clear();
        PressKey(form.Handle(), e.key.Key, e.key.Shift);
        EXPECT_EQ(log, e.name) << ShortCutToText(e.key);
    }
    // Keys with other modifiers, or none, run nothing.
    for (TShortCut other : {ShortCut('B'), ShortCut('B', ssShift | ssCtrl), ShortCut('X'), ShortCut('S', ssCtrl)}) {
        log.clear();
        PressKey(form.Handle(), other.Key, other.Shift);
        EXPECT_EQ(log, "") << ShortCutToText(other);
    }
}

TEST(ShortCut, OnlyWhileTheFormHasTheKeysAndTheActionIsEnabled)
{
    TKeyForm form(nullptr);
    TKeyForm other(nullptr, "TActionOtherForm");
    auto* list = MakeOwned<TActionList>(&form);
    auto* action = new TAction(list);
    action->SetShortCut(ShortCut(VK_DELETE));
    bool allow = true;
    int runs = 0;
    action->OnUpdate = [&](TObject*) { action->SetEnabled(allow); };
    action->OnExecute = [&](TObject*) { ++runs; };
    int keysSeen = 0;
    form.MessageHook = [&](UINT msg, WPARAM wParam, LPARAM, LRESULT&) {
        if (msg == WM_KEYDOWN && wParam == VK_DELETE)
            ++keysSeen;
        return false;
    };
    form.Show();
    other.Show();
    Application->ProcessMessages();

    // The key of another form is not ours.
    PressKey(other.Handle(), VK_DELETE, 0);
    EXPECT_EQ(runs, 0);

    // While a modal dialog of another form is up, this form is disabled.
    EnableWindow(form.Handle(), FALSE);
    PressKey(form.Handle(), VK_DELETE, 0);
    EXPECT_EQ(runs, 0);
    EnableWindow(form.Handle(), TRUE);
    keysSeen = 0;

    PressKey(form.Handle(), VK_DELETE, 0);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(keysSeen, 0); // taken by the shortcut

    // Left disabled by its Update: the action does not run and the key goes on to the window.
    allow = false;
    PressKey(form.Handle(), VK_DELETE, 0);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(keysSeen, 1);
}
