/*
 * Runs commands from menus, tool buttons, keys and code through one path. Setters on an action
 * store a changed value and call back the bound links, so the controls redraw from the action's
 * state. A list joins the application's idle pass, which refreshes the actions through their
 * update handlers, and its message filter, which turns key presses into shortcuts. Execution goes
 * through an update first, so a command that has just become unavailable does not run. Actions,
 * links and lists hold plain pointers to one another, and the destructors unhook these before the
 * memory goes.
 */
#include "classlib/ActnList.h"

#include <algorithm>

#include "classlib/Application.h"
#include "classlib/Controls.h"

namespace {
// Tries the cheapest source first: letters and digits, whose key codes equal their characters,
// then F1 to F24, then fixed short names, then the keyboard layout's own name. A key that none of
// these covers shows as its number, so key code 7 could become "#7".
std::string KeyName(WORD key)
{
    if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'))
        return std::string(1, static_cast<char>(key));
    if (key >= VK_F1 && key <= VK_F24)
        return std::string("F").append(std::to_string(key - VK_F1 + 1));
    switch (key) {
    case VK_INSERT: return "Ins";
    case VK_DELETE: return "Del";
    case VK_RETURN: return "Enter";
    case VK_ESCAPE: return "Esc";
    case VK_SPACE: return "Space";
    case VK_TAB: return "Tab";
    case VK_BACK: return "BkSp";
    case VK_HOME: return "Home";
    case VK_END: return "End";
    case VK_PRIOR: return "PgUp";
    case VK_NEXT: return "PgDn";
    case VK_LEFT: return "Left";
    case VK_UP: return "Up";
    case VK_RIGHT: return "Right";
    case VK_DOWN: return "Down";
    default: break;
    }
    char name[32] = {};
    // GetKeyNameTextA expects the scan code where a key message's lParam carries it, from bit 16
    // up. A scan code of 0 means the key has no mapping, and the numbered form is used instead.
    UINT scan = MapVirtualKeyA(key, MAPVK_VK_TO_VSC);
    if (scan && GetKeyNameTextA(static_cast<LONG>(scan << 16), name, sizeof name) > 0)
        return name;
    return std::string("#").append(std::to_string(key));
}
} // namespace

std::string ShortCutToText(TShortCut shortCut)
{
    if (shortCut.IsNone())
        return {};
    // The modifiers come in a fixed order, Shift, Ctrl, Alt, whatever order the flags were
    // combined in. A key B with ssAlt | ssCtrl gives "Ctrl+Alt+B".
    std::string text;
    if (shortCut.Shift & ssShift)
        text += "Shift+";
    if (shortCut.Shift & ssCtrl)
        text += "Ctrl+";
    if (shortCut.Shift & ssAlt)
        text += "Alt+";
    return text + KeyName(shortCut.Key);
}

TShiftState ShiftStateOfKeyMessage(const MSG& msg)
{
    // GetKeyState returns a negative value while the key is down. It follows the messages this
    // thread has taken from its queue, so the modifiers fit the key message being handled rather
    // than the keyboard at this instant.
    TShiftState shift = 0;
    if (GetKeyState(VK_SHIFT) < 0)
        shift |= ssShift;
    if (GetKeyState(VK_CONTROL) < 0)
        shift |= ssCtrl;
    // Bit 29 of a WM_SYSKEYDOWN says Alt was down; Ctrl+Alt combinations come as WM_KEYDOWN.
    if ((msg.message == WM_SYSKEYDOWN && (msg.lParam & (1 << 29))) || GetKeyState(VK_MENU) < 0)
        shift |= ssAlt;
    return shift;
}

void TActionLink::SetAction(TAction* action)
{
    if (action == FAction)
        return;
    // The old action must drop this link before the pointer moves on, or it would keep calling a
    // link that no longer belongs to it. Passing nullptr does only this half, which is how the
    // link's destructor unbinds.
    if (FAction) {
        auto& links = FAction->FLinks;
        links.erase(std::remove(links.begin(), links.end(), this), links.end());
    }
    FAction = action;
    if (FAction)
        FAction->FLinks.push_back(this);
    if (FOnChange)
        FOnChange();
}

TAction::TAction(TActionList* list) : TComponent(list), FList(list)
{
    if (FList)
        FList->FActions.push_back(this);
}

TAction::~TAction()
{
    // The pointers are cleared directly instead of through SetAction, which would erase from
    // FLinks during this walk. The links' change handlers are not called here.
    for (TActionLink* link : FLinks)
        link->FAction = nullptr;
    FLinks.clear();
    if (FList) {
        auto& actions = FList->FActions;
        actions.erase(std::remove(actions.begin(), actions.end(), this), actions.end());
    }
}

int TAction::Index() const
{
    // Gives -1 for an action without a list or no longer found in it.
    if (!FList)
        return -1;
    auto it = std::find(FList->FActions.begin(), FList->FActions.end(), this);
    return it == FList->FActions.end() ? -1 : static_cast<int>(it - FList->FActions.begin());
}

void TAction::Changed()
{
    // A control's change handler may unbind itself: walk a copy.
    std::vector<TActionLink*> links = FLinks;
    // The copy may hold a link that an earlier handler unbound or destroyed. Looking it up in the
    // live FLinks first keeps such a pointer from being followed.
    for (TActionLink* link : links)
        if (std::find(FLinks.begin(), FLinks.end(), link) != FLinks.end() && link->FOnChange)
            link->FOnChange();
}

void TAction::SetCaption(const std::string& value)
{
    if (value == FCaption)
        return;
    FCaption = value;
    Changed();
}

void TAction::SetHint(const std::string& value)
{
    if (value == FHint)
        return;
    FHint = value;
    Changed();
}

void TAction::SetShortCut(TShortCut value)
{
    if (value == FShortCut)
        return;
    FShortCut = value;
    Changed();
}

void TAction::SetImageIndex(int value)
{
    if (value == FImageIndex)
        return;
    FImageIndex = value;
    Changed();
}

// Update handlers set this on every idle pass: only a real change reaches the controls.
void TAction::SetEnabled(bool value)
{
    if (value == FEnabled)
        return;
    FEnabled = value;
    Changed();
}

void TAction::SetVisible(bool value)
{
    if (value == FVisible)
        return;
    FVisible = value;
    Changed();
}

bool TAction::Update()
{
    if (!OnUpdate)
        return false;
    OnUpdate(this);
    return true;
}

bool TAction::Execute()
{
    // The state may be stale since the last idle pass, so the update handler decides afresh.
    // FEnabled has to be read after it, not before.
    Update();
    if (!FEnabled || !OnExecute)
        return false;
    OnExecute(this);
    return true;
}

TActionList::TActionList(TComponent* AOwner) : TComponent(AOwner), FForm(dynamic_cast<TWinControl*>(AOwner))
{
    // Both callbacks capture this, so the destructor must remove them by these ids before the list
    // goes.
    FIdleId = Application->AddIdleHandler([this] { UpdateActions(); });
    FFilterId = Application->AddMessageFilter([this](MSG& msg) { return FilterKey(msg); });
}

TActionList::~TActionList()
{
    Application->RemoveIdleHandler(FIdleId);
    Application->RemoveMessageFilter(FFilterId);
    // The actions reach back into FActions while they go: free them while it still exists.
    while (!FActions.empty())
        delete FActions.back();
}

void TActionList::UpdateActions()
{
    // An Update handler may add or free actions: walk a copy and skip the ones that went.
    std::vector<TAction*> actions = FActions;
    for (TAction* action : actions)
        if (std::find(FActions.begin(), FActions.end(), action) != FActions.end())
            action->Update();
}

bool TActionList::IsShortCut(TShortCut shortCut)
{
    if (shortCut.IsNone())
        return false;
    // The first visible match settles the matter. If it is disabled, the result is false, a later
    // action with the same shortcut is not tried, and the key goes on as ordinary input.
    for (TAction* action : FActions)
        if (action->ShortCut() == shortCut && action->Visible())
            return action->Execute();
    return false;
}

// Called by the application for every message before it is dispatched, modal loops included.
bool TActionList::FilterKey(const MSG& msg)
{
    if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN)
        return false;
    // Without a form, or before its window exists, shortcuts are off. Testing HandleAllocated
    // first avoids asking for a handle too early.
    if (!FForm || !FForm->HandleAllocated() || !msg.hwnd)
        return false;
    HWND form = FForm->Handle();
    if (msg.hwnd != form && !IsChild(form, msg.hwnd))
        return false;
    // A modal dialog of another form disables this one; its keys are not ours then.
    if (!IsWindowEnabled(form))
        return false;
    return IsShortCut(ShortCut(static_cast<WORD>(msg.wParam), ShiftStateOfKeyMessage(msg)));
}
