// Components with owners, and collections of owned items.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "classlib/SysUtils.h"

class TObject {
public:
    virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

// A component frees the components it owns, in the reverse order of their creation.
class TComponent : public TObject {
public:
    explicit TComponent(TComponent* AOwner);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    TComponent* Owner() const { return FOwner; }
    int ComponentCount() const { return static_cast<int>(FComponents.size()); }
    TComponent* Components(int index) const { return FComponents.at(index); }
    std::string Name;

private:
    TComponent* FOwner;
    std::vector<TComponent*> FComponents;
};

// Creates a component that its owner frees.
template <class T, class... Args>
T* MakeOwned(TComponent* owner, Args&&... args)
{
    return new T(owner, std::forward<Args>(args)...);
}

class TCollection;

// An item belongs to one collection, which owns it; its constructor appends it.
class TCollectionItem : public TObject {
public:
    explicit TCollectionItem(TCollection* collection);
    ~TCollectionItem() override;

    TCollection* Collection() const { return FCollection; }
    int Index() const;
    // Moves the item within its collection.
    void SetIndex(int value);
    virtual std::string GetDisplayName() const;

private:
    friend class TCollection;
    TCollection* FCollection;
    // Set while a DeleteItems takes the item out.
    bool FLeaving = false;
};

enum class TCollectionNotification { cnAdded, cnDeleting };

class TCollection : public TObject {
public:
    TCollection() = default;
    ~TCollection() override;
    TCollection(const TCollection&) = delete;
    TCollection& operator=(const TCollection&) = delete;

    int Count() const { return static_cast<int>(FItems.size()); }
    // Raises EListError for an index outside 0 .. Count - 1.
    TCollectionItem* GetCollectionItem(int index) const;
    void Delete(int index);
    // Deletes the given items of this collection as Delete would, one after the other in the
    // given order (each announced while it is still whole), in time linear in Count: a whole-list
    // command over many items never searches or shifts the list once per item.
    void DeleteItems(const std::vector<TCollectionItem*>& items);
    // Deletes every item for which `leaves` is true, from the last to the first, as DeleteItems.
    void DeleteIf(const std::function<bool(const TCollectionItem*)>& leaves);
    void Clear();
    virtual TObject* GetOwner() const { return nullptr; }

protected:
    // Called after an item joined the list, and by Delete and Clear before an item leaves it
    // (while the item is still whole). A derived collection that overrides it calls Clear in
    // its own destructor.
    virtual void Notify(TCollectionItem* item, TCollectionNotification action) {}
    void CheckIndex(int index) const;

private:
    friend class TCollectionItem;
    void InsertItem(TCollectionItem* item);
    void RemoveItem(TCollectionItem* item);
    // Takes the first `count` of the marked items out of the list in one pass and frees them.
    void FreeLeaving(const std::vector<TCollectionItem*>& leaving, size_t count);
    std::vector<TCollectionItem*> FItems;
};
