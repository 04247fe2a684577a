// Common controls: page control with tab sheets, up-down, list view.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "classlib/Controls.h"
#include "classlib/Forms.h"

class TEdit;
class TImageList;
class TPageControl;

// One page of a page control; its controls are its children.
class TTabSheet : public TWinControl {
public:
    explicit TTabSheet(TComponent* AOwner);
    ~TTabSheet() override;

    std::string Caption() const { return FCaption; }
    void SetCaption(const std::string& caption);
    TPageControl* PageControl() const { return FPageControl; }
    // Adds the sheet as the last page (and makes the page control its parent).
    void SetPageControl(TPageControl* pageControl);

protected:
    void CreateParams(TCreateParams& params) override;

private:
    friend class TPageControl;
    std::string FCaption;
    TPageControl* FPageControl = nullptr;
};

// Pages under a tab strip. In a form, Ctrl+Tab and Ctrl+PageDown turn to the next page, Ctrl+Shift+Tab
// and Ctrl+PageUp to the previous one; the tab strip is a tab stop, where the arrow keys turn them.
class TPageControl : public TWinControl, public TDialogPages {
public:
    explicit TPageControl(TComponent* AOwner);
    ~TPageControl() override;

    int PageCount() const { return static_cast<int>(FPages.size()); }
    TTabSheet* Pages(int index) const { return FPages.at(index); }
    TTabSheet* ActivePage() const { return FActivePage; }
    void SetActivePage(TTabSheet* page);
    int ActivePageIndex() const;
    // Shows the page after (or before) the active one, the first after the last; runs OnChange.
    void SelectNextPage(bool goForward) override;

    TNotifyEvent OnChange;

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWndDone() override;
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    LRESULT ChildNotify(NMHDR* header) override;
    RECT AlignRect() override;

private:
    friend class TTabSheet;
    void InsertPage(TTabSheet* page);
    void RemovePage(TTabSheet* page);
    void ShowActivePage();
    std::vector<TTabSheet*> FPages;
    TTabSheet* FActivePage = nullptr;
};

// Up-down arrows bound to an edit, which shows the position. Min, Max and Position are signed
// 16-bit values; what counts is Position, which only ever holds a valid value.
class TUpDown : public TWinControl {
public:
    explicit TUpDown(TComponent* AOwner);

    TEdit* Associate() const { return FAssociate; }
    // Binds the edit: the up-down sits at its right edge and writes the position into it.
    void SetAssociate(TEdit* edit);

    short Min() const { return FMin; }
    void SetMin(short value);
    short Max() const { return FMax; }
    void SetMax(short value);
    // The edit's text when it reads as a whole number within Min..Max; else the last valid one.
    short Position();
    // Kept within Min..Max: a value outside is taken as the nearer bound.
    void SetPosition(short value);
    // Thousands separator of the locale in the edit ("1,000"); read when the window is made.
    bool Thousands = true;

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWndDone() override;

private:
    void ShowPosition();
    TEdit* FAssociate = nullptr;
    short FMin = 0;
    short FMax = 100;
    short FPosition = 0;
};

// The locale's form of a whole number: "1,000" with the thousands separator, "1000" without.
std::string FormatInteger(int value, bool thousands);
// Reads such a number back (with or without separators); false when it is not a whole number.
bool ParseInteger(const std::string& text, int& value);

class TListView;

class TListItem {
public:
    std::string Caption() const { return FCaption; }
    void SetCaption(const std::string& caption);
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int index);
    int Index() const;
    bool Selected() const;
    void SetSelected(bool value);

private:
    friend class TListItems;
    friend class TListView;
    explicit TListItem(TListView* owner) : FOwner(owner) {}
    TListView* FOwner;
    std::string FCaption;
    int FImageIndex = 0;
};

class TListItems {
public:
    explicit TListItems(TListView* owner) : FOwner(owner) {}
    // Appends an item with an empty caption and image 0.
    TListItem* Add();
    void Clear();
    int Count() const { return static_cast<int>(FItems.size()); }
    TListItem* operator[](int index) const { return FItems.at(index).get(); }

private:
    friend class TListItem;
    friend class TListView;
    TListView* FOwner;
    std::vector<std::unique_ptr<TListItem>> FItems;
};

enum TViewStyle { vsIcon, vsSmallIcon, vsList, vsReport };

using TLVSelectItemEvent = std::function<void(TObject* Sender, TListItem* Item, bool Selected)>;

class TListView : public TWinControl {
public:
    explicit TListView(TComponent* AOwner);
    ~TListView() override;

    TListItems Items{this};
    TListItem* Selected() const;
    void SetSelected(TListItem* item);
    // Not owned; the list view only shows it.
    void SetLargeImages(TImageList* images);
    // Read when the window is made.
    TViewStyle ViewStyle = vsIcon;
    bool AutoArrange = true;
    // Captions cannot be edited in place.
    bool ReadOnly = false;

    TLVSelectItemEvent OnSelectItem;

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWndDone() override;
    LRESULT ChildNotify(NMHDR* header) override;

private:
    friend class TListItem;
    friend class TListItems;
    void InsertItem(TListItem* item, int index);
    void UpdateItem(TListItem* item);
    TImageList* FLargeImages = nullptr;
    bool FClearing = false;
};
