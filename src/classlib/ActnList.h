// Actions: commands with a caption, shortcut and glyph that menus, tool bars, keys and code all run
// the same way, with an Update handler that decides whether the command is available.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "classlib/Classes.h"

class TImageList;
class TWinControl;

// Modifier keys of a shortcut.
enum TShiftFlag : unsigned { ssShift = 1, ssAlt = 2, ssCtrl = 4 };
using TShiftState = unsigned;

// A key with its modifiers; Key 0 means no shortcut.
struct TShortCut {
    WORD Key = 0;
    TShiftState Shift = 0;
    bool IsNone() const { return Key == 0; }
    bool operator==(const TShortCut&) const = default;
};

constexpr TShortCut ShortCut(WORD vk, TShiftState shift = 0) { return TShortCut{vk, shift}; }
// "Ctrl+Alt+B", "Ins", "Alt+X": the text a menu shows after the caption.
std::string ShortCutToText(TShortCut shortCut);
// The modifiers held for a key message: Ctrl and Shift from the thread's key state, Alt also from
// the message's context bit (a WM_SYSKEYDOWN made while Alt is down).
TShiftState ShiftStateOfKeyMessage(const MSG& msg);

class TAction;
class TActionList;

// The tie of one control (menu item, tool button) to an action: the control hears of every change
// of the action's look or state, and the link forgets an action that goes away.
class TActionLink {
public:
    explicit TActionLink(std::function<void()> onChange) : FOnChange(std::move(onChange)) {}
    ~TActionLink() { SetAction(nullptr); }
    TActionLink(const TActionLink&) = delete;
    TActionLink& operator=(const TActionLink&) = delete;

    TAction* Action() const { return FAction; }
    void SetAction(TAction* action);

private:
    friend class TAction;
    TAction* FAction = nullptr;
    std::function<void()> FOnChange;
};

class TAction : public TComponent {
public:
    // The action joins the end of the list, which owns it.
    explicit TAction(TActionList* list);
    ~TAction() override;

    TActionList* ActionList() const { return FList; }
    int Index() const;

    std::string Caption() const { return FCaption; }
    void SetCaption(const std::string& value);
    std::string Hint() const { return FHint; }
    void SetHint(const std::string& value);
    TShortCut ShortCut() const { return FShortCut; }
    void SetShortCut(TShortCut value);
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int value);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool value);

    TNotifyEvent OnExecute;
    TNotifyEvent OnUpdate;

    // Runs the Update handler; false when there is none.
    bool Update();
    // Runs the Update handler, then OnExecute if the action is still enabled. True when it ran.
    bool Execute();

private:
    friend class TActionLink;
    void Changed();

    TActionList* FList;
    std::string FCaption, FHint;
    TShortCut FShortCut;
    int FImageIndex = -1;
    bool FEnabled = true;
    bool FVisible = true;
    std::vector<TActionLink*> FLinks;
};

// Owns actions in order. Runs every Update handler whenever the application's queue runs empty,
// and runs an action by its shortcut while its form (the owner, if that is a window) has the focus.
class TActionList : public TComponent {
public:
    explicit TActionList(TComponent* AOwner);
    ~TActionList() override;

    int ActionCount() const { return static_cast<int>(FActions.size()); }
    TAction* Actions(int index) const { return FActions.at(index); }

    TImageList* Images = nullptr;

    // The form whose keys the shortcuts are taken from; the owner by default.
    TWinControl* Form() const { return FForm; }
    void SetForm(TWinControl* form) { FForm = form; }

    // Runs every action's Update handler.
    void UpdateActions();
    // Executes the first visible action with this shortcut; true when one ran.
    bool IsShortCut(TShortCut shortCut);

private:
    friend class TAction;
    bool FilterKey(const MSG& msg);

    std::vector<TAction*> FActions;
    TWinControl* FForm = nullptr;
    int FIdleId = 0;
    int FFilterId = 0;
};
