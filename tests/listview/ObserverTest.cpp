// Change notification: an observer that mirrors the rows from the notifications alone must end
// up with the list's rows after every kind of change, and must never be told of a change while
// the list is half-way through it. Bulk updates cost one reset.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/listview/ColumnHeaders.h"
#include "platform/listview/ListItems.h"
#include "platform/listview/ListSubItems.h"
#include "platform/listview/ListView.h"
#include "platform/listview/ListViewInput.h"
#include "platform/listview/ListViewObserver.h"

using namespace zt;

namespace {

// Keeps a copy of the row texts, updated only from notifications, and checks every bracket
// against the list's state at that moment.
class MirrorObserver : public ListViewObserver {
  public:
    // The rows already in the list are copied here, so an observer attached to a filled list
    // starts in step. It keeps a reference to the list and does not register itself; each test
    // calls addObserver.
    explicit MirrorObserver(ListView& lv) : lv_(lv) { rebuild(); }

    void beginReset() override {
        calls.push_back("beginReset");
        // Resets must not nest: a second beginReset before the matching endReset fails the test.
        EXPECT_FALSE(inReset_);
        inReset_ = true;
    }
    void endReset() override {
        calls.push_back("endReset");
        EXPECT_TRUE(inReset_);
        inReset_ = false;
        // A reset says nothing about which rows changed, so the whole copy is read again. The list
        // must therefore be in its final state when endReset arrives.
        rebuild();
    }
    void rowsAboutToBeInserted(int32_t first, int32_t last) override {
        calls.push_back("aboutToInsert " + std::to_string(first) + "-" + std::to_string(last));
        EXPECT_EQ(static_cast<int32_t>(rows_.size()), lv_.rowCount());  // not inserted yet
    }
    void rowsInserted(int32_t first, int32_t last) override {
        calls.push_back("inserted");
        // Going upwards keeps each index right, because the rows before r are already in place.
        // With rows a, d and an insertion of 1-2, b goes in at 1 and then c at 2. The texts come
        // from the list, so it must already hold the new rows.
        for (int32_t r = first; r <= last; ++r) rows_.insert(rows_.begin() + r, lv_.rowText(r));
        EXPECT_EQ(static_cast<int32_t>(rows_.size()), lv_.rowCount());
    }
    void rowsAboutToBeRemoved(int32_t first, int32_t last) override {
        calls.push_back("aboutToRemove " + std::to_string(first) + "-" + std::to_string(last));
        EXPECT_EQ(static_cast<int32_t>(rows_.size()), lv_.rowCount());
        EXPECT_EQ(rows_[static_cast<size_t>(first)], lv_.rowText(first));  // still there
    }
    void rowsRemoved(int32_t first, int32_t last) override {
        calls.push_back("removed");
        // The range includes last while erase stops before its end, hence the + 1: a removal of
        // 0-0 erases one row.
        rows_.erase(rows_.begin() + first, rows_.begin() + last + 1);
        EXPECT_EQ(static_cast<int32_t>(rows_.size()), lv_.rowCount());
    }
    void rowAboutToBeMoved(int32_t from, int32_t to) override {
        calls.push_back("aboutToMove " + std::to_string(from) + "-" + std::to_string(to));
    }
    void rowMoved(int32_t from, int32_t to) override {
        calls.push_back("moved");
        // The text is copied before the erase destroys it. The target index counts rows after the
        // removal: moving 1 to 3 in a, b, c, d leaves a, c, d and then appends b.
        Text t = rows_[static_cast<size_t>(from)];
        rows_.erase(rows_.begin() + from);
        rows_.insert(rows_.begin() + to, t);
    }
    void rowChanged(int32_t row) override {
        calls.push_back("changed " + std::to_string(row));
        rows_[static_cast<size_t>(row)] = lv_.rowText(row);
    }
    void headersAboutToBeReset() override { calls.push_back("headersAboutToBeReset"); }
    void headersReset() override { calls.push_back("headersReset"); }
    // Counted apart from calls, so tests that compare the exact list of calls do not depend on
    // selection events.
    void selectionChanged() override { ++selectionChanges; }

    std::vector<Text> actual() const {
        std::vector<Text> out;
        for (int32_t i = 0; i < lv_.rowCount(); ++i) out.push_back(lv_.rowText(i));
        return out;
    }
    const std::vector<Text>& mirror() const { return rows_; }

    std::vector<std::string> calls;
    int selectionChanges = 0;

  private:
    void rebuild() { rows_ = actual(); }
    ListView& lv_;
    std::vector<Text> rows_;
    bool inReset_ = false;
};

}  // namespace

TEST(ListViewObserver, MirrorFollowsEveryKindOfChange) {
    auto lv = ListView::create();
    MirrorObserver mirror(*lv);
    lv->addObserver(&mirror);
    auto items = lv->listItems();

    items->add(u"m");
    items->add(u"c");
    // Positions count from 1, so this row goes in front and the order becomes x, m, c.
    items->add(1, u"~x", u"x");
    EXPECT_EQ(mirror.mirror(), mirror.actual());
    items->item(2)->setText(u"n");
    items->remove(Variant(u"~x"));
    EXPECT_EQ(mirror.mirror(), mirror.actual());
    lv->setSorted(true);                              // a reset
    items->add(u"a");                                 // into its place
    // The number picks a position where a string picks a key. The rows are a, c, n here, so a
    // becomes z and the order is c, n, z.
    items->item(Variant(int32_t{1}))->setText(u"z");  // moves to the end
    EXPECT_EQ(mirror.mirror(), mirror.actual());
    lv->setSortOrder(1);
    EXPECT_EQ(mirror.mirror(), mirror.actual());
    items->clear();
    EXPECT_EQ(mirror.mirror(), mirror.actual());
    EXPECT_EQ(mirror.calls.back(), "endReset");
    lv->removeObserver(&mirror);
    items->add(u"unseen");
    // The mirror stays empty as it was after the clear, although the list now has a row.
    EXPECT_EQ(mirror.mirror().size(), 0u);
}

TEST(ListViewObserver, NotificationsOfSimpleChanges) {
    auto lv = ListView::create();
    auto items = lv->listItems();
    items->add(u"a");
    MirrorObserver obs(*lv);
    lv->addObserver(&obs);
    items->add(u"b");
    items->item(2)->setBold(true);
    items->item(2)->setBold(true);  // no change, no notification
    items->item(1)->listSubItems()->add(u"cell");
    lv->columnHeaders()->add(u"Header");
    items->remove(Variant(int32_t{1}));
    // Items count from 1 but notifications from 0, so item(2) gives "changed 1" and a cell added
    // to item(1) gives "changed 0". A new header is reported by its own pair, without a reset of
    // the rows.
    EXPECT_EQ(obs.calls,
              (std::vector<std::string>{"aboutToInsert 1-1", "inserted", "changed 1", "changed 0",
                                        "headersAboutToBeReset", "headersReset",
                                        "aboutToRemove 0-0", "removed"}));
    lv->input().clickRow(1);
    EXPECT_GE(obs.selectionChanges, 1);
    lv->removeObserver(&obs);
}

TEST(ListViewObserver, BulkUpdateIsOneReset) {
    auto lv = ListView::create();
    MirrorObserver obs(*lv);
    lv->addObserver(&obs);
    {
        ListView::BulkUpdate bulk(*lv);
        lv->listItems()->clear();
        {
            ListView::BulkUpdate inner(*lv);  // nested: still one reset
            for (int i = 0; i < 1000; ++i) {
                auto row = lv->listItems()->add(u"row " + decimalText(i));
                row->listSubItems()->add(u"cell");
                row->setSelected(i == 7);
            }
        }
        // Sorting would cost a reset of its own; inside the outer scope it joins the one already
        // open.
        lv->setSorted(true);
    }
    // Checked after the outer scope has closed, since endReset is sent when that BulkUpdate is
    // destroyed.
    EXPECT_EQ(obs.calls, (std::vector<std::string>{"beginReset", "endReset"}));
    EXPECT_EQ(obs.mirror(), obs.actual());
    lv->removeObserver(&obs);
}

// In a single-select list a row selected from code becomes current before anyone hears of the
// new selection, and moving the current row onto the selected row is heard too.
TEST(ListViewObserver, SelectionFromCodeMovesTheCurrentRowFirst) {
    auto lv = ListView::create();
    lv->columnHeaders()->add(u"Name", u"k");
    for (int i = 1; i <= 3; ++i) lv->listItems()->add(u"row " + decimalText(i));
    struct CurrentAtChange : ListViewObserver {
        ListView* lv = nullptr;
        std::vector<int32_t> seen;
        void selectionChanged() override { seen.push_back(lv->currentRow()); }
    } observer;
    // Set before the observer is added, because selectionChanged dereferences this pointer.
    observer.lv = lv.get();
    lv->addObserver(&observer);
    lv->listItems()->item(1)->setSelected(true);
    lv->listItems()->item(3)->setSelected(true);
    // Items 1 and 3 are rows 0 and 2. Were the current row moved after the notification, the
    // second entry would still be 0. Two entries also mean that replacing the first selection is
    // told once, not once for each row.
    EXPECT_EQ(observer.seen, (std::vector<int32_t>{0, 2}));
    lv->removeObserver(&observer);
}
