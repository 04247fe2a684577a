// Main and popup menus built in code; items may be bound to actions and show glyphs of an image list.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "classlib/ActnList.h"
#include "classlib/Classes.h"

class TImageList;
class TMenu;
class TWinControl;

// An entry of a menu. An item created with another item as owner becomes that item's last child;
// an item with children opens a submenu, an item captioned "-" is a separator line.
class TMenuItem : public TComponent {
public:
    explicit TMenuItem(TComponent* AOwner);
    ~TMenuItem() override;

    // The own caption if one was set, otherwise the action's.
    std::string Caption() const;
    void SetCaption(const std::string& value);
    TAction* Action() const { return FLink.Action(); }
    void SetAction(TAction* action);
    // The own image if one was set, otherwise the action's; -1 is none.
    int ImageIndex() const;
    void SetImageIndex(int value);
    // Shown bold; a double click on a tray icon runs it.
    bool Default() const { return FDefault; }
    void SetDefault(bool value);
    // Enabled and visible when the item itself is and its action, if any, is too.
    bool Enabled() const;
    void SetEnabled(bool value);
    bool Visible() const;
    void SetVisible(bool value);
    TShortCut ShortCut() const { return Action() ? Action()->ShortCut() : TShortCut{}; }
    bool IsLine() const { return Caption() == "-"; }

    TNotifyEvent OnClick;

    TMenuItem* Parent() const { return FParent; }
    int Count() const { return static_cast<int>(FItems.size()); }
    TMenuItem* Items(int index) const { return FItems.at(index); }
    int IndexOf(const TMenuItem* item) const;
    // The menu this item belongs to, through its parents.
    TMenu* GetParentMenu() const;
    // The first child marked Default, or null.
    TMenuItem* DefaultItem() const;

    // Builders for menus made in code: a child bound to an action (with an optional caption of its
    // own), a child with a caption, a separator line.
    TMenuItem* Add(TAction* action, const std::string& caption = {});
    TMenuItem* Add(const std::string& caption);
    TMenuItem* AddLine();

    // The command id of the item in its menu (WM_COMMAND, TrackPopupMenu's return).
    UINT Command() const { return FCommand; }
    // Runs OnClick if set (only while enabled), else the action, whose Update decides.
    virtual void Click();

private:
    friend class TMenu;
    void Fill(HMENU menu, TMenu* owner);
    void StateChanged();
    void ApplyState(TMenu* menu);
    void StructureChanged();
    std::string MenuText() const;

    TMenuItem* FParent = nullptr;
    std::vector<TMenuItem*> FItems;
    TActionLink FLink;
    std::string FCaption;
    bool FCaptionSet = false;
    int FImageIndex = -1;
    bool FImageSet = false;
    bool FDefault = false;
    bool FEnabled = true;
    bool FVisible = true;
    UINT FCommand = 0;
    HMENU FParentHandle = nullptr; // the menu this item was inserted into at the last build
    HMENU FSubMenu = nullptr;      // freed with the whole tree by the menu
    bool FHasGlyph = false;
};

// The common part of main and popup menus: the root item, the image list, the built HMENU.
class TMenu : public TComponent {
public:
    ~TMenu() override;

    TMenuItem* Items() const { return FItems; }
    TImageList* Images() const { return FImages; }
    void SetImages(TImageList* images);

    // The built menu, made on first use and again after every change of the tree.
    HMENU Handle();
    // The item of this menu with the command id, or null.
    TMenuItem* FindItem(UINT command) const;
    // Clicks the item with the command id; false when it is not one of this menu's.
    bool DispatchCommand(UINT command);
    // Glyphs are drawn by the menu's owner window (HBMMENU_CALLBACK): the owner passes
    // WM_MEASUREITEM and WM_DRAWITEM here; true when the message was a glyph of an item of ours.
    static bool GlyphMessage(UINT msg, LPARAM lParam, LRESULT& result);

protected:
    TMenu(TComponent* AOwner, bool popup);
    // Builds a fresh tree and hands it over; the main menu attaches it to its window.
    virtual void Rebuild();
    HMENU BuildTree();

    HMENU FHandle = nullptr;

private:
    friend class TMenuItem;
    bool FPopup;
    TMenuItem* FItems;
    TImageList* FImages = nullptr;
    bool FBuilding = false;
};

// The menu bar of a form (the owner, if it is a window). Commands arrive as the form's WM_COMMAND,
// taken through the form's MessageHook.
class TMainMenu : public TMenu {
public:
    explicit TMainMenu(TComponent* AOwner);
    ~TMainMenu() override;

    TWinControl* Form() const { return FForm; }

protected:
    void Rebuild() override;

private:
    bool Hook(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);
    void Attach(HWND wnd);

    TWinControl* FForm = nullptr;
    HWND FAttached = nullptr;
    std::shared_ptr<TMainMenu*> FAlive;
};

// A context or tray menu: Popup shows it at screen coordinates and runs the chosen item.
class TPopupMenu : public TMenu {
public:
    explicit TPopupMenu(TComponent* AOwner);

    // Runs OnPopup, then a modal menu loop; the chosen item runs once the menu is closed.
    void Popup(int x, int y);
    // The hidden window that owns every popup's menu loop and draws its glyphs.
    static HWND OwnerWindow();
    TMenuItem* DefaultItem() const { return Items()->DefaultItem(); }

    TNotifyEvent OnPopup;
};
