/*
 * Checks ownership and ordering in collections and components, then the time and integer
 * conversions. Named items carry a one-letter name, and Names() joins these in index order, so a
 * whole list compares as one string. Watched records what is announced before a deletion and can
 * refuse it, while Freed records the destructor calls. Comparing both logs with the remaining
 * names shows which items went, in what order, and where a deletion stopped.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classlib/Classes.h"
#include "classlib/SysUtils.h"

namespace {
struct Named : TCollectionItem {
    Named(TCollection* c, std::string n) : TCollectionItem(c), name(std::move(n)) {}
    std::string name;
};

std::string Names(const TCollection& c)
{
    std::string s;
    // The cast is unchecked, so the helper may be given just collections whose items are all
    // Named.
    for (int i = 0; i < c.Count(); ++i)
        s += static_cast<Named*>(c.GetCollectionItem(i))->name;
    return s;
}
} // namespace

TEST(Collection, SettingIndexMovesTheItem)
{
    TCollection c;
    for (const char* n : {"A", "B", "C", "D"})
        new Named(&c, n);
    // The index counts after the item is taken out: A leaves BCD and goes in at 3, which is the
    // end.
    c.GetCollectionItem(0)->SetIndex(3);
    EXPECT_EQ(Names(c), "BCDA");
    EXPECT_EQ(c.GetCollectionItem(3)->Index(), 3);
    c.Delete(1);
    EXPECT_EQ(Names(c), "BDA");
    EXPECT_THROW(c.Delete(3), EListError);
    EXPECT_THROW(c.GetCollectionItem(-1), EListError);
    c.Clear();
    EXPECT_EQ(c.Count(), 0);
}

namespace {
// Records every announced deletion; throws at the item named `failAt`.
struct Watched : TCollection {
    std::string announced;
    std::string failAt;
    std::vector<std::string>* freed = nullptr;

protected:
    void Notify(TCollectionItem* item, TCollectionNotification action) override
    {
        if (action != TCollectionNotification::cnDeleting)
            return;
        // The name is read through the item, so the announcement has to come while the object is
        // still alive.
        const std::string& name = static_cast<Named*>(item)->name;
        if (name == failAt)
            throw Exception("refused");
        announced += name;
    }
};

struct Freed : Named {
    Freed(TCollection* c, std::string n, std::vector<std::string>& log) : Named(c, std::move(n)), log(log) {}
    ~Freed() override { log.push_back(name); }
    std::vector<std::string>& log;
};
} // namespace

TEST(Collection, DeleteItemsAndDeleteIfActAsDeleteOneAfterTheOther)
{
    // Declared before c and therefore destroyed after it, since each Freed item keeps a reference
    // to this vector and writes to it in its destructor.
    std::vector<std::string> freed;
    Watched c;
    std::vector<TCollectionItem*> item;
    for (const char* n : {"A", "B", "C", "D", "E", "F"})
        item.push_back(new Freed(&c, n, freed));

    // In the order given; an item twice, or one of another list, counts once or not at all.
    TCollection other;
    TCollectionItem* stranger = new Named(&other, "X");
    c.DeleteItems({item[4], item[1], item[4], stranger, nullptr});
    EXPECT_EQ(c.announced, "EB");
    EXPECT_EQ(Names(c), "ACDF");
    EXPECT_EQ(freed, (std::vector<std::string>{"E", "B"}));
    EXPECT_EQ(Names(other), "X");

    // From the last to the first.
    c.announced.clear();
    c.DeleteIf([](const TCollectionItem* i) { return static_cast<const Named*>(i)->name != "C"; });
    EXPECT_EQ(c.announced, "FDA");
    EXPECT_EQ(Names(c), "C");

    // A refused announcement ends the deletion there: the items before it are gone, the rest stay.
    for (const char* n : {"G", "H", "I"})
        new Freed(&c, n, freed);
    c.announced.clear();
    // gcc 12 sees an overlap in std::string's copy here that cannot happen (a false positive of -Wrestrict).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
    c.failAt = "H";
#pragma GCC diagnostic pop
    EXPECT_THROW(c.DeleteIf([](const TCollectionItem*) { return true; }), Exception);
    EXPECT_EQ(c.announced, "I");
    EXPECT_EQ(Names(c), "CGH");
    c.failAt.clear();
    c.DeleteItems({c.GetCollectionItem(2)});
    EXPECT_EQ(Names(c), "CG");
}

TEST(Component, OwnerFreesOwnedInReverseOrder)
{
    std::string order;
    struct Tracked : TComponent {
        Tracked(TComponent* o, std::string* log, char id) : TComponent(o), log(log), id(id) {}
        ~Tracked() override { *log += id; }
        std::string* log;
        char id;
    };
    {
        TComponent owner(nullptr);
        new Tracked(&owner, &order, '1');
        auto* second = new Tracked(&owner, &order, '2');
        new Tracked(&owner, &order, '3');
        // An owned component deleted by hand has to leave its owner's list, or the owner would
        // free it again. It logs 2 first, then the owner frees 3 and 1.
        delete second;
    }
    EXPECT_EQ(order, "231");
}

TEST(DateTime, DecodeRoundsToTheMillisecondAndCountsWholeSeconds)
{
    unsigned h, m, s, ms;
    DecodeTime(EncodeTime(10, 20, 30, 400), h, m, s, ms);
    EXPECT_EQ(h * 10000 + m * 100 + s, 102030u);
    EXPECT_EQ(ms, 400u);
    EXPECT_EQ(WholeSeconds(1.9 / SecsPerDay), 1);
    // 25/24 of a day is 25 hours, or 90000 seconds: full days count too.
    EXPECT_EQ(WholeSeconds(25.0 / 24), 90000);
    // The end is a smaller time of day than the start, so the span is taken across midnight: one
    // second before it and one after.
    EXPECT_NEAR(ElapsedSince(EncodeTime(23, 59, 59, 0), EncodeTime(0, 0, 1, 0)) * SecsPerDay, 2.0, 1e-6);
}

TEST(Conversions, IntegersDecimalAndHexadecimal)
{
    struct Case { const char* text; bool ok; int value; };
    for (const Case& c : {Case{"0x10", true, 16}, Case{"-5", true, -5}, Case{"ten", false, 0},
                          Case{"", false, 0}, Case{"0X1f", true, 31}, Case{"12a", false, 0}}) {
        int v = 0;
        EXPECT_EQ(TryStrToInt(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}
