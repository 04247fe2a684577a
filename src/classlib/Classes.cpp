#include "classlib/Classes.h"

#include <algorithm>

TComponent::TComponent(TComponent* AOwner) : FOwner(AOwner)
{
    if (FOwner)
        FOwner->FComponents.push_back(this);
}

TComponent::~TComponent()
{
    // The child leaves the list and loses its owner before it is deleted, so its own destructor
    // does not search a list that is being emptied.
    while (!FComponents.empty()) {
        TComponent* last = FComponents.back();
        FComponents.pop_back();
        last->FOwner = nullptr;
        delete last;
    }
    if (FOwner) {
        auto& siblings = FOwner->FComponents;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
}

TCollectionItem::TCollectionItem(TCollection* collection) : FCollection(collection)
{
    if (FCollection)
        FCollection->InsertItem(this);
}

TCollectionItem::~TCollectionItem()
{
    if (FCollection)
        FCollection->RemoveItem(this);
}

int TCollectionItem::Index() const
{
    if (!FCollection)
        return -1;
    const auto& items = FCollection->FItems;
    auto it = std::find(items.begin(), items.end(), this);
    return it == items.end() ? -1 : static_cast<int>(it - items.begin());
}

void TCollectionItem::SetIndex(int value)
{
    int current = Index();
    if (current < 0 || value == current)
        return;
    auto& items = FCollection->FItems;
    // The target is checked before the list is touched, so a bad index leaves the order intact.
    // The value is the final position: with A B C D, moving A to 2 first leaves B C D and then
    // gives B C A D.
    FCollection->CheckIndex(value);
    items.erase(items.begin() + current);
    items.insert(items.begin() + value, this);
}

std::string TCollectionItem::GetDisplayName() const { return "TCollectionItem"; }

TCollection::~TCollection() { Clear(); }

void TCollection::CheckIndex(int index) const
{
    if (index < 0 || index >= Count())
        throw EListError("List index out of bounds (" + IntToStr(index) + ")");
}

TCollectionItem* TCollection::GetCollectionItem(int index) const
{
    CheckIndex(index);
    return FItems[index];
}

void TCollection::Delete(int index)
{
    CheckIndex(index);
    TCollectionItem* item = FItems[index];
    // The notice must come before the delete, whose destructor chain calls RemoveItem. An item
    // deleted directly leaves the list without this notice.
    Notify(item, TCollectionNotification::cnDeleting);
    delete item;
}

void TCollection::DeleteItems(const std::vector<TCollectionItem*>& items)
{
    std::vector<TCollectionItem*> leaving;
    leaving.reserve(items.size());
    for (TCollectionItem* item : items) {
        if (item && item->FCollection == this && !item->FLeaving) {
            item->FLeaving = true;
            leaving.push_back(item);
        }
    }
    size_t announced = 0;
    try {
        for (; announced < leaving.size(); ++announced)
            Notify(leaving[announced], TCollectionNotification::cnDeleting);
    } catch (...) {
        // As with Delete: the items announced before the failing one are gone, the rest stay.
        FreeLeaving(leaving, announced);
        throw;
    }
    FreeLeaving(leaving, announced);
}

void TCollection::DeleteIf(const std::function<bool(const TCollectionItem*)>& leaves)
{
    std::vector<TCollectionItem*> items;
    for (size_t i = FItems.size(); i-- > 0;)
        if (leaves(FItems[i]))
            items.push_back(FItems[i]);
    DeleteItems(items);
}

void TCollection::FreeLeaving(const std::vector<TCollectionItem*>& leaving, size_t count)
{
    for (size_t i = count; i < leaving.size(); ++i)
        leaving[i]->FLeaving = false;
    std::erase_if(FItems, [](const TCollectionItem* item) { return item->FLeaving; });
    for (size_t i = 0; i < count; ++i) {
        leaving[i]->FCollection = nullptr;
        delete leaving[i];
    }
}

void TCollection::Clear()
{
    while (!FItems.empty()) {
        TCollectionItem* item = FItems.back();
        Notify(item, TCollectionNotification::cnDeleting);
        delete item;
    }
}

void TCollection::InsertItem(TCollectionItem* item)
{
    FItems.push_back(item);
    // This runs inside the item's base constructor, so a handler for cnAdded can't yet use what a
    // derived item adds.
    Notify(item, TCollectionNotification::cnAdded);
}

void TCollection::RemoveItem(TCollectionItem* item)
{
    // The search starts at the back because Clear deletes the last item first. The
    // std::next(it).base() step turns the reverse iterator into a forward one to the same element.
    auto it = std::find(FItems.rbegin(), FItems.rend(), item);
    if (it != FItems.rend())
        FItems.erase(std::next(it).base());
    item->FCollection = nullptr;
}
