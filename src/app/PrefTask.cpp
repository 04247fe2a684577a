#include "app/PrefTask.h"

#include <unordered_map>

#include "app/ResStrings.h"
#include "queue/GridCollection.h"
#include "queue/TextFormats.h"

namespace {
// Every reference that holds a task now, by task.
std::unordered_multimap<TGridCollectionItem*, TTaskRef*>& HeldRefs()
{
    // A multimap, because several references may hold the same task at once.
    static std::unordered_multimap<TGridCollectionItem*, TTaskRef*> refs;
    return refs;
}
} // namespace

// Put in front of a list's OnChange, once per list: passes every change on, and clears the
// references to a task that leaves.
struct TTaskLeaveHook {
    std::function<void(TGridCollectionItem*, TCollectionNotification)> Previous;

    void operator()(TGridCollectionItem* task, TCollectionNotification action) const
    {
        // The earlier handler runs first, so during its call the references still give the leaving
        // task.
        if (Previous)
            Previous(task, action);
        if (action != TCollectionNotification::cnDeleting)
            return;
        auto [first, last] = HeldRefs().equal_range(task);
        for (auto it = first; it != last; ++it) {
            // A cleared reference also reports Left, which tells it apart from one that was never
            // set. The entries are erased after the loop, since erasing them inside it would
            // invalidate the iterator.
            it->second->FTask = nullptr;
            it->second->FLeft = true;
        }
        HeldRefs().erase(first, last);
    }
};

void TTaskRef::Set(TGridCollectionItem* task)
{
    auto& refs = HeldRefs();
    if (FTask) {
        auto [first, last] = refs.equal_range(FTask);
        for (auto it = first; it != last; ++it) {
            // Other references can share this key, so only the entry that points to this object
            // goes. The destructor relies on this step: an entry left behind would let the hook
            // write into a destroyed reference.
            if (it->second == this) {
                refs.erase(it);
                break;
            }
        }
    }
    FTask = nullptr;
    FLeft = false;
    // With no task, or one outside a TGridCollection, the reference stays null and Left is false,
    // because nothing could report its leaving.
    auto* list = task ? dynamic_cast<TGridCollection*>(task->Collection()) : nullptr;
    if (!list)
        return;
    // The stored target's type shows whether the hook is in place already. If not, the old handler
    // is moved into Previous before the hook replaces it, so it goes on receiving every change.
    if (!list->OnChange.target<TTaskLeaveHook>())
        list->OnChange = TTaskLeaveHook{std::move(list->OnChange)};
    FTask = task;
    refs.emplace(task, this);
}

TDlgTaskProperties::TDlgTaskProperties(TComponent* AOwner) : TForm(AOwner, "TDlgTaskProperties")
{
    SetCaption("Task properties");
    Position = poScreenCenter;
    SetBounds(0, 0, 512, 261);

    // The panel is aligned first, so that the grid fills what is left of it.
    Panel1 = MakeOwned<TPanel>(this);
    Panel1->SetParent(this);
    Panel1->SetBounds(409, 0, 95, 227);
    Panel1->SetAlign(alRight);
    OKBtn = MakeOwned<TButton>(this);
    OKBtn->SetParent(Panel1);
    OKBtn->SetBounds(12, 12, 75, 25);
    OKBtn->SetCaption("OK");
    OKBtn->SetDefault(true);
    OKBtn->ModalResult = mrOk;

    StringGrid1 = MakeOwned<TStringGrid>(this);
    StringGrid1->SetParent(this);
    StringGrid1->SetBounds(0, 0, 409, 227);
    StringGrid1->SetAlign(alClient);
    StringGrid1->SetColCount(2);
    // Row 0 is the fixed one and UpdateProperties fills rows 1 to 10, so the last row stays blank.
    StringGrid1->SetRowCount(12);
    StringGrid1->SetFixedCols(0);
    StringGrid1->SetFixedRows(1);
    StringGrid1->SetDefaultRowHeight(18);
    StringGrid1->SetColWidths(0, 120);
    StringGrid1->SetColWidths(1, 284);
    StringGrid1->SetOptions(GridOptions({goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect,
                                         goColSizing, goEditing}));
    StringGrid1->SetTabOrder(0);

    Timer1 = MakeOwned<TTimer>(this);
    Timer1->SetInterval(1000);
    Timer1->SetOnTimer([this](TObject* Sender) { Timer1Timer(Sender); });
    Timer1->SetEnabled(true);

    // Fills the grid at activation; with the timer alone it would stay empty for the first second.
    OnActivate = [this](TObject* Sender) { FormActivate(Sender); };
}

void TDlgTaskProperties::Timer1Timer(TObject* Sender) { UpdateProperties(); }

void TDlgTaskProperties::FormActivate(TObject* Sender) { UpdateProperties(); }

void TDlgTaskProperties::UpdateProperties()
{
    static const unsigned Labels[] = {IDS_PROP_SOURCE,     IDS_PROP_DESTINATION,  IDS_PROP_SIZE,
                                      IDS_PROP_DOWNLOADED, IDS_PROP_REMAINING,    IDS_PROP_SPEED,
                                      IDS_PROP_START_TIME, IDS_PROP_ELAPSED_TIME, IDS_PROP_REMAINING_TIME,
                                      IDS_PROP_ERRORS};
    for (int row = 1; row <= 10; ++row)
        StringGrid1->Cells[0][row] = LoadResString(Labels[row - 1]);
    TGridCollectionItem* task = Task.Get();
    if (!task)
        return;
    auto value = [this](int row, const std::string& text) { StringGrid1->Cells[1][row] = text; };
    // Speed is read before TimeCur takes its sample, TimeLeft after it.
    value(1, task->Source);
    value(2, task->Destination);
    value(3, SizeText(task->Size));
    value(4, SizeText(task->Loaded));
    value(5, SizeText(task->Size - task->Loaded));
    value(6, SpeedText(task->Speed()));
    value(7, TimeText(task->StartTime));
    value(8, TimeText(task->TimeCur()));
    value(9, TimeText(task->TimeLeft()));
    value(10, IntToStr(task->CountAllError));
}
