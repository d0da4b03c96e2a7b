// The list view contract: rows, cells and headers by index and key, refusals that change nothing,
// handles that fail once their row is gone, picture keys checked against the image lists, the
// dispatch identifiers hosts call, Tag storage, colours and the text dump.

#include <gtest/gtest.h>

#include <functional>

#include "platform/automation/AutomationError.h"
#include "platform/listview/ColumnHeaders.h"
#include "platform/listview/ImageList.h"
#include "platform/listview/ListItems.h"
#include "platform/listview/ListSubItems.h"
#include "platform/listview/ListView.h"
#include "platform/listview/ListViewErrors.h"
#include "platform/listview/ListViewEvents.h"

using namespace zt;

namespace {

// The number of the automation error that f raises, or 0 when it raises none.
int32_t errorOf(const std::function<void()>& f) {
    // Any other exception type passes through and fails the test, so it can't be taken for an
    // expected refusal.
    try {
        f();
    } catch (const AutomationError& e) {
        return e.number();
    }
    // Zero lets a table mix calls that must succeed with calls that must fail and compare both in
    // the same way.
    return 0;
}

// A minimal valid PNG header of the given size (the layer reads only the header).
std::vector<uint8_t> pngOfSize(uint32_t w, uint32_t h) {
    std::vector<uint8_t> b = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A,
                              0,    0,   0,   13,  'I',  'H',  'D',  'R'};
    // Width comes first, then height, each as four bytes with the highest first: 16 becomes 0, 0,
    // 0, 16.
    for (uint32_t v : {w, h})
        for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<uint8_t>(v >> s));
    b.insert(b.end(), {8, 6, 0, 0, 0, 0, 0, 0, 0});
    return b;
}

// Rows 1 and 2 have keys and row 3 has none, so look-ups by key and by position can be told apart.
// Some tests call SetUp again to start over.
struct ThreeRows : ::testing::Test {
    void SetUp() override {
        lv = ListView::create();
        items = lv->listItems();
        // An index of nullopt appends, so the rows keep the order in which they are added.
        items->add(std::nullopt, u"~1", u"Canada");
        items->add(std::nullopt, u"~2", u"Germany");
        items->add(std::nullopt, u"", u"France");  // no key
    }
    std::shared_ptr<ListView> lv;
    // Belongs to the current lv; SetUp replaces the two together.
    std::shared_ptr<ListItems> items;
};

}  // namespace

TEST_F(ThreeRows, ItemsByIndexAndKey) {
    struct Case {
        const char* name;
        Variant index;
        const char16_t* text;  // expected row text, or null when an error is expected
        int32_t error;
    };
    // The type of the variant decides how it is read. Numbers are positions from 1 to the row
    // count, text is a key even when it looks like a number, and null or an object is neither and
    // gets an error of its own.
    const Case cases[] = {
        {"first by position", Variant(int32_t{1}), u"Canada", 0},
        {"last by position", Variant(int32_t{3}), u"France", 0},
        {"position as double rounds", Variant(2.0), u"Germany", 0},
        {"position as text key is a key", Variant(u"2"), nullptr, lverr::kKeyNotFound},
        {"position 0", Variant(int32_t{0}), nullptr, lverr::kIndexOutOfBounds},
        {"position past the end", Variant(int32_t{4}), nullptr, lverr::kIndexOutOfBounds},
        {"negative position", Variant(int32_t{-1}), nullptr, lverr::kIndexOutOfBounds},
        {"key", Variant(u"~2"), u"Germany", 0},
        {"keys are case-sensitive", Variant(u"~A"), nullptr, lverr::kKeyNotFound},
        {"absent key", Variant(u"~9"), nullptr, lverr::kKeyNotFound},
        {"empty key names no row", Variant(u""), nullptr, lverr::kKeyNotFound},
        {"null", Variant::null(), nullptr, lverr::kBadIndex},
        {"object", Variant::nothing(), nullptr, lverr::kBadIndex},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A null text marks a case that must fail; only then is the error number compared.
        if (c.text) {
            EXPECT_EQ(items->item(c.index)->text(), c.text);
        } else {
            EXPECT_EQ(errorOf([&] { items->item(c.index); }), c.error);
        }
    }
    EXPECT_EQ(items->count(), 3);
    EXPECT_EQ(items->find(u"~1")->text(), u"Canada");
    // An absent key gives null here, where item raises kKeyNotFound for it.
    EXPECT_EQ(items->find(u"~3"), nullptr);
}

TEST_F(ThreeRows, RefusedKeysAndIndexesChangeNothing) {
    // The dump covers the whole list, so one comparison shows a partial change in any row.
    Text before = lv->dump();
    EXPECT_EQ(errorOf([&] { items->add(std::nullopt, u"~1", u"Japan"); }), lverr::kKeyNotUnique);
    // With three rows, index 5 would leave position 4 unfilled.
    EXPECT_EQ(errorOf([&] { items->add(5, u"~5", u"Japan"); }), lverr::kIndexOutOfBounds);
    EXPECT_EQ(errorOf([&] { items->item(2)->setKey(u"~1"); }), lverr::kKeyNotUnique);
    EXPECT_EQ(errorOf([&] { items->add(std::nullopt, u"~7", u"Japan", u"_1"); }),
              lverr::kBadPropertyValue);  // no image list: the picture refuses the whole add
    EXPECT_EQ(lv->dump(), before);
    // The dump can't show a key left behind in the look-up. This checks that the add refused over
    // its picture did not keep "~7" reserved.
    EXPECT_EQ(items->find(u"~7"), nullptr);

    // A key can move between rows once its old row gives it up; "" is shared by any number.
    items->item(1)->setKey(u"");
    // Accepted only because row 1 gave the key up in the line before; the same call was refused
    // earlier in this test.
    items->item(2)->setKey(u"~1");
    // Row 1 already has the empty key, so this shows that "" is exempt from the uniqueness check.
    items->item(3)->setKey(u"");
    EXPECT_EQ(items->item(Variant(u"~1"))->text(), u"Germany");
    auto japan = items->add(1, u"~J", u"Japan");
    EXPECT_EQ(japan->index(), 1);
    // After an insertion at the front, look-up by key has to give the row's present position.
    EXPECT_EQ(items->item(Variant(u"~J"))->index(), 1);
}

TEST_F(ThreeRows, RemovalKeepsKeysAndPositionsInStep) {
    // Taken while Germany is row 2. The handle follows the row, so after the removal of row 1 it
    // reports index 1.
    auto germany = items->item(Variant(u"~2"));
    items->remove(Variant(u"~1"));
    EXPECT_EQ(germany->index(), 1);
    EXPECT_EQ(items->count(), 2);
    EXPECT_EQ(errorOf([&] { items->item(Variant(u"~1")); }), lverr::kKeyNotFound);
    // The freed key and slot are used again without confusing the old handle.
    auto again = items->add(std::nullopt, u"~1", u"Canada again");
    // Two rows were left, so the new one is third: reusing the freed key does not bring back the
    // old position.
    EXPECT_EQ(again->index(), 3);
    EXPECT_EQ(items->item(Variant(u"~1"))->text(), u"Canada again");
    EXPECT_EQ(errorOf([&] { items->remove(Variant(int32_t{4})); }), lverr::kIndexOutOfBounds);
}

// Handles obtained before a removal must raise kHandleGone on use, by whichever of the three ways
// the row went.
TEST_F(ThreeRows, HandlesFailOnceTheirRowIsGone) {
    struct Case {
        const char* name;
        std::function<void(ListItems&)> removeIt;  // removes row 1 ("Canada") somehow
    };
    const Case ways[] = {
        {"Remove by key", [](ListItems& it) { it.remove(Variant(u"~1")); }},
        {"Remove by position", [](ListItems& it) { it.remove(Variant(int32_t{1})); }},
        {"Clear", [](ListItems& it) { it.clear(); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        // Each way needs all three rows back, and Clear leaves none.
        SetUp();
        auto row = items->item(1);
        auto cell = row->listSubItems()->add(u"1234");
        // A collection handle taken before the removal: it has to fail along with its row, not
        // report zero cells.
        auto cells = row->listSubItems();
        // Row 2 outlives both kinds of Remove but not Clear, hence the check of valid() further
        // down.
        auto other = items->item(2);
        way.removeIt(*items);

        EXPECT_FALSE(row->valid());
        EXPECT_FALSE(cell->valid());
        // Covers getters, setters, the cell collection, a call by name and passing the dead row to
        // the list view. The lambdas refer to the locals of this pass and run within it.
        const std::pair<const char*, std::function<void()>> uses[] = {
            {"Text", [&] { row->text(); }},
            {"Text set", [&] { row->setText(u"x"); }},
            {"Key", [&] { row->key(); }},
            {"Tag", [&] { row->tag(); }},
            {"Selected set", [&] { row->setSelected(true); }},
            {"Index", [&] { row->index(); }},
            {"ListSubItems", [&] { row->listSubItems(); }},
            {"cells Count", [&] { cells->count(); }},
            {"cells Add", [&] { cells->add(u"x"); }},
            {"cell Text", [&] { cell->text(); }},
            {"cell Tag set", [&] { cell->setTag(Variant(u"x")); }},
            {"late-bound Text", [&] { row->invoke(u"Text", InvokeKind::Get); }},
            {"SelectedItem set", [&] { lv->setSelectedItem(row); }},
        };
        for (const auto& [use, f] : uses) {
            SCOPED_TRACE(use);
            EXPECT_EQ(errorOf(f), lverr::kHandleGone);
        }
        if (other->valid()) {
            // Germany has moved from position 2 to 1, so a handle that only remembered its
            // position would fail or read another row.
            EXPECT_EQ(other->text(), u"Germany");
        }
    }
    // A new row in the reused slot is not reachable through an old handle.
    SetUp();
    auto old = items->item(1);
    items->remove(Variant(int32_t{1}));
    auto fresh = items->add(u"Japan");
    EXPECT_FALSE(old->valid());
    // Comparing with a dead handle gives false and raises nothing.
    EXPECT_FALSE(old->sameRow(*fresh));
}

// Handles are kept across the inserts and removals to show that their index follows the header.
TEST(ListViewHeaders, AddLookUpRemoveAndRefuse) {
    auto lv = ListView::create();
    auto headers = lv->columnHeaders();
    HeaderInit init;
    init.key = u"fData";
    init.text = u"Country";
    init.width = 2000;
    init.alignment = kAlignRight;
    auto country = headers->add(init);
    auto people = headers->add(u"People", u"fPeople");
    auto blank = headers->add(HeaderInit{});  // every part optional
    EXPECT_EQ(headers->count(), 3);
    EXPECT_EQ(people->index(), 2);
    EXPECT_EQ(blank->width(), kDefaultHeaderWidth);
    EXPECT_EQ(blank->icon(), u"");
    EXPECT_EQ(headers->item(Variant(u"fPeople"))->text(), u"People");
    EXPECT_EQ(headers->item(Variant(int32_t{1}))->alignment(), kAlignRight);

    // Taken after the three accepted adds, as the state that the refused calls below must leave as
    // it is.
    Text before = lv->dump();
    struct Case {
        const char* name;
        std::function<void()> f;
        int32_t error;
    };
    const Case refusals[] = {
        {"duplicate key on add", [&] { headers->add(u"Again", u"fData"); }, lverr::kKeyNotUnique},
        {"duplicate key on set", [&] { people->setKey(u"fData"); }, lverr::kKeyNotUnique},
        {"index past Count + 1",
         [&] {
             // With three headers the highest index an add could use is 4.
             HeaderInit s;
             s.index = 5;
             headers->add(s);
         },
         lverr::kIndexOutOfBounds},
        {"alignment 3",
         [&] {
             HeaderInit s;
             s.alignment = 3;
             headers->add(s);
         },
         lverr::kBadPropertyValue},
        {"negative width", [&] { country->setWidth(-1); }, lverr::kBadPropertyValue},
        {"alignment -1", [&] { country->setAlignment(-1); }, lverr::kBadPropertyValue},
        {"absent key", [&] { headers->item(Variant(u"fdata")); }, lverr::kKeyNotFound},
        {"index 0", [&] { headers->item(Variant(int32_t{0})); }, lverr::kIndexOutOfBounds},
        {"remove index 4", [&] { headers->remove(Variant(int32_t{4})); }, lverr::kIndexOutOfBounds},
    };
    // The refusals run one after another on the same headers, so a change made by one of them
    // would remain visible in the dump at the end.
    for (const auto& c : refusals) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(errorOf(c.f), c.error);
    }
    EXPECT_EQ(lv->dump(), before);

    HeaderInit first;
    // Inserting at 1 moves country from 1 to 2 and people from 2 to 3.
    first.index = 1;
    first.text = u"Icon";
    headers->add(first);
    EXPECT_EQ(country->index(), 2);
    headers->remove(Variant(u"fData"));
    EXPECT_FALSE(country->valid());
    EXPECT_EQ(errorOf([&] { country->text(); }), lverr::kHandleGone);
    // People has gone from 3 back to 2, since the removed header stood before it.
    EXPECT_EQ(people->index(), 2);
    headers->clear();
    // Clear invalidates header handles just as a single removal does.
    EXPECT_EQ(errorOf([&] { people->setText(u"x"); }), lverr::kHandleGone);
    EXPECT_EQ(headers->count(), 0);
}

TEST(ListViewPictures, KeysAreCheckedAgainstTheirImageList) {
    // The two image lists share no key, so a key looked up in the wrong list is certain to be
    // missing.
    auto small = ImageList::create();
    small->add(Picture::fromData(pngOfSize(16, 16)), u"_1");
    small->add(Picture::fromData(pngOfSize(32, 24)), u"_2");
    auto arrows = ImageList::create();
    arrows->add(Picture::fromData(pngOfSize(16, 16)), u"ASK");

    // Rows and cells take their pictures from the small-icon list, headers from the header list.
    enum Target { RowIcon, CellIcon, HeaderIcon };
    struct Case {
        const char* name;
        bool withSmall, withHeaderIcons;
        Target target;
        const char16_t* key;
        int32_t error;
    };
    // A non-empty key must be held by the list that serves the target. The empty key means no
    // picture and passes even when no list is attached.
    const Case cases[] = {
        {"row picture held", true, false, RowIcon, u"_1", 0},
        {"row picture not held", true, false, RowIcon, u"_3", lverr::kBadPropertyValue},
        {"row picture keys are case-sensitive", true, false, RowIcon, u"_1 ",
         lverr::kBadPropertyValue},
        {"row picture without image list", false, true, RowIcon, u"_1", lverr::kBadPropertyValue},
        {"row: empty key without image list", false, false, RowIcon, u"", 0},
        {"cell picture held", true, false, CellIcon, u"_2", 0},
        {"cell picture not held", true, false, CellIcon, u"ASK", lverr::kBadPropertyValue},
        {"cell picture without image list", false, false, CellIcon, u"_2",
         lverr::kBadPropertyValue},
        {"cell: empty key", false, false, CellIcon, u"", 0},
        {"header picture held", false, true, HeaderIcon, u"ASK", 0},
        {"header picture from the wrong list", true, true, HeaderIcon, u"_1",
         lverr::kBadPropertyValue},
        {"header picture without image list", true, false, HeaderIcon, u"ASK",
         lverr::kBadPropertyValue},
        {"header: empty key never fails", false, false, HeaderIcon, u"", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto lv = ListView::create();
        if (c.withSmall) lv->setSmallIcons(small);
        if (c.withHeaderIcons) lv->setColumnHeaderIcons(arrows);
        // Row, cell and header are all created without a picture, so a refused set has to leave an
        // empty icon behind.
        auto row = lv->listItems()->add(u"row");
        auto cell = row->listSubItems()->add(u"cell");
        auto header = lv->columnHeaders()->add(u"header");
        // Bound to one target by the switch and called after it. Both capture by reference, so
        // they are valid only within this pass of the loop.
        std::function<void()> set;
        std::function<Text()> get;
        switch (c.target) {
            case RowIcon:
                set = [&] { row->setSmallIcon(c.key); };
                get = [&] { return row->smallIcon(); };
                break;
            case CellIcon:
                set = [&] { cell->setReportIcon(c.key); };
                get = [&] { return cell->reportIcon(); };
                break;
            case HeaderIcon:
                set = [&] { header->setIcon(c.key); };
                get = [&] { return header->icon(); };
                break;
        }
        EXPECT_EQ(errorOf(set), c.error);
        // On success the key reads back as given; on refusal the icon is still empty, not the
        // rejected key.
        EXPECT_EQ(get(), c.error ? Text() : Text(c.key));
    }
}

// Keys and handles find their headers through indexes; these must follow every insertion,
// removal and key change, wherever in the list it happens.
TEST(ListViewHeaders, KeysAndHandlesFollowInsertionsRemovalsAndKeyChanges) {
    auto lv = ListView::create();
    auto headers = lv->columnHeaders();
    std::vector<std::shared_ptr<ColumnHeader>> h;
    // Header h[i] gets key "k" plus i and starts at position i + 1.
    for (int i = 0; i < 6; ++i) h.push_back(headers->add(u"c", u"k" + decimalText(i)));
    HeaderInit front;
    front.index = 1;
    front.key = u"front";
    auto first = headers->add(front);  // every other header moves one place on
    headers->remove(Variant(u"k2"));   // and the ones after it move back
    h[4]->setKey(u"renamed");
    h[5]->setKey(u"");

    // The order is now front, k0, k1, k3, renamed, and last the header without a key. So h[3] went
    // from 4 to 5 by the insertion and back to 4 by the removal.
    EXPECT_EQ(first->index(), 1);
    EXPECT_EQ(h[0]->index(), 2);
    EXPECT_EQ(h[3]->index(), 4);
    EXPECT_EQ(h[5]->index(), 6);
    EXPECT_EQ(headers->item(Variant(u"renamed"))->index(), 5);
    // Keys that were renamed, emptied or removed with their header must no longer find anything,
    // or a look-up would return the wrong header.
    EXPECT_EQ(headers->find(u"k4"), nullptr);
    EXPECT_EQ(headers->find(u"k5"), nullptr);
    EXPECT_EQ(headers->find(u"k2"), nullptr);
    EXPECT_FALSE(h[2]->valid());
    h[0]->setKey(u"k4");  // a key given up is free again
    EXPECT_EQ(headers->item(Variant(u"k4"))->index(), 2);
    // The uniqueness check has to know keys given by setKey as well as those given on add.
    EXPECT_EQ(errorOf([&] { h[1]->setKey(u"renamed"); }), lverr::kKeyNotUnique);
    headers->clear();
    EXPECT_EQ(headers->find(u"renamed"), nullptr);
    // Succeeds only if clear emptied the key look-up too; a leftover "renamed" would be refused as
    // a duplicate.
    EXPECT_EQ(headers->add(u"again", u"renamed")->index(), 1);
}

TEST(ListViewPictures, DetachingHeaderIconsTakesPicturesOffEveryHeader) {
    auto lv = ListView::create();
    auto arrows = ImageList::create();
    arrows->add(Picture::fromData(pngOfSize(16, 16)), u"ASK");
    arrows->add(Picture::fromData(pngOfSize(16, 16)), u"DESK");
    lv->setColumnHeaderIcons(arrows);
    auto a = lv->columnHeaders()->add(u"A");
    auto b = lv->columnHeaders()->add(u"B");
    a->setIcon(u"ASK");
    // A held key is dropped with the list; otherwise the header would name a picture it can't
    // find, and writing its own icon back would be refused.
    lv->setColumnHeaderIcons(nullptr);
    EXPECT_EQ(a->icon(), u"");
    // Reading a header's icon and writing it back never fails, with or without image list.
    b->setIcon(b->icon());
    lv->setColumnHeaderIcons(arrows);
    b->setIcon(u"DESK");
    // Here the value written back is a real key, which passes because the attached list holds it.
    b->setIcon(b->icon());
    EXPECT_EQ(b->icon(), u"DESK");
}

TEST(ImageLists, PicturesByKeyAndIndexWithTheirSizes) {
    auto il = ImageList::create();
    // An empty image list already has a size, 16 by 16.
    EXPECT_EQ(il->imageWidth(), 16);
    EXPECT_EQ(il->imageHeight(), 16);
    il->add(Picture::fromData(pngOfSize(16, 16)), u"_1");
    // Larger than the list's own size, and kept so: the picture reports 48 by 32.
    auto big = il->add(Picture::fromData(pngOfSize(48, 32)), u"_2");
    il->add(Picture::fromData(pngOfSize(8, 8)));  // no key
    EXPECT_EQ(il->count(), 3);
    EXPECT_EQ(il->picture(u"_2").width, 48);
    EXPECT_EQ(il->picture(2).height, 32);
    EXPECT_EQ(il->indexOfKey(u"_2"), 2);
    EXPECT_EQ(big->index(), 2);

    EXPECT_EQ(errorOf([&] { il->add(Picture::fromData(pngOfSize(16, 16)), u"_1"); }),
              lverr::kKeyNotUnique);
    EXPECT_EQ(errorOf([&] { il->picture(4); }), lverr::kIndexOutOfBounds);
    EXPECT_EQ(errorOf([&] { il->picture(u"_9"); }), lverr::kKeyNotFound);
    // The size is fixed while the list holds pictures. The same call succeeds below, after clear.
    EXPECT_EQ(errorOf([&] { il->setImageWidth(32); }), lverr::kBadPropertyValue);
    EXPECT_EQ(errorOf([&] {
                  Picture::fromData({'G', 'I', 'F', '8', '9', 'a'});
              }),
              lverr::kInvalidPicture);
    EXPECT_EQ(errorOf([&] { Picture::fromFile("/nonexistent/picture.png"); }),
              lverr::kInvalidPicture);
    // The duplicate key, the foreign format and the absent file have left the three pictures as
    // they were.
    EXPECT_EQ(il->count(), 3);

    il->remove(Variant(u"_1"));
    // Removing the first picture moves this one from 2 to 1, and its handle follows.
    EXPECT_EQ(big->index(), 1);
    il->clear();
    EXPECT_EQ(errorOf([&] { big->key(); }), lverr::kHandleGone);
    il->setImageWidth(32);
    EXPECT_EQ(il->imageWidth(), 32);
}

// The ListImages collection is one object, and holding it holds its image list.
TEST(ImageLists, TheirPicturesCollectionIsOneObjectThatKeepsItsListAlive) {
    auto il = ImageList::create();
    il->add(Picture::fromData(pngOfSize(16, 16)), u"_1");
    auto pictures = il->listImages();
    EXPECT_EQ(pictures, il->listImages());
    // Watches the list without owning it, to show when the last owner lets go.
    std::weak_ptr<ImageList> owner = il;
    // From here the collection alone keeps the list alive, and the next lines reach the list
    // through it.
    il.reset();
    EXPECT_EQ(pictures->imageList().count(), 1);
    Args none;
    EXPECT_EQ(pictures->invoke(u"Count", InvokeKind::Get, none), Variant(int32_t{1}));
    pictures.reset();
    // Releasing the collection frees the list, so the two do not own each other in a cycle.
    EXPECT_TRUE(owner.expired());
}

TEST(ListViewDispatch, SortKeyIsAnIntegerAndReadsBackAsWritten) {
    auto lv = ListView::create();
    // A 32-bit integer is accepted as input, but the property reads back as 16-bit. 32767 is the
    // largest value that fits both.
    lv->invoke(u"SortKey", InvokeKind::Let, Args{Variant(int32_t{32767})});
    EXPECT_EQ(lv->invoke(u"SortKey", InvokeKind::Get), Variant(int16_t{32767}));
    // Beyond 16 bits the getter could not give the value back: refused, nothing changed.
    try {
        lv->invoke(u"SortKey", InvokeKind::Let, Args{Variant(int32_t{580000})});
        // Reached only when the call did not raise, which would otherwise let the test pass
        // unnoticed.
        ADD_FAILURE() << "a SortKey beyond 16 bits was taken";
    } catch (const AutomationError& e) {
        EXPECT_EQ(e.number(), 6);
    }
    EXPECT_EQ(lv->invoke(u"SortKey", InvokeKind::Get), Variant(int16_t{32767}));
}

TEST(ListViewDispatch, MembersAnswerUnderTheirIdentifiers) {
    auto lv = ListView::create();
    struct Case {
        const char16_t* name;
        int32_t dispid;
    };
    // Hosts that bind early call by number and not by name, so changing a number breaks them even
    // if the name stays.
    const Case members[] = {
        {u"ColumnHeaders", 2},
        {u"HideSelection", 5},
        {u"ListItems", 7},
        {u"MultiSelect", 12},
        {u"SelectedItem", 13},
        {u"SmallIcons", 14},
        {u"Sorted", 15},
        {u"SortKey", 16},
        {u"SortOrder", 17},
        {u"View", 18},
        {u"Refresh", 20},
        {u"Checkboxes", 24},
        {u"ColumnHeaderIcons", 32},
        {u"Name", static_cast<int32_t>(0x80010000u)},
    };
    for (const auto& m : members) {
        SCOPED_TRACE(toUtf8(m.name));
        EXPECT_EQ(lv->dispatchTable().dispidOf(m.name), m.dispid);
    }
    // A late-bound session as a host runs it: add a header and a row, read them back.
    auto call = [](Object& o, int32_t id, InvokeKind k, Args a = {}) { return o.invoke(id, k, a); };
    // Identifiers count per object: 2 is ColumnHeaders on the list view but Add on the collections
    // it returns.
    auto headers = call(*lv, 2, InvokeKind::Get).object();
    // Add takes index, key and text by position. An empty Variant stands for an omitted index and
    // appends.
    call(*headers, 2, InvokeKind::Method, {Variant(), Variant(u"fData"), Variant(u"Country")});
    auto items = call(*lv, 7, InvokeKind::Get).object();
    auto row = call(*items, 2, InvokeKind::Method, {Variant(), Variant(u"~1"), Variant(u"Canada")})
                   .objectAs<ListItem>();
    // Stops the test when no row came back, because the lines below dereference it.
    ASSERT_TRUE(row);
    EXPECT_EQ(call(*items, 1, InvokeKind::Get).int32(), 1);
    // The default member of the collection, called with a key: what a host runs for items("~1").
    EXPECT_EQ(call(*items, kDispidValue, InvokeKind::Method, {Variant(u"~1")})
                  .objectAs<ListItem>()
                  ->text(),
              u"Canada");
    call(*lv, 13, InvokeKind::Set, {Variant(row)});
    // Compares the rows the handles refer to, not their addresses, so the getter is free to return
    // another handle object.
    EXPECT_TRUE(call(*lv, 13, InvokeKind::Get).objectAs<ListItem>()->sameRow(*row));
    call(*lv, 18, InvokeKind::Let, {Variant(int32_t{3})});
    EXPECT_EQ(lv->view(), kViewReport);
    // Report, 3, is the highest view; 4 is refused.
    EXPECT_EQ(errorOf([&] { call(*lv, 18, InvokeKind::Let, {Variant(int32_t{4})}); }),
              lverr::kBadPropertyValue);
    call(*lv, 20, InvokeKind::Method);
    EXPECT_EQ(lv->refreshCount(), 1);
    lv->setName(u"lvData");
    EXPECT_EQ(call(*lv, lvdispid::kName, InvokeKind::Get).text(), u"lvData");
    EXPECT_TRUE(call(*lv, 14, InvokeKind::Get).isNothing());  // no small-icon image list
    EXPECT_EQ(lv->typeName(), u"ListView");
    EXPECT_EQ(lv->progId(), u"MSComctlLib.ListView");
}

TEST(ListViewTags, ATagSharedWithTheTextSurvivesATextChange) {
    auto lv = ListView::create();
    // Text and Tag get equal values on purpose. If the two share storage, changing the text must
    // still leave the Tag alone.
    auto row = lv->listItems()->add(u"2");
    row->setTag(Variant(u"2"));
    row->setText(u"");  // an iconic first column empties the text, the Tag keeps the value
    EXPECT_EQ(row->tag(), Variant(u"2"));
    // The Tag can change its type from text to integer, and an empty Variant clears it again.
    row->setTag(Variant(int32_t{7}));
    EXPECT_EQ(row->tag(), Variant(int32_t{7}));
    row->setTag(Variant());
    EXPECT_TRUE(row->tag().isEmpty());

    auto cell = row->listSubItems()->add(u"NET");
    cell->setText(u"Canada");
    // The same check for cells, with the Tag set after the text instead of before a first change.
    cell->setTag(Variant(u"Canada"));
    cell->setText(u"Japan");
    EXPECT_EQ(cell->tag(), Variant(u"Canada"));
    EXPECT_EQ(cell->text(), u"Japan");
    auto obj = ImageList::create();
    cell->setTag(Variant(obj));
    // An object Tag comes back as the very same object, not as a copy.
    EXPECT_EQ(cell->tag().objectAs<ImageList>(), obj);
}

TEST(ListViewColours, OleColoursResolveAndBadOnesAreRefused) {
    EXPECT_EQ(resolveOleColor(kColorGrayText), (Rgb{128, 128, 128}));
    // OLE colours keep red in the lowest byte, so 0x000000FF is pure red and 0x00FF0000 pure blue.
    // A set top bit marks a system colour by index, as in the grey text colour.
    EXPECT_EQ(resolveOleColor(0x000000FFu), (Rgb{255, 0, 0}));
    EXPECT_EQ(resolveOleColor(0x00FF0000u), (Rgb{0, 0, 255}));

    auto lv = ListView::create();
    auto row = lv->listItems()->add(u"row");
    EXPECT_EQ(row->foreColor(), kColorWindowText);
    // 0x80000011 as most hosts pass it: a negative Long.
    Args grey{Variant(static_cast<int32_t>(0x80000011u))};
    row->invoke(u"ForeColor", InvokeKind::Let, grey);
    EXPECT_EQ(row->foreColor(), kColorGrayText);
    // 2147483665 is 0x80000011 as an unsigned number (2147483648 + 17), so it must give the same
    // colour as the negative Long above.
    Args asDouble{Variant(2147483665.0)};
    row->invoke(u"ForeColor", InvokeKind::Let, asDouble);
    EXPECT_EQ(row->foreColor(), kColorGrayText);
    // A system index out of range, a high byte that marks neither kind of colour, and a negative
    // Double. The last must not slip through the rule that accepts negative Longs.
    for (double bad : {static_cast<double>(0x80000099u), static_cast<double>(0x01000000u), -1.0}) {
        Args a{Variant(bad)};
        EXPECT_EQ(errorOf([&] { row->invoke(u"ForeColor", InvokeKind::Let, a); }),
                  lverr::kBadPropertyValue);
    }
    // The colour set before the refused values is still in place.
    EXPECT_EQ(row->foreColor(), kColorGrayText);
}

// Compares the dump character for character, so a change of its format has to be made here as
// well. Other tests rely on it to detect unwanted changes.
TEST(ListViewDumpText, ShowsHeadersRowsCellsFlagsKeysAndPictures) {
    auto lv = ListView::create();
    lv->setName(u"lvData");
    auto small = ImageList::create();
    small->add(Picture::fromData(pngOfSize(16, 16)), u"_1");
    lv->setSmallIcons(small);
    lv->columnHeaders()->add(u"Country", u"fIcon+fData")->setTag(Variant(u"icon"));
    // The quote in the text, like the line break in the tip below, shows the escaping that keeps
    // each row on one line of the dump.
    auto row = lv->listItems()->add(std::nullopt, u"~1", u"Can\"ada", u"_1");
    row->setTag(Variant(int32_t{1}));
    row->setBold(true);
    row->setToolTipText(u"Line\nbreak");
    lv->setSelectedItem(row);
    auto cell = row->listSubItems()->add(u"1234");
    cell->setTag(Variant(u"1234"));
    cell->setReportIcon(u"_1");
    cell->setForeColor(kColorGrayText);
    // The header was added without a width and shows the default of 1440. A cell without flags
    // prints "-", and colours appear as stored, not resolved to RGB.
    EXPECT_EQ(
        toUtf8(lv->dump()),
        "listview name=\"lvData\" view=0 sorted=0 sortkey=0 sortorder=0 multiselect=0 "
        "checkboxes=0 hideselection=1 smallicons=1 headericons=none\n"
        "header 1 key=\"fIcon+fData\" text=\"Country\" width=1440 align=0 icon=\"\" tag=\"icon\"\n"
        "row 1 key=\"~1\" text=\"Can\\\"ada\" tag=1 icon=\"_1\" flags=selected,current,bold "
        "color=0x80000008 tip=\"Line\\nbreak\"\n"
        "cell 1.1 text=\"1234\" tag=\"1234\" icon=\"_1\" flags=- color=0x80000011\n");
}

TEST(ListViewDispatch, LateBoundAddFormsAndTheirRefusals) {
    auto lv = ListView::create();
    auto small = ImageList::create();
    small->add(Picture::fromData(pngOfSize(16, 16)), u"_1");
    lv->setSmallIcons(small);
    auto row = lv->listItems()->add(u"row");
    auto cells = row->listSubItems();
    // Calls by name with positional arguments, as a script host would. Trailing arguments may be
    // left out.
    auto call = [](Object& o, const char16_t* name, Args a) {
        return o.invoke(name, InvokeKind::Method, a);
    };
    struct Case {
        const char* name;
        std::function<Variant()> f;
        int32_t error;
    };
    // All cases act on the same list, and the counts after the loop add up the accepted ones.
    const Case cases[] = {
        {"row with text only",
         [&] {
             return call(*lv->listItems(), u"Add", {Variant(), Variant(), Variant(u"a")});
         },
         0},
        {"row with small icon",
         [&] {
             // The order is index, key, text, large icon, small icon, so the empty fourth argument
             // is needed to reach the small icon.
             return call(*lv->listItems(), u"Add",
                         {Variant(), Variant(u"~2"), Variant(u"b"), Variant(), Variant(u"_1")});
         },
         0},
        {"row with a large icon",
         [&] {
             // Refused even though the small-icon list holds "_1": a large icon is not accepted
             // from that list.
             return call(*lv->listItems(), u"Add",
                         {Variant(), Variant(), Variant(u"c"), Variant(u"_1")});
         },
         lverr::kBadPropertyValue},
        {"cell with report icon",
         [&] {
             return call(*cells, u"Add", {Variant(), Variant(), Variant(u"x"), Variant(u"_1")});
         },
         0},
        {"cell with an unknown picture adds nothing",
         [&] {
             // The picture is checked along with the add, so no cell without its picture is left
             // behind.
             return call(*cells, u"Add", {Variant(), Variant(), Variant(u"y"), Variant(u"_9")});
         },
         lverr::kBadPropertyValue},
        {"cell at a position before the end",
         [&] {
             // One cell exists by now, so position 1 would mean inserting before it; this is
             // refused.
             return call(*cells, u"Add", {Variant(int32_t{1}), Variant(), Variant(u"z")});
         },
         lverr::kInvalidCall},
        {"cell with a key",
         [&] {
             return call(*cells, u"Add", {Variant(), Variant(u"k"), Variant(u"z")});
         },
         lverr::kInvalidCall},
        {"header with every part",
         [&] {
             // The fourth and fifth arguments are width and alignment; alignment 2 reads back as
             // kAlignCenter below.
             return call(*lv->columnHeaders(), u"Add",
                         {Variant(), Variant(u"fData"), Variant(u"Data"), Variant(1500.0),
                          Variant(int32_t{2})});
         },
         0},
        {"header with a picture and no header image list",
         [&] {
             return call(
                 *lv->columnHeaders(), u"Add",
                 {Variant(), Variant(), Variant(u"Pic"), Variant(), Variant(), Variant(u"ASK")});
         },
         lverr::kBadPropertyValue},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(errorOf([&] { c.f(); }), c.error);
    }
    // The first row plus the two accepted adds; the one with a large icon has left nothing.
    EXPECT_EQ(lv->listItems()->count(), 3);
    EXPECT_EQ(lv->listItems()->item(Variant(u"~2"))->smallIcon(), u"_1");
    // Of the cell cases only the one with the report icon was accepted.
    EXPECT_EQ(cells->count(), 1);
    EXPECT_EQ(cells->item(1)->reportIcon(), u"_1");
    EXPECT_EQ(lv->columnHeaders()->count(), 1);
    EXPECT_EQ(lv->columnHeaders()->item(1)->alignment(), kAlignCenter);
    EXPECT_EQ(lv->columnHeaders()->item(1)->width(), 1500.0);

    const auto& decls = listViewEventDecls();
    // Stops here on a wrong count, as the lines below index into the list. The declaration order
    // is part of what is checked: ColumnClick first, MouseDown fourth.
    ASSERT_EQ(decls.size(), 7u);
    EXPECT_EQ(decls[0].name, u"ColumnClick");
    EXPECT_EQ(decls[0].dispid, lvevent::kColumnClick);
    EXPECT_EQ(decls[3].params.size(), 4u);  // MouseDown(Button, Shift, x, y)
}
