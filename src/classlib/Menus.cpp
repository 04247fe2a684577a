/*
 * Keeps a tree of menu item objects and builds native Windows menus from it. Each item registers a
 * command id in one program-wide map, through which chosen commands and glyph drawing messages
 * find their way back to the item. Changes of text or state are written into the built entry,
 * while changes of structure replace the whole native tree. A main menu hooks its form's messages
 * to attach itself and receive commands; a popup menu runs its own loop with a shared hidden
 * window as owner and dispatches the returned id.
 */
#include "classlib/Menus.h"

#include <algorithm>
#include <map>

#include "classlib/Application.h"
#include "classlib/Controls.h"
#include "classlib/ImgList.h"

namespace {
// Command ids of all menu items of the program; WM_COMMAND carries 16 bits and 0 means "none".
std::map<UINT, TMenuItem*>& CommandMap()
{
    // Created on first use, so that items constructed during static initialisation find it ready.
    static std::map<UINT, TMenuItem*> map;
    return map;
}

// Ids are handed out in a circle: a freed one comes round again only after the counter has passed
// 0xEFFF and restarted at 1.
UINT AllocateCommand(TMenuItem* item)
{
    static UINT next = 1;
    auto& map = CommandMap();
    // As many tries as there are ids; if none of them is free, the loop ends in the exception.
    for (UINT tries = 0; tries < 0xEFFF; ++tries) {
        UINT id = next;
        next = next >= 0xEFFF ? 1 : next + 1; // 0xF000 and up are system commands
        if (!map.count(id)) {
            map[id] = item;
            return id;
        }
    }
    throw Exception("Too many menu items");
}

// The owner of popup menu loops: a hidden top-level window, so that a tray menu can make it the
// foreground window, and the one that draws the popups' glyphs.
LRESULT CALLBACK PopupListProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_MEASUREITEM || msg == WM_DRAWITEM) {
        LRESULT result = 0;
        if (Guarded("popup menu", false, [&] { return TMenu::GlyphMessage(msg, lParam, result); }))
            return result;
    }
    return DefWindowProcA(wnd, msg, wParam, lParam);
}

struct PopupListWindow {
    PopupListWindow()
    {
        WNDCLASSA wc{};
        wc.lpfnWndProc = PopupListProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "TPopupList";
        RegisterClassA(&wc);
        // Without WS_VISIBLE the window stays hidden, and the tool window style keeps it off the
        // taskbar.
        Handle = CreateWindowExA(WS_EX_TOOLWINDOW, "TPopupList", "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
    }
    ~PopupListWindow()
    {
        if (Handle)
            DestroyWindow(Handle);
    }
    PopupListWindow(const PopupListWindow&) = delete;
    PopupListWindow& operator=(const PopupListWindow&) = delete;
    HWND Handle = nullptr;
};
} // namespace

// An owner that is itself a menu item becomes the parent. The root item is owned by a TMenu and so
// has no parent.
TMenuItem::TMenuItem(TComponent* AOwner)
    : TComponent(AOwner), FParent(dynamic_cast<TMenuItem*>(AOwner)), FLink([this] { StateChanged(); })
{
    // Must come before the parent is told: StructureChanged can rebuild at once, and Fill writes
    // this id into the entry.
    FCommand = AllocateCommand(this);
    if (FParent) {
        FParent->FItems.push_back(this);
        FParent->StructureChanged();
    }
}

TMenuItem::~TMenuItem()
{
    // Children reach back into FItems while they go: free them while it still exists.
    while (!FItems.empty())
        delete FItems.back();
    CommandMap().erase(FCommand);
    FLink.SetAction(nullptr);
    if (FParent) {
        auto& siblings = FParent->FItems;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
        // Told after the item has left its siblings, so that the rebuilt tree no longer contains
        // it.
        FParent->StructureChanged();
    }
}

std::string TMenuItem::Caption() const
{
    // A caption set on the item wins over the action's, even when it was set to an empty string.
    if (!FCaptionSet && Action())
        return Action()->Caption();
    return FCaption;
}

void TMenuItem::SetCaption(const std::string& value)
{
    // Turning into a separator or back needs a new entry, because ApplyState leaves separators
    // untouched.
    bool wasLine = IsLine();
    FCaption = value;
    FCaptionSet = true;
    if (wasLine != IsLine())
        StructureChanged();
    else
        StateChanged();
}

void TMenuItem::SetAction(TAction* action) { FLink.SetAction(action); }

int TMenuItem::ImageIndex() const
{
    if (!FImageSet && Action())
        return Action()->ImageIndex();
    return FImageIndex;
}

void TMenuItem::SetImageIndex(int value)
{
    FImageIndex = value;
    FImageSet = true;
    StateChanged();
}

void TMenuItem::SetDefault(bool value)
{
    FDefault = value;
    StateChanged();
}

// Item and action must both be enabled; either one can grey the entry.
bool TMenuItem::Enabled() const { return FEnabled && (!Action() || Action()->Enabled()); }

void TMenuItem::SetEnabled(bool value)
{
    FEnabled = value;
    StateChanged();
}

bool TMenuItem::Visible() const { return FVisible && (!Action() || Action()->Visible()); }

void TMenuItem::SetVisible(bool value)
{
    FVisible = value;
    StructureChanged();
}

int TMenuItem::IndexOf(const TMenuItem* item) const
{
    auto it = std::find(FItems.begin(), FItems.end(), item);
    return it == FItems.end() ? -1 : static_cast<int>(it - FItems.begin());
}

// Climbs to the root item, whose owner is the menu. The result is null for items that hang under
// no menu.
TMenu* TMenuItem::GetParentMenu() const
{
    const TMenuItem* root = this;
    while (root->FParent)
        root = root->FParent;
    return dynamic_cast<TMenu*>(root->Owner());
}

TMenuItem* TMenuItem::DefaultItem() const
{
    for (TMenuItem* item : FItems)
        if (item->FDefault)
            return item;
    return nullptr;
}

TMenuItem* TMenuItem::Add(TAction* action, const std::string& caption)
{
    auto* item = MakeOwned<TMenuItem>(this);
    item->SetAction(action);
    // An empty caption leaves FCaptionSet false, so the item keeps following the action's caption.
    if (!caption.empty())
        item->SetCaption(caption);
    return item;
}

TMenuItem* TMenuItem::Add(const std::string& caption)
{
    auto* item = MakeOwned<TMenuItem>(this);
    item->SetCaption(caption);
    return item;
}

TMenuItem* TMenuItem::AddLine() { return Add("-"); }

void TMenuItem::Click()
{
    // The item's own handler replaces the action's and runs only while the item is enabled.
    if (OnClick) {
        if (Enabled())
            OnClick(this);
    } else if (Action()) {
        Action()->Execute();
    }
}

std::string TMenuItem::MenuText() const
{
    std::string text = Caption();
    // Windows puts the text after a tab in a column of its own, where shortcuts are expected.
    if (!ShortCut().IsNone())
        text.append("\t").append(ShortCutToText(ShortCut()));
    return text;
}

// Appends this item to menu, with its submenu if it has children; called while the tree is built.
void TMenuItem::Fill(HMENU menu, TMenu* owner)
{
    // A non-null handle marks the item as present in the built tree. Separators are marked too,
    // because they count when ApplyState works out positions.
    FParentHandle = menu;
    if (IsLine()) {
        AppendMenuA(menu, MF_SEPARATOR, FCommand, nullptr);
        return;
    }
    FSubMenu = nullptr;
    if (!FItems.empty()) {
        // The submenu is filled before the item's own entry is inserted, as the entry needs its
        // handle. Hidden children are skipped and keep the null handles that BuildTree gave them.
        FSubMenu = CreatePopupMenu();
        for (TMenuItem* child : FItems)
            if (child->Visible())
                child->Fill(FSubMenu, owner);
    }
    std::string text = MenuText();
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_ID | MIIM_STRING | MIIM_FTYPE | MIIM_STATE | (FSubMenu ? MIIM_SUBMENU : 0);
    info.fType = MFT_STRING;
    info.wID = FCommand;
    info.hSubMenu = FSubMenu;
    info.dwTypeData = text.data();
    info.fState = (Enabled() ? MFS_ENABLED : MFS_GRAYED) | (FDefault ? MFS_DEFAULT : 0);
    InsertMenuItemA(menu, GetMenuItemCount(menu), TRUE, &info);
    // Finding the position works in the middle of a build: earlier siblings already carry a
    // handle, while later ones were reset to null by BuildTree.
    ApplyState(owner); // the glyph
}

// Called for every change of the item or its action: an item that should now show or hide
// rebuilds the tree, one that is shown gets its entry updated in place.
void TMenuItem::StateChanged()
{
    TMenu* menu = GetParentMenu();
    // Before the first build and during one there is nothing to update; Fill reads the current
    // values itself. The root item has no entry at all.
    if (!FParent || !menu || menu->FBuilding || !menu->FHandle)
        return;
    bool parentShown = FParent == menu->FItems || FParent->FSubMenu != nullptr;
    // Compares whether the item is in the tree with whether it should be. An action that becomes
    // invisible leaves a handle set while Visible() is false, so the tree is rebuilt. Under a
    // hidden parent both sides are false and nothing happens.
    if ((FParentHandle != nullptr) != (parentShown && Visible())) {
        StructureChanged();
        return;
    }
    if (FParentHandle)
        ApplyState(menu);
}

// Writes text, enabled state, default mark and glyph into the built entry.
void TMenuItem::ApplyState(TMenu* menu)
{
    if (IsLine())
        return;
    // Counts only siblings that were built: with the second of three items hidden, the third sits
    // at position 1.
    int position = 0;
    for (TMenuItem* sibling : FParent->FItems) {
        if (sibling == this)
            break;
        if (sibling->FParentHandle)
            ++position;
    }
    std::string text = MenuText();
    int image = ImageIndex();
    // Top-level items of a main menu lie on the bar and show no glyph; their submenus do.
    bool onBar = !menu->FPopup && FParent == menu->FItems;
    FHasGlyph = image >= 0 && menu->Images() && image < menu->Images()->Count() && !onBar;
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_STRING | MIIM_STATE | MIIM_BITMAP;
    info.dwTypeData = text.data();
    info.fState = (Enabled() ? MFS_ENABLED : MFS_GRAYED) | (FDefault ? MFS_DEFAULT : 0);
    // The menu asks its owner to draw the glyph over the background it has drawn: the image list's
    // mask stays transparent on a highlighted item too.
    info.hbmpItem = FHasGlyph ? HBMMENU_CALLBACK : nullptr;
    SetMenuItemInfoA(FParentHandle, position, TRUE, &info);
    // Windows does not repaint the bar by itself when an entry changes. During a build this is
    // skipped, since TMainMenu::Rebuild draws the bar once at the end.
    if (onBar && !menu->FBuilding)
        if (auto* main = dynamic_cast<TMainMenu*>(menu); main && main->Form() && main->Form()->HandleAllocated())
            DrawMenuBar(main->Form()->Handle());
}

void TMenuItem::StructureChanged()
{
    TMenu* menu = GetParentMenu();
    // A menu that was not built yet needs no work; the first call of Handle() builds it from the
    // items as they are then.
    if (menu && menu->FHandle && !menu->FBuilding)
        menu->Rebuild();
}

TMenu::TMenu(TComponent* AOwner, bool popup) : TComponent(AOwner), FPopup(popup)
{
    // The root item stands for the menu itself: its children are the top-level entries, and it
    // gets no entry.
    FItems = MakeOwned<TMenuItem>(this);
}

TMenu::~TMenu()
{
    FBuilding = true; // nothing is rebuilt while the items go
    delete FItems;
    FItems = nullptr;
    // DestroyMenu takes the submenus along, so the handles held in FSubMenu are not destroyed one
    // by one.
    if (FHandle)
        DestroyMenu(FHandle);
}

void TMenu::SetImages(TImageList* images)
{
    FImages = images;
    if (FHandle)
        Rebuild();
}

HMENU TMenu::Handle()
{
    // Built on first demand.
    if (!FHandle)
        Rebuild();
    return FHandle;
}

HMENU TMenu::BuildTree()
{
    // Items that are left out of the new tree must not write into the old one.
    std::vector<TMenuItem*> stack{FItems};
    while (!stack.empty()) {
        TMenuItem* item = stack.back();
        stack.pop_back();
        item->FParentHandle = nullptr;
        item->FSubMenu = nullptr;
        // Goes through all descendants, including those below a hidden item, which Fill will not
        // reach.
        stack.insert(stack.end(), item->FItems.begin(), item->FItems.end());
    }
    // While set, StateChanged and StructureChanged do nothing, so a change reported during the
    // build cannot start another one inside it.
    FBuilding = true;
    HMENU menu = FPopup ? CreatePopupMenu() : CreateMenu();
    for (int i = 0; i < FItems->Count(); ++i)
        if (FItems->Items(i)->Visible())
            FItems->Items(i)->Fill(menu, this);
    FBuilding = false;
    return menu;
}

void TMenu::Rebuild()
{
    HMENU old = FHandle;
    FHandle = BuildTree();
    if (old)
        DestroyMenu(old);
}

// Serves both the popup owner window and the main menu's hook. It returns false when the message
// concerns no menu glyph, and the caller then passes it on.
bool TMenu::GlyphMessage(UINT msg, LPARAM lParam, LRESULT& result)
{
    auto glyphOf = [](UINT command) -> std::pair<TMenuItem*, TImageList*> {
        auto it = CommandMap().find(command);
        // Ids without an item, or whose item shows no glyph, give null images, which both callers
        // below treat as not handled.
        if (it == CommandMap().end() || !it->second->FHasGlyph)
            return {nullptr, nullptr};
        TMenu* menu = it->second->GetParentMenu();
        return {it->second, menu ? menu->Images() : nullptr};
    };
    if (msg == WM_MEASUREITEM) {
        auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        if (measure->CtlType != ODT_MENU)
            return false;
        auto [item, images] = glyphOf(measure->itemID);
        if (!images)
            return false;
        measure->itemWidth = static_cast<UINT>(images->Width() + 2);
        measure->itemHeight = static_cast<UINT>(images->Height());
        result = TRUE;
        return true;
    }
    if (msg == WM_DRAWITEM) {
        auto* draw = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        if (draw->CtlType != ODT_MENU)
            return false;
        auto [item, images] = glyphOf(draw->itemID);
        if (!images)
            return false;
        const RECT& r = draw->rcItem;
        // Centres the image: 16 pixels in a rectangle 20 wide start 2 pixels in. The lower limit
        // of 0 keeps an image larger than its rectangle at the left edge.
        int x = r.left + std::max<int>(0, (r.right - r.left - images->Width()) / 2);
        int y = r.top + std::max<int>(0, (r.bottom - r.top - images->Height()) / 2);
        bool grey = (draw->itemState & (ODS_GRAYED | ODS_DISABLED)) != 0;
        images->Draw(draw->hDC, x, y, item->ImageIndex(), !grey);
        result = TRUE;
        return true;
    }
    return false;
}

TMenuItem* TMenu::FindItem(UINT command) const
{
    auto it = CommandMap().find(command);
    // The map spans all menus of the program, so an item counts only if its root belongs to this
    // one.
    if (it == CommandMap().end() || it->second->GetParentMenu() != this)
        return nullptr;
    return it->second;
}

bool TMenu::DispatchCommand(UINT command)
{
    TMenuItem* item = FindItem(command);
    // The root item has an id as well but is no entry that could be chosen.
    if (!item || item == FItems)
        return false;
    item->Click();
    // True means the command belongs to this menu, even if Click did nothing because the item is
    // disabled.
    return true;
}

TMainMenu::TMainMenu(TComponent* AOwner) : TMenu(AOwner, false), FForm(dynamic_cast<TWinControl*>(AOwner))
{
    // Without a windowed owner there is nothing to hook or attach to.
    if (!FForm)
        return;
    // The hook outlives a menu that is freed before its form: it then only passes messages on.
    FAlive = std::make_shared<TMainMenu*>(this);
    // The hook holds a weak pointer, which expires when the menu and its FAlive go, so no dead
    // menu is called.
    std::weak_ptr<TMainMenu*> alive = FAlive;
    TWinControl* form = FForm;
    // A hook that was already set is kept and called after this one, for messages the menu did not
    // consume.
    auto previous = std::move(FForm->MessageHook);
    FForm->MessageHook = [alive, form, previous](UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
        if (auto menu = alive.lock(); menu && (*menu)->Hook(form->Handle(), msg, wParam, lParam, result))
            return true;
        return previous && previous(msg, wParam, lParam, result);
    };
    // For a window that exists already WM_CREATE has passed, so the menu is attached here.
    if (FForm->HandleAllocated())
        Attach(FForm->Handle());
}

TMainMenu::~TMainMenu()
{
    // A window destroys the menu it holds; one that is gone took ours with it.
    if (FHandle) {
        // The base destructor runs next and destroys FHandle if it is still set. Detaching it from
        // a living window, or clearing it for one that is gone, makes sure the handle is destroyed
        // once.
        if (FAttached && IsWindow(FAttached) && GetMenu(FAttached) == FHandle)
            SetMenu(FAttached, nullptr);
        else if (FAttached && !IsWindow(FAttached))
            FHandle = nullptr;
    }
}

void TMainMenu::Attach(HWND wnd)
{
    FAttached = wnd;
    Rebuild();
}

void TMainMenu::Rebuild()
{
    HMENU old = FHandle;
    FHandle = BuildTree();
    if (FAttached) {
        // The new menu goes on the window before the old one is destroyed, because SetMenu leaves
        // the replaced menu alive and the window must not hold a dead handle.
        SetMenu(FAttached, FHandle);
        DrawMenuBar(FAttached);
    }
    if (old)
        DestroyMenu(old);
}

// Runs first for every message of the form.
bool TMainMenu::Hook(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    switch (msg) {
    case WM_MEASUREITEM:
    case WM_DRAWITEM:
        return GlyphMessage(msg, lParam, result);
    case WM_CREATE:
        // Attaches and then lets the message go on, so the form still handles its own creation.
        Attach(wnd);
        break;
    case WM_DESTROY:
        // Keep the menu: the window would destroy it with itself.
        if (GetMenu(wnd) == FHandle)
            SetMenu(wnd, nullptr);
        // Later rebuilds then leave the old window alone; the next WM_CREATE attaches a fresh
        // tree.
        FAttached = nullptr;
        break;
    case WM_COMMAND:
        // A zero lParam and high word single out menu commands: controls send their window handle
        // in lParam, and accelerators set the high word to 1.
        if (lParam == 0 && HIWORD(wParam) == 0 && DispatchCommand(LOWORD(wParam))) {
            result = 0;
            return true;
        }
        break;
    default:
        break;
    }
    return false;
}

TPopupMenu::TPopupMenu(TComponent* AOwner) : TMenu(AOwner, true) {}

HWND TPopupMenu::OwnerWindow()
{
    // One window serves all popup menus and is created when the first one opens.
    static PopupListWindow window;
    return window.Handle;
}

void TPopupMenu::Popup(int x, int y)
{
    // Runs before Handle(), so items the handler adds, hides or renames are already right in the
    // menu that appears.
    if (OnPopup)
        OnPopup(this);
    HMENU menu = Handle();
    HWND owner = OwnerWindow();
    // TPM_RETURNCMD makes the call wait and return the chosen id instead of sending WM_COMMAND.
    // Zero means nothing was chosen, which is why ids start at 1.
    UINT command = static_cast<UINT>(
        TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_LEFTALIGN | TPM_TOPALIGN, x, y, 0, owner, nullptr));
    // A menu opened from a tray icon closes properly only once its owner sees another message.
    PostMessageA(owner, WM_NULL, 0, 0);
    if (command)
        DispatchCommand(command);
}
