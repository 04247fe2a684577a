#include "classlib/ComCtrls.h"

#include <commctrl.h>

#include <algorithm>

#include "classlib/ImgList.h"
#include "classlib/StdCtrls.h"

// TTabSheet

TTabSheet::TTabSheet(TComponent* AOwner) : TWinControl(AOwner)
{
    // A page fills the display area and starts hidden; the page control shows it once it becomes
    // the active one.
    SetAlign(alClient);
    InitVisible(false);
}

TTabSheet::~TTabSheet()
{
    if (FPageControl)
        FPageControl->RemovePage(this);
}

void TTabSheet::CreateParams(TCreateParams& params)
{
    TWinControl::CreateParams(params);
    params.WinClassName = "TTabSheet";
    params.Style |= WS_CLIPCHILDREN;
    // WS_EX_CONTROLPARENT lets dialog navigation with Tab step into the controls on the page.
    params.ExStyle |= WS_EX_CONTROLPARENT;
}

void TTabSheet::SetCaption(const std::string& caption)
{
    FCaption = caption;
    // Without a tab window the stored caption is enough, because CreateWndDone reads it when it
    // adds the tabs.
    if (FPageControl && FPageControl->HandleAllocated()) {
        TCITEMA item{};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<char*>(FCaption.c_str());
        auto& pages = FPageControl->FPages;
        WPARAM index = std::find(pages.begin(), pages.end(), this) - pages.begin();
        SendMessageA(FPageControl->Handle(), TCM_SETITEMA, index, reinterpret_cast<LPARAM>(&item));
    }
}

void TTabSheet::SetPageControl(TPageControl* pageControl)
{
    if (FPageControl == pageControl)
        return;
    // The page leaves its old control before it joins the new one, so it is not listed in two. The
    // parent is set before InsertPage, which may show the page at once.
    if (FPageControl)
        FPageControl->RemovePage(this);
    FPageControl = pageControl;
    if (FPageControl) {
        SetParent(FPageControl);
        FPageControl->InsertPage(this);
    }
}

// TPageControl

TPageControl::TPageControl(TComponent* AOwner) : TWinControl(AOwner)
{
    InitCommonControlsOnce();
    SetBounds(0, 0, 289, 193);
    InitVisible(true);
}

TPageControl::~TPageControl()
{
    // Pages that outlive this destructor would otherwise call RemovePage on a control that is
    // gone.
    for (TTabSheet* page : FPages)
        page->FPageControl = nullptr;
}

void TPageControl::CreateParams(TCreateParams& params)
{
    TWinControl::CreateParams(params);
    params.SystemClassName = WC_TABCONTROLA;
    params.Style |= WS_TABSTOP | WS_CLIPCHILDREN;
    params.ExStyle |= WS_EX_CONTROLPARENT;
}

void TPageControl::CreateWndDone()
{
    // Adds the tabs for pages that joined before the window existed, in FPages order, and only
    // then selects one, since a selection needs its tab.
    for (size_t i = 0; i < FPages.size(); ++i) {
        TCITEMA item{};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<char*>(FPages[i]->FCaption.c_str());
        SendMessageA(FHandle, TCM_INSERTITEMA, i, reinterpret_cast<LPARAM>(&item));
    }
    ShowActivePage();
}

void TPageControl::InsertPage(TTabSheet* page)
{
    FPages.push_back(page);
    if (HandleAllocated()) {
        TCITEMA item{};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<char*>(page->FCaption.c_str());
        SendMessageA(FHandle, TCM_INSERTITEMA, FPages.size() - 1, reinterpret_cast<LPARAM>(&item));
    }
    // The first page to arrive becomes active; later ones stay hidden until chosen.
    if (!FActivePage)
        SetActivePage(page);
    else
        page->SetVisible(false);
}

void TPageControl::RemovePage(TTabSheet* page)
{
    auto it = std::find(FPages.begin(), FPages.end(), page);
    if (it == FPages.end())
        return;
    // The tab's index is the page's position in FPages, so the tab must go before the erase below
    // loses that position.
    if (HandleAllocated())
        SendMessageA(FHandle, TCM_DELETEITEM, it - FPages.begin(), 0);
    FPages.erase(it);
    page->FPageControl = nullptr;
    // When the active page leaves, the first remaining page takes over, or none if the list is
    // empty. FActivePage is cleared first so that it does not keep pointing at the leaving page.
    if (FActivePage == page) {
        FActivePage = nullptr;
        SetActivePage(FPages.empty() ? nullptr : FPages.front());
    }
}

int TPageControl::ActivePageIndex() const
{
    auto it = std::find(FPages.begin(), FPages.end(), FActivePage);
    return it == FPages.end() ? -1 : static_cast<int>(it - FPages.begin());
}

void TPageControl::SetActivePage(TTabSheet* page)
{
    // A page of another control is ignored, while nullptr is accepted and leaves no page active.
    // OnChange is not called from here; it reports only the user's own tab changes.
    if (page && page->FPageControl != this)
        return;
    FActivePage = page;
    ShowActivePage();
}

void TPageControl::SelectNextPage(bool goForward)
{
    const int count = PageCount();
    if (count == 0)
        return;
    const int index = ActivePageIndex();
    TTabSheet* next = FPages[index < 0 ? 0 : (index + (goForward ? 1 : count - 1)) % count];
    if (next == FActivePage)
        return;
    SetActivePage(next);
    if (OnChange)
        OnChange(this);
}

void TPageControl::ShowActivePage()
{
    if (HandleAllocated())
        SendMessageA(FHandle, TCM_SETCURSEL, ActivePageIndex(), 0);
    // The new page shows before the old one hides, so the focus has somewhere to stay.
    if (FActivePage)
        FActivePage->SetVisible(true);
    HWND focus = GetFocus();
    for (TTabSheet* page : FPages) {
        if (page == FActivePage)
            continue;
        // A hidden control would keep the focus and the keys: they go to the tab strip instead.
        if (focus && page->HandleAllocated() && (focus == page->Handle() || IsChild(page->Handle(), focus)))
            ::SetFocus(FHandle);
        page->SetVisible(false);
    }
    Realign();
}

RECT TPageControl::AlignRect()
{
    RECT r = TWinControl::AlignRect();
    // With FALSE, TCM_ADJUSTRECT turns the control's rectangle into the display area below or
    // beside the tabs, so that aligned pages don't cover them.
    if (HandleAllocated())
        SendMessageA(FHandle, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&r));
    return r;
}

LRESULT TPageControl::WndProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    // The tab control handles its new size first, because the display area used by Realign depends
    // on it.
    LRESULT result = TWinControl::WndProc(msg, wParam, lParam);
    if (msg == WM_SIZE)
        Realign();
    return result;
}

LRESULT TPageControl::ChildNotify(NMHDR* header)
{
    // The tab control sends this after the user picks another tab, but not in answer to
    // TCM_SETCURSEL, so SetActivePage does not set off another round. The index is checked before
    // it is used on FPages.
    if (header->code == TCN_SELCHANGE) {
        auto index = static_cast<int>(SendMessageA(FHandle, TCM_GETCURSEL, 0, 0));
        if (index >= 0 && index < PageCount()) {
            SetActivePage(FPages[index]);
            if (OnChange)
                OnChange(this);
        }
    }
    return 0;
}

// Numbers in the locale's form

namespace {
std::string ThousandSeparator()
{
    char sep[8] = {};
    // A comma stands in when the locale query fails.
    if (!GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, sep, sizeof(sep)))
        return ",";
    return sep;
}
} // namespace

std::string FormatInteger(int value, bool thousands)
{
    // Widening before the negation keeps the smallest int from overflowing; the sign is put back
    // at the end.
    std::string digits = std::to_string(value < 0 ? -static_cast<long long>(value) : value);
    if (thousands) {
        std::string sep = ThousandSeparator();
        // Inserting from the right keeps the positions still to come valid. For 1234567 the
        // separator goes in at 4 and then at 1, giving 1,234,567. Stopping at i > 0 prevents a
        // leading separator, so 123 stays as it is.
        for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3)
            digits.insert(i, sep);
    }
    return value < 0 ? "-" + digits : digits;
}

// Reads back what FormatInteger writes. Separators are dropped wherever they stand except at the
// very start, so with a comma both "1,234" and "12,34" give 1234. On failure value is left
// untouched, which lets the caller keep its old number.
bool ParseInteger(const std::string& text, int& value)
{
    std::string sep = ThousandSeparator();
    std::string s;
    for (size_t i = 0; i < text.size();) {
        if (!sep.empty() && text.compare(i, sep.size(), sep) == 0 && i > 0) {
            i += sep.size();
            continue;
        }
        s += text[i++];
    }
    size_t start = (!s.empty() && (s[0] == '-' || s[0] == '+')) ? 1 : 0;
    // At least one digit is required, so a lone sign fails. The limit of nine digits keeps the
    // result at 999999999 or less, within an int, so std::stoi can't go out of range.
    if (s.size() == start || s.size() - start > 9 ||
        !std::all_of(s.begin() + start, s.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    value = std::stoi(s);
    return true;
}

// TUpDown

TUpDown::TUpDown(TComponent* AOwner) : TWinControl(AOwner)
{
    InitCommonControlsOnce();
    SetBounds(0, 0, 17, 21);
    InitVisible(true);
}

void TUpDown::CreateParams(TCreateParams& params)
{
    TWinControl::CreateParams(params);
    params.SystemClassName = UPDOWN_CLASSA;
    // UDS_SETBUDDYINT makes the control write its position into the associated edit by itself when
    // an arrow is used. That text carries thousands separators unless the style below turns them
    // off.
    params.Style |= UDS_ALIGNRIGHT | UDS_ARROWKEYS | UDS_SETBUDDYINT;
    if (!Thousands)
        params.Style |= UDS_NOTHOUSANDS;
}

void TUpDown::CreateWndDone()
{
    // The range has to be set before the position, which the control holds to its range.
    SendMessageA(FHandle, UDM_SETRANGE32, FMin, FMax);
    SendMessageA(FHandle, UDM_SETPOS32, 0, FPosition);
    if (FAssociate)
        SendMessageA(FHandle, UDM_SETBUDDY, reinterpret_cast<WPARAM>(FAssociate->Handle()), 0);
    ShowPosition();
}

void TUpDown::SetAssociate(TEdit* edit)
{
    FAssociate = edit;
    if (HandleAllocated() && edit) {
        SendMessageA(FHandle, UDM_SETBUDDY, reinterpret_cast<WPARAM>(edit->Handle()), 0);
        ShowPosition();
    }
}

void TUpDown::SetMin(short value)
{
    FMin = value;
    if (HandleAllocated())
        SendMessageA(FHandle, UDM_SETRANGE32, FMin, FMax);
    // Setting the position again pulls it into the new range and refreshes the edit.
    SetPosition(FPosition);
}

void TUpDown::SetMax(short value)
{
    FMax = value;
    if (HandleAllocated())
        SendMessageA(FHandle, UDM_SETRANGE32, FMin, FMax);
    SetPosition(FPosition);
}

void TUpDown::SetPosition(short value)
{
    // The two limits may stand in either order, but std::clamp needs the lower one first. With a
    // range of 1 to 99, a value of 150 is stored as 99.
    short low = std::min(FMin, FMax), high = std::max(FMin, FMax);
    FPosition = std::clamp(value, low, high);
    if (HandleAllocated())
        SendMessageA(FHandle, UDM_SETPOS32, 0, FPosition);
    ShowPosition();
}

short TUpDown::Position()
{
    // The arrows write into the edit, and so does the user: the edit holds the newest value.
    int value = 0;
    // Text counts only if it is a whole number within the range, which also makes the cast to
    // short lossless. With a range of 1 to 99, "150" or an empty edit leads to the control's own
    // position instead.
    if (FAssociate && FAssociate->HandleAllocated() && ParseInteger(FAssociate->Text(), value) &&
        value >= std::min(FMin, FMax) && value <= std::max(FMin, FMax))
        FPosition = static_cast<short>(value);
    else if (HandleAllocated()) {
        // Not a valid number in the edit: the control's own position is the last valid one,
        // arrow steps included.
        BOOL failed = FALSE;
        FPosition = static_cast<short>(SendMessageA(FHandle, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&failed)));
    }
    return FPosition;
}

void TUpDown::ShowPosition()
{
    // Uses the same Thousands setting as the window style, so the text looks alike whether the
    // program or the arrows wrote it.
    if (FAssociate)
        FAssociate->SetText(FormatInteger(FPosition, Thousands));
}

// TListItem

int TListItem::Index() const
{
    // The position is searched for on each call instead of being stored. The result is -1 if the
    // item is not in the list.
    auto& items = FOwner->Items.FItems;
    auto it = std::find_if(items.begin(), items.end(), [this](auto& p) { return p.get() == this; });
    return it == items.end() ? -1 : static_cast<int>(it - items.begin());
}

void TListItem::SetCaption(const std::string& caption)
{
    FCaption = caption;
    FOwner->UpdateItem(this);
}

void TListItem::SetImageIndex(int index)
{
    FImageIndex = index;
    FOwner->UpdateItem(this);
}

bool TListItem::Selected() const { return FOwner->Selected() == this; }

void TListItem::SetSelected(bool value)
{
    // Clearing acts only when this item is the selected one; otherwise it would take the selection
    // from another item.
    if (value)
        FOwner->SetSelected(this);
    else if (Selected())
        FOwner->SetSelected(nullptr);
}

// TListItems

TListItem* TListItems::Add()
{
    // Items are held by pointer, so the address returned here stays good while the vector grows.
    // It ends with Clear or with the list itself.
    FItems.push_back(std::unique_ptr<TListItem>(new TListItem(FOwner)));
    TListItem* item = FItems.back().get();
    FOwner->InsertItem(item, Count() - 1);
    return item;
}

void TListItems::Clear()
{
    // Deleting the rows makes the control send notifications, and the flag keeps these from
    // reaching the owner's handlers. The items are freed only after the rows that show them are
    // gone.
    FOwner->FClearing = true;
    if (FOwner->HandleAllocated())
        SendMessageA(FOwner->Handle(), LVM_DELETEALLITEMS, 0, 0);
    FOwner->FClearing = false;
    FItems.clear();
}

// TListView

TListView::TListView(TComponent* AOwner) : TWinControl(AOwner)
{
    InitCommonControlsOnce();
    SetBounds(0, 0, 250, 150);
    InitVisible(true);
}

TListView::~TListView()
{
    // No notification of the going window may reach the items.
    FClearing = true;
    // The window is destroyed here, while Items and the flag still exist; the base destructor runs
    // only after the members of this class are gone.
    DestroyWnd();
}

void TListView::CreateParams(TCreateParams& params)
{
    TWinControl::CreateParams(params);
    params.SystemClassName = WC_LISTVIEWA;
    // LVS_SHAREIMAGELISTS leaves the image list to its TImageList; without it the control would
    // destroy the list along with its own window. LVS_SINGLESEL is what lets Selected stop at one
    // row.
    params.Style |= WS_TABSTOP | LVS_SINGLESEL | LVS_SHAREIMAGELISTS;
    switch (ViewStyle) {
    case vsIcon:
        params.Style |= LVS_ICON;
        break;
    case vsSmallIcon:
        params.Style |= LVS_SMALLICON;
        break;
    case vsList:
        params.Style |= LVS_LIST;
        break;
    case vsReport:
        params.Style |= LVS_REPORT;
        break;
    }
    if (AutoArrange)
        params.Style |= LVS_AUTOARRANGE;
    if (!ReadOnly)
        params.Style |= LVS_EDITLABELS;
    params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TListView::CreateWndDone()
{
    if (FLargeImages)
        SendMessageA(FHandle, LVM_SETIMAGELIST, LVSIL_NORMAL, reinterpret_cast<LPARAM>(FLargeImages->Handle()));
    // Rows for items added before the window existed go in by index, so that row i shows Items[i].
    for (int i = 0; i < Items.Count(); ++i)
        InsertItem(Items[i], i);
}

void TListView::SetLargeImages(TImageList* images)
{
    FLargeImages = images;
    if (HandleAllocated())
        SendMessageA(FHandle, LVM_SETIMAGELIST, LVSIL_NORMAL, reinterpret_cast<LPARAM>(images ? images->Handle() : nullptr));
}

void TListView::InsertItem(TListItem* item, int index)
{
    // Without a window there is nothing to insert yet; CreateWndDone adds the row later from the
    // stored item.
    if (!HandleAllocated())
        return;
    LVITEMA lv{};
    lv.mask = LVIF_TEXT | LVIF_IMAGE;
    lv.iItem = index;
    lv.pszText = const_cast<char*>(item->FCaption.c_str());
    lv.iImage = item->FImageIndex;
    SendMessageA(FHandle, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&lv));
}

void TListView::UpdateItem(TListItem* item)
{
    if (!HandleAllocated())
        return;
    // Caption and image are sent together, whichever of them changed.
    LVITEMA lv{};
    lv.mask = LVIF_TEXT | LVIF_IMAGE;
    lv.iItem = item->Index();
    lv.pszText = const_cast<char*>(item->FCaption.c_str());
    lv.iImage = item->FImageIndex;
    SendMessageA(FHandle, LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&lv));
}

TListItem* TListView::Selected() const
{
    // With no window there is no selection, because it is kept only by the native control and not
    // in the items.
    if (!FHandle)
        return nullptr;
    // Starting from -1 makes the search include row 0. The result is -1 when no row is selected,
    // and the bounds check below turns that into nullptr.
    auto index = static_cast<int>(SendMessageA(FHandle, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    return index >= 0 && index < Items.Count() ? Items[index] : nullptr;
}

void TListView::SetSelected(TListItem* item)
{
    if (!HandleAllocated())
        return;
    LVITEMA lv{};
    lv.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    lv.state = 0;
    // Row index -1 addresses the whole list, so selection and focus are cleared everywhere before
    // the one item gets them. Passing nullptr stops after this step.
    SendMessageA(FHandle, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&lv));
    if (item) {
        lv.state = LVIS_SELECTED | LVIS_FOCUSED;
        SendMessageA(FHandle, LVM_SETITEMSTATE, item->Index(), reinterpret_cast<LPARAM>(&lv));
    }
}

LRESULT TListView::ChildNotify(NMHDR* header)
{
    // While the rows are being deleted or the window destroyed, their indexes are no guide to
    // Items, so notifications are dropped.
    if (FClearing)
        return 0;
    switch (header->code) {
    case LVN_ITEMCHANGED: {
        auto* change = reinterpret_cast<NMLISTVIEW*>(header);
        // Only a flip of the selected bit is of interest, and the exclusive or finds it. Going
        // from focused (1) to focused and selected (3) differs by 2 and is reported; going from
        // selected (2) to 3 differs only in the focus bit and is skipped.
        if (!(change->uChanged & LVIF_STATE) || !((change->uOldState ^ change->uNewState) & LVIS_SELECTED))
            return 0;
        // The control reports a change to the whole list with row -1, which has no item to pass
        // on.
        if (change->iItem < 0 || change->iItem >= Items.Count())
            return 0;
        // Moving from one row to another calls the handler for the old row with false and for the
        // new row with true.
        if (OnSelectItem)
            OnSelectItem(this, Items[change->iItem], (change->uNewState & LVIS_SELECTED) != 0);
        return 0;
    }
    case LVN_BEGINLABELEDITA:
        // For this notification TRUE forbids the edit.
        return ReadOnly ? TRUE : FALSE;
    case LVN_ENDLABELEDITA: {
        auto* info = reinterpret_cast<NMLVDISPINFOA*>(header);
        // The text pointer is null when the user cancelled the edit, and the old caption then
        // stays.
        if (ReadOnly || !info->item.pszText || info->item.iItem < 0 || info->item.iItem >= Items.Count())
            return FALSE;
        // The caption is stored directly because returning TRUE makes the control keep the new
        // text itself, so no UpdateItem is needed.
        Items[info->item.iItem]->FCaption = info->item.pszText;
        return TRUE;
    }
    default:
        return 0;
    }
}
