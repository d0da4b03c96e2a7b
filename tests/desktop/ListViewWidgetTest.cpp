// Real input on the list view widget runs the same code as simulated input: for each gesture, a
// list driven through the widget (QTest mouse and key events) and a twin list driven through
// ListViewInput end with the same events, in the same order, and the same selection; and the
// widget shows the selection the list view holds.

#include <gtest/gtest.h>
#include <QAccessible>
#include <QHeaderView>
#include <QProxyStyle>
#include <QScrollBar>
#include <QTest>
#include <QToolTip>
#include <QWheelEvent>
#include <functional>
#include <set>

#include "DesktopTestSupport.h"
#include "platform/automation/AutomationError.h"
#include "platform/automation/ErrorCodes.h"
#include "platform/desktop/ErrorBoundary.h"
#include "platform/desktop/ListViewModel.h"
#include "platform/desktop/ListViewWidget.h"
#include "platform/listview/ListViewEvents.h"
#include "platform/listview/ListViewInput.h"

namespace zt {
namespace {

using testing::EventLog;
using testing::qtApp;
using testing::sampleList;
using testing::selectionOf;

// One list shown in a widget, and its twin without one.
struct Twins {
    explicit Twins(bool multiSelect, int rows = 6)
        : real(sampleList(rows)), simulated(sampleList(rows)) {
        qtApp();
        real->setMultiSelect(multiSelect);
        simulated->setMultiSelect(multiSelect);
        widget = std::make_unique<ListViewWidget>(real);
        widget->resize(300, 200);
        widget->show();
        QCoreApplication::processEvents();
        realLog = std::make_unique<EventLog>(*real);
        simulatedLog = std::make_unique<EventLog>(*simulated);
    }
    // The centre of a row in viewport coordinates, and the same point in twips.
    QPoint rowPoint(int row1) const { return widget->rowRect(row1 - 1).center(); }
    QPoint emptyPoint() const { return QPoint(100, viewport()->height() - 3); }
    MousePoint twips(QPoint p) const { return {p.x() * 15.0, p.y() * 15.0}; }
    QWidget* viewport() const { return widget->viewport(); }

    std::shared_ptr<ListView> real, simulated;
    std::unique_ptr<ListViewWidget> widget;
    std::unique_ptr<EventLog> realLog, simulatedLog;
};

struct Gesture {
    const char* name;
    bool multiSelect;
    std::function<void(Twins&)> real;
    std::function<void(Twins&)> simulated;
};

TEST(ListViewWidget, RealInputRunsTheSimulatedInput) {
    const Gesture gestures[] = {
        {"click", false,
         [](Twins& t) { QTest::mouseClick(t.viewport(), Qt::LeftButton, {}, t.rowPoint(3)); },
         [](Twins& t) { t.simulated->input().clickRow(3, 0, t.twips(t.rowPoint(3))); }},
        {"control click adds in multi-select", true,
         [](Twins& t) {
             QTest::mouseClick(t.viewport(), Qt::LeftButton, {}, t.rowPoint(2));
             QTest::mouseClick(t.viewport(), Qt::LeftButton, Qt::ControlModifier, t.rowPoint(5));
         },
         [](Twins& t) {
             t.simulated->input().clickRow(2, 0, t.twips(t.rowPoint(2)));
             t.simulated->input().clickRow(5, kCtrlMask, t.twips(t.rowPoint(5)));
         }},
        {"shift click extends from the anchor", true,
         [](Twins& t) {
             QTest::mouseClick(t.viewport(), Qt::LeftButton, {}, t.rowPoint(2));
             QTest::mouseClick(t.viewport(), Qt::LeftButton, Qt::ShiftModifier, t.rowPoint(4));
         },
         [](Twins& t) {
             t.simulated->input().clickRow(2, 0, t.twips(t.rowPoint(2)));
             t.simulated->input().clickRow(4, kShiftMask, t.twips(t.rowPoint(4)));
         }},
        {"double click", false,
         [](Twins& t) {
             // A real double click: press and release, then the second press as a double click.
             QTest::mouseClick(t.viewport(), Qt::LeftButton, {}, t.rowPoint(4));
             QTest::mouseDClick(t.viewport(), Qt::LeftButton, {}, t.rowPoint(4));
         },
         [](Twins& t) { t.simulated->input().doubleClickRow(4, 0, t.twips(t.rowPoint(4))); }},
        {"click on empty space", false,
         [](Twins& t) {
             QTest::mouseClick(t.viewport(), Qt::LeftButton, {}, t.rowPoint(1));
             QTest::mouseClick(t.viewport(), Qt::RightButton, {}, t.emptyPoint());
         },
         [](Twins& t) {
             t.simulated->input().clickRow(1, 0, t.twips(t.rowPoint(1)));
             t.simulated->input().clickEmptySpace(kRightButton, 0, t.twips(t.emptyPoint()));
         }},
        {"keys move with shift state", true,
         [](Twins& t) {
             QTest::keyClick(t.widget.get(), Qt::Key_Down);
             QTest::keyClick(t.widget.get(), Qt::Key_Down, Qt::ShiftModifier);
             QTest::keyClick(t.widget.get(), Qt::Key_End, Qt::ControlModifier);
             QTest::keyClick(t.widget.get(), Qt::Key_A, Qt::ControlModifier);
             QTest::keyClick(t.widget.get(), Qt::Key_Return);
         },
         [](Twins& t) {
             // A modifier key is a key of its own (16 Shift, 17 Control) before the key it holds.
             t.simulated->input().pressKey(vk::kDown);
             t.simulated->input().pressKey(16, kShiftMask);
             t.simulated->input().pressKey(vk::kDown, kShiftMask);
             t.simulated->input().pressKey(17, kCtrlMask);
             t.simulated->input().pressKey(vk::kEnd, kCtrlMask);
             t.simulated->input().pressKey(17, kCtrlMask);
             t.simulated->input().pressKey(vk::kA, kCtrlMask);
             t.simulated->input().pressKey(vk::kEnter);
         }},
        {"header click", false,
         [](Twins& t) {
             QHeaderView* h = t.widget->header();
             QPoint p(h->sectionViewportPosition(1) + h->sectionSize(1) / 2, h->height() / 2);
             QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, p);
         },
         [](Twins& t) { t.simulated->input().clickHeader(2); }},
        {"right click selects the row under the pointer", false,
         [](Twins& t) {
             QTest::mouseClick(t.viewport(), Qt::LeftButton, {}, t.rowPoint(1));
             QTest::mouseClick(t.viewport(), Qt::RightButton, {}, t.rowPoint(4));
         },
         [](Twins& t) {
             t.simulated->input().clickRow(1, 0, t.twips(t.rowPoint(1)));
             t.simulated->input().rightClickRow(4, 0, t.twips(t.rowPoint(4)));
         }},
        {"typing searches the rows by their text", false,
         [](Twins& t) { QTest::keyClicks(t.widget.get(), "row 5"); },
         [](Twins& t) {
             ListViewInput& in = t.simulated->input();
             in.typeToSearch('R', 0, u"r");
             in.typeToSearch('O', 0, u"ro");
             in.typeToSearch('W', 0, u"row");
             in.typeToSearch(vk::kSpace, 0, u"row ");
             in.typeToSearch('5', 0, u"row 5");
         }},
    };
    for (const Gesture& g : gestures) {
        SCOPED_TRACE(g.name);
        Twins t(g.multiSelect);
        g.real(t);
        g.simulated(t);
        EXPECT_FALSE(t.realLog->lines.empty());
        EXPECT_EQ(t.realLog->lines, t.simulatedLog->lines);
        EXPECT_EQ(selectionOf(*t.real), selectionOf(*t.simulated));
    }
}

TEST(ListViewWidget, CheckBoxClickTogglesWithoutSelecting) {
    Twins t(false);
    t.real->setCheckboxes(true);
    t.simulated->setCheckboxes(true);
    QCoreApplication::processEvents();
    // The check box sits at the start of the row; find it by trying the first pixels.
    QRect row = t.widget->rowRect(1);
    bool toggled = false;
    for (int x = row.left(); x < row.left() + 30 && !toggled; ++x) {
        QTest::mouseClick(t.viewport(), Qt::LeftButton, {}, QPoint(x, row.center().y()));
        toggled = t.real->rowFlags(1).checked;
        if (!toggled) t.real->listItems()->item(2)->setSelected(false);
    }
    ASSERT_TRUE(toggled);
    EXPECT_EQ(t.realLog->lines.back(), "ItemCheck row2");
    EXPECT_FALSE(t.real->rowFlags(1).selected);
}

// The rows drawn in the highlight colour: the first pixel column of each row's first cell.
std::vector<int> highlightedRows(ListViewWidget& widget) {
    const QImage image = widget.viewport()->grab().toImage();
    const QColor highlight = widget.palette().color(
        widget.isActiveWindow() ? QPalette::Active : QPalette::Inactive, QPalette::Highlight);
    std::vector<int> rows;
    for (int r = 0; r < widget.model()->rowCount(); ++r) {
        const QRect rect = widget.rowRect(r);
        if (rect.isValid() && image.pixelColor(rect.left() + 1, rect.center().y()) == highlight)
            rows.push_back(r);
    }
    return rows;
}

TEST(ListViewWidget, ShowsTheSelectionTheListViewHolds) {
    auto list = sampleList(5);
    list->setMultiSelect(true);
    list->setHideSelection(false);
    qtApp();
    ListViewWidget widget(list);
    widget.resize(300, 200);
    widget.show();
    list->listItems()->item(2)->setSelected(true);
    list->listItems()->item(4)->setSelected(true);
    EXPECT_EQ(highlightedRows(widget), (std::vector<int>{1, 3}));
    list->setSelectedItem(list->listItems()->item(5));
    EXPECT_EQ(widget.currentIndex().row(), 4);
    // Sorting reorders the rows; the selection goes with them.
    list->setSortOrder(1);
    list->setSorted(true);
    EXPECT_EQ(list->rowText(0), u"row 5");
    std::vector<int> expected;
    for (int r = 0; r < list->rowCount(); ++r)
        if (list->rowFlags(r).selected) expected.push_back(r);
    EXPECT_EQ(highlightedRows(widget), expected);
    // Qt's own selection gestures do not select: only the list view does.
    widget.selectionModel()->select(widget.model()->index(2, 0), QItemSelectionModel::Select);
    list->listItems()->clear();
    EXPECT_TRUE(highlightedRows(widget).empty());
    EXPECT_FALSE(widget.selectionModel()->hasSelection());
}

// From right to left the columns are mirrored: the first one stands at the right edge and is
// drawn there, with the selection the list view holds.
TEST(ListViewWidget, RightToLeftDrawsTheColumnsMirrored) {
    auto list = sampleList(3);
    list->setHideSelection(false);
    list->columnHeaders()->add(u"Wide", u"wide");  // wider than the view
    qtApp();
    ListViewWidget widget(list);
    widget.setLayoutDirection(Qt::RightToLeft);
    widget.resize(200, 120);
    widget.show();
    QCoreApplication::processEvents();
    list->input().clickRow(2);
    const QRect first = widget.visualRect(widget.model()->index(1, 0));
    const QRect second = widget.visualRect(widget.model()->index(1, 1));
    EXPECT_GT(first.left(), second.left());
    EXPECT_EQ(widget.indexAt(first.center()).column(), 0);
    const QImage image = widget.viewport()->grab().toImage();
    const QColor highlight = widget.palette().color(
        widget.isActiveWindow() ? QPalette::Active : QPalette::Inactive, QPalette::Highlight);
    // Pixels in (about: the style shades it) the highlight colour along the middle of a cell.
    auto highlighted = [&](const QRect& cell) {
        int n = 0;
        for (int x = cell.left(); x <= cell.right(); ++x) {
            const QColor c = image.pixelColor(x, cell.center().y());
            if (std::abs(c.red() - highlight.red()) + std::abs(c.green() - highlight.green()) +
                    std::abs(c.blue() - highlight.blue()) <
                40)
                ++n;
        }
        return n;
    };
    EXPECT_GT(highlighted(first), first.width() / 3);
    EXPECT_EQ(highlighted(second), 0);
}

// From right to left a header's caption stands where its column's texts start, at the section's
// right; from left to right at its left.
TEST(ListViewWidget, HeaderCaptionsStartWhereTheirTextsStart) {
    qtApp();
    for (Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(direction == Qt::RightToLeft ? "right to left" : "left to right");
        auto list = sampleList(3);
        list->columnHeaders()->item(Variant(int32_t(1)))->setWidth(3000);  // 200 pixels
        ListViewWidget widget(list);
        widget.setLayoutDirection(direction);
        widget.resize(420, 120);
        widget.show();
        QCoreApplication::processEvents();
        QHeaderView* header = widget.header();
        const QImage image = header->viewport()->grab().toImage();
        const int left = header->sectionViewportPosition(0);
        const int width = header->sectionSize(0);
        // The ink of the caption: pixels much darker than the header's background.
        const QColor background = image.pixelColor(left + width / 2, 1);
        int first = -1, last = -1;
        for (int x = left + 4; x < left + width - 4; ++x)
            for (int y = 2; y < image.height() - 2; ++y)
                if (qGray(image.pixel(x, y)) + 80 < qGray(background.rgb())) {
                    if (first < 0) first = x;
                    last = x;
                }
        ASSERT_GE(first, 0);
        if (direction == Qt::LeftToRight)
            EXPECT_LT(first - left, width / 4);
        else
            EXPECT_LT(left + width - last, width / 4);
    }
}

// A selection change costs in proportion to the rows shown: at 100,000 rows a widget made for the
// filled list, its first paint, a PageDown, a click and their repaints read only rows the widget
// shows.
TEST(ListViewWidget, SelectionChangesReadOnlyTheShownRows) {
    auto list = ListView::create();
    list->columnHeaders()->add(u"A", u"A");
    list->columnHeaders()->add(u"B", u"B");
    {
        ListView::BulkUpdate bulk(*list);
        auto items = list->listItems();
        items->reserve(100000);
        for (int i = 0; i < 100000; ++i) items->addRow(u"row " + decimalText(i + 1));
    }
    qtApp();
    std::set<int32_t> read;
    uint64_t calls = 0;
    list->watchRowReads([&](int32_t row) {
        read.insert(row);
        ++calls;
    });
    ListViewWidget widget(list);
    widget.resize(300, 200);
    widget.show();
    (void)widget.viewport()->grab();
    const int shown = widget.viewport()->height() / widget.rowRect(0).height() + 2;
    auto check = [&](const char* what, int firstShown) {
        SCOPED_TRACE(what);
        EXPECT_FALSE(read.empty());
        EXPECT_LE(static_cast<int>(read.size()), shown);
        EXPECT_GE(*read.begin(), firstShown - 1);
        EXPECT_LE(*read.rbegin(), firstShown + shown);
        // A handful of reads per shown cell, never one per row of the list.
        EXPECT_LT(calls, 40u * static_cast<uint64_t>(shown));
        read.clear();
        calls = 0;
    };
    check("first paint", 0);
    QTest::keyClick(&widget, Qt::Key_PageDown);
    (void)widget.viewport()->grab();
    check("PageDown", 0);
    QTest::keyClick(&widget, Qt::Key_End);
    (void)widget.viewport()->grab();
    read.clear();
    calls = 0;
    const int first = widget.indexAt(QPoint(1, 1)).row();
    ASSERT_GT(first, 99000);
    QTest::mouseClick(widget.viewport(), Qt::LeftButton, {}, widget.rowRect(first + 2).center());
    (void)widget.viewport()->grab();
    EXPECT_EQ(list->currentRow(), first + 2);
    check("click", first);
    list->watchRowReads({});
}

// Rows are placed by arithmetic, not kept: whatever the scroll, a row's rectangle, the row found
// at its centre and the header's sections agree, and the last row can be scrolled fully into view.
TEST(ListViewWidget, RowsAndHeaderStayInStepWhenScrolled) {
    auto list = sampleList(500);
    for (int c = 0; c < 4; ++c)
        list->columnHeaders()->add(u"Wide", u"wide" + fromUtf8(std::to_string(c)));
    qtApp();
    ListViewWidget widget(list);
    widget.resize(260, 160);
    widget.show();
    QCoreApplication::processEvents();
    QScrollBar* vertical = widget.verticalScrollBar();
    QScrollBar* horizontal = widget.horizontalScrollBar();
    const int height = widget.viewport()->height();
    auto wheel = [&](int notches) {
        const QPoint at(20, 20);
        QWheelEvent e(at, widget.viewport()->mapToGlobal(at), {}, {0, -120 * notches}, Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(widget.viewport(), &e);
    };
    struct Step {
        const char* name;
        std::function<void()> act;
        int row;     // a row that must be wholly shown
        bool atTop;  // ... at the top of the viewport
    };
    const Step steps[] = {
        {"End", [&] { QTest::keyClick(&widget, Qt::Key_End); }, 499, false},
        {"Home", [&] { QTest::keyClick(&widget, Qt::Key_Home); }, 0, true},
        {"wheel", [&] { wheel(1); }, QApplication::wheelScrollLines(), true},
        {"scroll bar at its end", [&] { vertical->setValue(vertical->maximum()); }, 499, false},
        {"scroll bar at its start", [&] { vertical->setValue(0); }, 0, true},
        {"columns scrolled", [&] { horizontal->setValue(horizontal->maximum() / 2); }, 0, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        QCoreApplication::processEvents();
        const QRect row = widget.rowRect(step.row);
        EXPECT_GE(row.top(), 0);
        EXPECT_LE(row.bottom(), height - 1);
        if (step.atTop) {
            EXPECT_EQ(row.top(), 0);
        }
        EXPECT_EQ(widget.indexAt(row.center()).row(), step.row);
        EXPECT_FALSE(widget.indexAt(QPoint(row.center().x(), row.top() - 1)).row() == step.row);
        QHeaderView* h = widget.header();
        EXPECT_EQ(h->offset(), horizontal->value());
        for (int c = 0; c < h->count(); ++c)
            EXPECT_EQ(widget.visualRect(widget.model()->index(step.row, c)).left(),
                      h->sectionPosition(c) - horizontal->value());
    }
    EXPECT_GT(horizontal->value(), 0);
    // The last row at the bottom: nothing below it to scroll to.
    vertical->setValue(vertical->maximum());
    EXPECT_GT(widget.rowRect(499).bottom(), height - 1 - widget.rowRect(499).height());
}

// Rows added and removed one at a time (no reset) move the end of the scroll range with them,
// and a change of the first row's height (a bold font, check boxes) changes every row's.
TEST(ListViewWidget, ScrollRangeFollowsRowsAddedAndRemoved) {
    auto list = sampleList(2);
    qtApp();
    ListViewWidget widget(list);
    widget.resize(300, 120);
    widget.show();
    QCoreApplication::processEvents();
    QScrollBar* bar = widget.verticalScrollBar();
    EXPECT_EQ(bar->maximum(), 0);
    for (int r = 3; r <= 40; ++r) list->listItems()->add(u"row " + decimalText(r));
    QCoreApplication::processEvents();
    EXPECT_GT(bar->maximum(), 0);
    QTest::keyClick(&widget, Qt::Key_End);
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_LE(widget.rowRect(39).bottom(), widget.viewport()->height() - 1);
    while (list->listItems()->count() > 2) list->listItems()->remove(Variant(int32_t{1}));
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->maximum(), 0);
    EXPECT_EQ(widget.rowRect(1).top(), widget.rowRect(0).bottom() + 1);
    EXPECT_EQ(widget.indexAt(widget.rowRect(1).center()).row(), 1);

    const int plain = widget.rowRect(0).height();
    auto images = ImageList::create();
    images->setImageWidth(plain * 2);
    images->setImageHeight(plain * 2);
    images->add(testing::solidPicture(Qt::red, plain * 2), u"_tall");
    list->setSmallIcons(images);
    list->listItems()->item(1)->setSmallIcon(u"_tall");
    QCoreApplication::processEvents();
    EXPECT_GE(widget.rowRect(1).height(), plain * 2);
    EXPECT_EQ(widget.rowRect(1).height(), widget.rowRect(0).height());
}

// The view follows the current row the user moves, not one that moves because a row was removed
// or because the host's code selected it: the user keeps reading where they were.
TEST(ListViewWidget, TheViewStaysWhereTheUserReadsWhenTheCurrentRowMovesFromCode) {
    qtApp();
    auto list = sampleList(200);
    ListViewWidget widget(list);
    widget.resize(300, 200);
    widget.show();
    QCoreApplication::processEvents();
    QTest::mouseClick(widget.viewport(), Qt::LeftButton, {}, widget.rowRect(2).center());
    ASSERT_EQ(list->currentRow(), 2);
    QScrollBar* bar = widget.verticalScrollBar();
    bar->setValue(100);
    list->listItems()->remove(Variant(int32_t(3)));  // the current row, out of view
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->value(), 100);
    list->listItems()->item(Variant(int32_t(6)))->setSelected(true);
    QCoreApplication::processEvents();
    EXPECT_EQ(list->currentRow(), 5);
    EXPECT_EQ(bar->value(), 100);
    // A key the user presses moves the current row and the view follows it.
    widget.setFocus();
    QTest::keyClick(&widget, Qt::Key_Down);
    EXPECT_EQ(list->currentRow(), 6);
    EXPECT_LE(bar->value(), 6);
}

// With small icons, every row is as high as the pictures, whether or not the first row shows
// one: a first row without a picture does not cut the others' pictures.
TEST(ListViewWidget, RowsAreAsHighAsTheSmallIconsWhateverTheFirstRowShows) {
    qtApp();
    auto list = sampleList(3);
    ListViewWidget widget(list);
    widget.resize(300, 200);
    widget.show();
    QCoreApplication::processEvents();
    const int plain = widget.rowRect(0).height();
    auto images = ImageList::create();
    images->setImageWidth(plain * 2);
    images->setImageHeight(plain * 2);
    images->add(testing::solidPicture(Qt::red, plain * 2), u"_tall");
    list->setSmallIcons(images);
    list->listItems()->item(Variant(int32_t(2)))->setSmallIcon(u"_tall");
    QCoreApplication::processEvents();
    EXPECT_GE(widget.rowRect(1).height(), plain * 2);
    EXPECT_EQ(widget.rowRect(0).height(), widget.rowRect(1).height());
    // Without the image list, rows are as high as their texts again.
    list->setSmallIcons(nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(widget.rowRect(1).height(), plain);
}

// Under a style that shows hovering, the cell under the pointer is drawn hovered; with
// FullRowSelect, its whole row.
TEST(ListViewWidget, TheCellUnderThePointerIsDrawnHovered) {
    // Records the cells the style is asked to draw hovered.
    struct HoverStyle : QProxyStyle {
        mutable std::set<std::pair<int, int>> hovered;
        void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                         const QWidget* widget) const override {
            if (element == CE_ItemViewItem && (option->state & State_MouseOver))
                if (auto* item = qstyleoption_cast<const QStyleOptionViewItem*>(option))
                    hovered.insert({item->index.row(), item->index.column()});
            QProxyStyle::drawControl(element, option, painter, widget);
        }
    };
    qtApp();
    for (bool fullRow : {false, true}) {
        SCOPED_TRACE(fullRow ? "FullRowSelect" : "cell");
        HoverStyle style;
        auto list = sampleList(3);
        list->setFullRowSelect(fullRow);
        ListViewWidget widget(list);
        widget.setStyle(&style);
        widget.resize(300, 200);
        widget.show();
        QCoreApplication::processEvents();
        const QPoint at = widget.visualRect(widget.model()->index(1, 1)).center();
        QHoverEvent move(QEvent::HoverMove, at, widget.viewport()->mapToGlobal(at), QPoint(1, 1));
        QCoreApplication::sendEvent(widget.viewport(), &move);
        style.hovered.clear();
        (void)widget.viewport()->grab();
        using Cells = std::set<std::pair<int, int>>;
        const Cells expected = fullRow ? Cells{{1, 0}, {1, 1}} : Cells{{1, 1}};
        EXPECT_EQ(style.hovered, expected);
        QHoverEvent leave(QEvent::HoverLeave, QPoint(-1, -1), QPoint(-1, -1), at);
        QCoreApplication::sendEvent(widget.viewport(), &leave);
        style.hovered.clear();
        (void)widget.viewport()->grab();
        EXPECT_TRUE(style.hovered.empty());
    }
}

// Resting the pointer on a row shows the row's tool tip.
TEST(ListViewWidget, HoverShowsTheRowsToolTip) {
    auto list = sampleList(3);
    list->listItems()->item(2)->setToolTipText(u"the second row");
    qtApp();
    ListViewWidget widget(list);
    widget.resize(300, 200);
    widget.show();
    QCoreApplication::processEvents();
    const QPoint at = widget.rowRect(1).center();
    QHelpEvent help(QEvent::ToolTip, at, widget.viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(widget.viewport(), &help);
    EXPECT_EQ(QToolTip::text(), "the second row");
    QToolTip::hideText();
}

// Screen readers see the list as a table: the header cells, then the cells row by row, with the
// list view's selection, check marks and current cell; a cell is found by its position too, and
// the table does not select on request.
TEST(ListViewWidget, ScreenReadersSeeATableOfTheRows) {
    auto list = sampleList(5);
    list->setMultiSelect(true);
    list->setCheckboxes(true);
    list->listItems()->item(3)->setChecked(true);
    qtApp();
    ListViewWidget widget(list);
    widget.resize(300, 200);
    widget.show();
    QCoreApplication::processEvents();
    list->input().clickRow(2);
    list->input().clickRow(4, kCtrlMask);

    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(&widget);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->role(), QAccessible::Table);
    QAccessibleTableInterface* t = table->tableInterface();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->rowCount(), 5);
    EXPECT_EQ(t->columnCount(), 2);
    EXPECT_EQ(table->childCount(), 12);
    EXPECT_EQ(table->child(1)->role(), QAccessible::ColumnHeader);
    EXPECT_EQ(table->child(1)->text(QAccessible::Name), "Value");

    QAccessibleInterface* cell = t->cellAt(3, 1);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->text(QAccessible::Name), "value 4");
    EXPECT_EQ(table->indexOfChild(cell), 4 * 2 + 1);
    EXPECT_EQ(table->child(4 * 2 + 1), cell);
    EXPECT_EQ(cell->tableCellInterface()->rowIndex(), 3);
    EXPECT_TRUE(cell->state().selected);
    EXPECT_FALSE(t->cellAt(0, 0)->state().selected);
    EXPECT_TRUE(t->cellAt(2, 0)->state().checked);
    EXPECT_FALSE(t->cellAt(1, 0)->state().checked);
    EXPECT_EQ(t->selectedRows(), (QList<int>{1, 3}));
    EXPECT_EQ(t->selectedCellCount(), 4);

    const QPoint centre = widget.rowRect(2).center();
    const QPoint global = widget.viewport()->mapToGlobal(centre);
    EXPECT_EQ(table->childAt(global.x(), global.y()),
              t->cellAt(2, widget.indexAt(centre).column()));
    EXPECT_EQ(t->cellAt(5, 0), nullptr);

    EXPECT_FALSE(t->selectRow(0));
    EXPECT_FALSE(list->rowFlags(0).selected);

    // Rows gone: a cell made before reads nothing and is no child any more.
    list->listItems()->clear();
    EXPECT_FALSE(cell->isValid());
    EXPECT_EQ(cell->text(QAccessible::Name), "");
    EXPECT_EQ(table->indexOfChild(cell), -1);
    EXPECT_TRUE(t->selectedRows().isEmpty());
}

// A fill, clear or sort (one reset of the model) runs under a busy cursor, which goes when it
// ends.
TEST(ListViewWidget, ResetsShowABusyCursor) {
    auto list = sampleList(5);
    qtApp();
    ListViewWidget widget(list);
    std::vector<bool> busyDuring;
    QObject::connect(widget.model(), &QAbstractItemModel::modelAboutToBeReset, [&] {
        busyDuring.push_back(QGuiApplication::overrideCursor() &&
                             QGuiApplication::overrideCursor()->shape() == Qt::BusyCursor);
    });
    list->setSortOrder(1);
    list->setSorted(true);
    list->listItems()->clear();
    EXPECT_EQ(busyDuring, (std::vector<bool>{true, true}));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// Left and Right scroll a list wider than its view, unless a sink swallowed the key.
TEST(ListViewWidget, LeftAndRightScrollAWideList) {
    auto list = sampleList(3);
    qtApp();
    for (int c = 0; c < 6; ++c)
        list->columnHeaders()->add(u"Wide", u"wide" + fromUtf8(std::to_string(c)));
    ListViewWidget widget(list);
    widget.resize(200, 120);
    widget.show();
    QCoreApplication::processEvents();
    QScrollBar* bar = widget.horizontalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), 0);
    QTest::keyClick(&widget, Qt::Key_Right);
    QTest::keyClick(&widget, Qt::Key_Right);
    const int moved = bar->value();
    EXPECT_GT(moved, 0);
    QTest::keyClick(&widget, Qt::Key_Left);
    EXPECT_LT(bar->value(), moved);
    auto swallow = list->eventSource().connect([](const Event& e) {
        if (e.dispid == lvevent::kKeyDown) e.args[0] = Variant(int16_t{0});
    });
    const int before = bar->value();
    QTest::keyClick(&widget, Qt::Key_Right);
    EXPECT_EQ(bar->value(), before);

    // From right to left the columns beyond the view are at the left: Left goes to them.
    ListViewWidget mirrored(sampleList(3));
    for (int c = 0; c < 6; ++c)
        mirrored.listView().columnHeaders()->add(u"Wide", u"wide" + fromUtf8(std::to_string(c)));
    mirrored.setLayoutDirection(Qt::RightToLeft);
    mirrored.resize(200, 120);
    mirrored.show();
    QCoreApplication::processEvents();
    QScrollBar* mirroredBar = mirrored.horizontalScrollBar();
    const int startX = mirrored.visualRect(mirrored.model()->index(0, 0)).x();
    QTest::keyClick(&mirrored, Qt::Key_Left);
    EXPECT_GT(mirroredBar->value(), 0);
    EXPECT_GT(mirrored.visualRect(mirrored.model()->index(0, 0)).x(), startX);
    QTest::keyClick(&mirrored, Qt::Key_Right);
    EXPECT_EQ(mirroredBar->value(), 0);
}

// One step of the columns (a Left or Right key, a scroll bar arrow) is a part of what the view
// shows: columns far out of view do not make it smaller.
TEST(ListViewWidget, ColumnStepDoesNotShrinkWithColumnsOutOfView) {
    qtApp();
    auto stepWith = [](int columns) {
        auto list = sampleList(3);
        for (int c = 2; c < columns; ++c)
            list->columnHeaders()->add(u"Wide", u"wide" + fromUtf8(std::to_string(c)));
        for (int c = 1; c <= columns; ++c)
            list->columnHeaders()->item(Variant(int32_t(c)))->setWidth(1500);  // 100 pixels
        ListViewWidget widget(list);
        widget.resize(300, 120);
        widget.show();
        QCoreApplication::processEvents();
        QTest::keyClick(&widget, Qt::Key_Right);
        return widget.horizontalScrollBar()->value();
    };
    const int few = stepWith(6), many = stepWith(40);
    EXPECT_GT(few, 0);
    EXPECT_EQ(many, few);
}

// The current row carries a dotted focus frame while the widget has the focus, in the row's text
// colour (the selected-text colour on a selected row), and none without the focus.
TEST(ListViewWidget, TheCurrentRowShowsAFocusFrame) {
    struct Case {
        const char* name;
        bool multi;  // multi-select: Control+Down leaves the current row unselected
        QPalette::ColorRole frameColour;
    };
    for (const Case& c : {Case{"selected current row", false, QPalette::HighlightedText},
                          Case{"unselected current row", true, QPalette::Text}}) {
        SCOPED_TRACE(c.name);
        auto list = sampleList(3);
        list->setMultiSelect(c.multi);
        list->setHideSelection(false);
        qtApp();
        ListViewWidget widget(list);
        widget.resize(300, 120);
        widget.show();
        list->input().clickRow(1);
        if (c.multi)
            list->input().pressKey(vk::kDown, kCtrlMask);
        else
            list->input().clickRow(2);
        QCoreApplication::processEvents();
        ASSERT_EQ(widget.currentIndex().row(), 1);
        const QRect cell = widget.visualRect(widget.model()->index(1, 0));
        const QColor colour = widget.palette().color(c.frameColour);
        // Pixels of the cell's top edge in the frame's colour.
        auto framePixels = [&] {
            const QImage image = widget.viewport()->grab().toImage();
            int n = 0;
            for (int x = cell.left(); x <= cell.right(); ++x)
                if (image.pixelColor(x, cell.top()) == colour) ++n;
            return n;
        };
        widget.clearFocus();
        EXPECT_LT(framePixels(), 3);
        widget.activateWindow();
        widget.setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([&] { return widget.hasFocus(); }, 2000));
        EXPECT_GT(framePixels(), cell.width() / 4);
    }
}

// Single-select: a row selected from code (and so Ctrl+A of the control) carries the focus frame
// with it; the widget must not keep it on the row that was current before.
TEST(ListViewWidget, FocusFrameFollowsARowSelectedFromCode) {
    auto list = sampleList(5);
    qtApp();
    ListViewWidget widget(list);
    widget.show();
    list->listItems()->item(2)->setSelected(true);
    EXPECT_EQ(widget.currentIndex().row(), 1);
    list->listItems()->item(5)->setSelected(true);
    EXPECT_EQ(widget.currentIndex().row(), 4);
}

TEST(ListViewWidget, SinkErrorsStopAtTheWidget) {
    auto list = sampleList(3);
    qtApp();
    ListViewWidget widget(list);
    widget.resize(300, 200);
    widget.show();
    QCoreApplication::processEvents();
    std::vector<BoundaryError> caught;
    BoundaryErrorHandler previous =
        setBoundaryErrorHandler([&](const BoundaryError& e) { caught.push_back(e); });
    auto sink = list->eventSource().connect([](const Event& e) {
        if (e.dispid == lvevent::kItemClick)
            raiseError(err::kInvalidCall, u"Host", u"the host refused");
    });
    QTest::mouseClick(widget.viewport(), Qt::LeftButton, {}, widget.rowRect(1).center());
    setBoundaryErrorHandler(previous);
    ASSERT_EQ(caught.size(), 1u);
    EXPECT_EQ(caught[0].number, err::kInvalidCall);
    EXPECT_EQ(caught[0].description, u"the host refused");
    // What came before the failing event stays done.
    EXPECT_TRUE(list->rowFlags(1).selected);
}

TEST(ListViewWidget, HeaderDragWritesTheWidthBack) {
    auto list = sampleList(1);
    list->columnHeaders()->item(1)->setWidth(1500);
    qtApp();
    ListViewWidget widget(list);
    widget.resize(400, 200);
    widget.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(widget.header()->sectionSize(0), 100);
    // A width set by the list view is not written back as if the user had dragged.
    list->columnHeaders()->item(1)->setWidth(3000);
    EXPECT_EQ(widget.header()->sectionSize(0), 200);
    EXPECT_EQ(list->columnHeaders()->item(1)->width(), 3000.0);
    // The user's drag of the section edge is.
    QWidget* hv = widget.header()->viewport();
    int edge = widget.header()->sectionSize(0) - 1, y = widget.header()->height() / 2;
    QTest::mousePress(hv, Qt::LeftButton, {}, QPoint(edge, y));
    QMouseEvent move(QEvent::MouseMove, QPointF(edge + 40, y),
                     hv->mapToGlobal(QPointF(edge + 40, y)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(hv, &move);
    QTest::mouseRelease(hv, Qt::LeftButton, {}, QPoint(edge + 40, y));
    EXPECT_EQ(list->columnHeaders()->item(1)->width(), widget.header()->sectionSize(0) * 15.0);
    EXPECT_GT(widget.header()->sectionSize(0), 200);
    // A double click on the edge fits the column to its rows and writes the width back too.
    edge = widget.header()->sectionSize(0) - 1;
    QTest::mouseDClick(hv, Qt::LeftButton, {}, QPoint(edge, y));
    EXPECT_LT(widget.header()->sectionSize(0), 200);
    EXPECT_EQ(list->columnHeaders()->item(1)->width(), widget.header()->sectionSize(0) * 15.0);
}

// A double click on a section's edge fits the column to the rows around the view too, so that a
// long text just below it is not cut when the user scrolls down to it.
TEST(ListViewWidget, FittingAColumnHoldsTheRowsJustOutOfView) {
    qtApp();
    auto list = sampleList(40);
    list->listItems()->item(Variant(int32_t(31)))->setText(u"A text much longer than any other row holds");
    ListViewWidget widget(list);
    widget.resize(360, 220);
    widget.show();
    QCoreApplication::processEvents();
    ASSERT_LT(widget.rowRect(10).bottom(), 220);
    ASSERT_GT(widget.rowRect(30).top(), widget.viewport()->height());
    QWidget* hv = widget.header()->viewport();
    const int edge = widget.header()->sectionSize(0) - 1, y = widget.header()->height() / 2;
    QTest::mouseDClick(hv, Qt::LeftButton, {}, QPoint(edge, y));
    const QModelIndex longRow = widget.model()->index(30, 0);
    EXPECT_GE(widget.header()->sectionSize(0), widget.sizeHintForIndex(longRow).width());
}

TEST(ListViewWidget, VirtualKeysOfQtKeys) {
    struct Row {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        int16_t code;
    };
    const Row rows[] = {
        {"letter", Qt::Key_Q, {}, 81},
        {"digit", Qt::Key_7, {}, 55},
        {"keypad digit", Qt::Key_7, Qt::KeypadModifier, 103},
        {"enter", Qt::Key_Enter, Qt::KeypadModifier, 13},
        {"return", Qt::Key_Return, {}, 13},
        {"escape", Qt::Key_Escape, {}, 27},
        {"page down", Qt::Key_PageDown, {}, 34},
        {"f5", Qt::Key_F5, {}, 116},
        {"delete", Qt::Key_Delete, {}, 46},
        {"unknown", Qt::Key_MediaPlay, {}, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(virtualKeyOf(r.key, r.modifiers), r.code);
    }
    EXPECT_EQ(shiftStateOf(Qt::ShiftModifier | Qt::AltModifier), kShiftMask | kAltMask);
}

}  // namespace
}  // namespace zt
