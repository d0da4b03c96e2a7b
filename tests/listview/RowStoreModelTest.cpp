// The row store against a plain model: a long random sequence of adds, removals, text, Tag, tool
// tip and cell changes and clears (texts short enough to stay inline and long enough to need a
// block, so blocks are given back and handed out again; text Tags given as values and through
// the row-building members, which keep them beside the text; a long text the list shares),
// compared with the model after every step. A fault in the store's block reuse shows up as a
// text or Tag that changed by itself.

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <vector>

#include "platform/automation/AutomationError.h"
#include "platform/listview/ListItems.h"
#include "platform/listview/ListSubItems.h"
#include "platform/listview/ListView.h"
#include "platform/listview/ListViewErrors.h"

using namespace zt;

namespace {

// The default values matter: a cell that only fills a gap is pushed into the model as {}, so the
// list must show it with empty text, an empty Tag and the window text colour.
struct ModelCell {
    Text text;
    Variant tag;
    OleColor color = kColorWindowText;
};
// A row's index in the model vector is its position in the list counted from zero, so model[i] is
// compared with item(i + 1). An empty key means the row has none, and is left out of the duplicate
// check.
struct ModelRow {
    Text text, key, toolTip;
    Variant tag;
    OleColor color = kColorWindowText;
    std::vector<ModelCell> cells;
};

// The colours a row or cell takes: the default, grey (a ghosted row's) and two others.
OleColor randomColor(std::mt19937& rng) {
    // The default is among the choices, so a row or cell that was given a colour can also be set
    // back to it.
    static const OleColor colors[] = {kColorWindowText, kColorGrayText, 0x0000FFu, 0x00FF00u};
    return colors[rng() % 4];
}

// The text the list is told to share (ListItems::shareText).
const Text kShared = u"shared by many rows";

// One call in ten gives the shared text. The others give 0 to 40 letters from a to z, so they
// cannot match the shared text by chance, as that has spaces in it. Length 0 makes setting a value
// to empty part of the run.
Text randomText(std::mt19937& rng) {
    if (rng() % 10 == 0) return kShared;
    static const size_t lengths[] = {0, 1, 3, 7, 8, 12, 20, 40};
    size_t n = lengths[rng() % 8];
    Text t;
    for (size_t i = 0; i < n; ++i) t += static_cast<char16_t>(u'a' + rng() % 26);
    return t;
}

// Reads each row twice, through the item handles and through readRow, and holds both against the
// model. A failed ASSERT leaves only this function, so a caller that must stop has to ask
// HasFatalFailure itself.
void expectSame(const ListView& lv, const std::vector<ModelRow>& model) {
    auto items = lv.listItems();
    ASSERT_EQ(items->count(), static_cast<int32_t>(model.size()));
    for (size_t i = 0; i < model.size(); ++i) {
        const ModelRow& m = model[i];
        auto row = items->item(static_cast<int32_t>(i + 1));
        ASSERT_EQ(row->text(), m.text) << "row " << i;
        ASSERT_EQ(row->key(), m.key) << "row " << i;
        ASSERT_EQ(row->tag(), m.tag) << "row " << i;
        ASSERT_EQ(row->toolTipText(), m.toolTip) << "row " << i;
        ASSERT_EQ(row->foreColor(), m.color) << "row " << i;
        auto cells = row->listSubItems();
        ASSERT_EQ(cells->count(), static_cast<int32_t>(m.cells.size())) << "row " << i;
        for (size_t c = 0; c < m.cells.size(); ++c) {
            auto cell = cells->item(static_cast<int32_t>(c + 1));
            ASSERT_EQ(cell->text(), m.cells[c].text) << "row " << i << " cell " << c;
            ASSERT_EQ(cell->tag(), m.cells[c].tag) << "row " << i << " cell " << c;
            ASSERT_EQ(cell->foreColor(), m.cells[c].color) << "row " << i << " cell " << c;
        }
        // The bulk reader sees the same row, without counting as a renderer's read; a cell past
        // the last reads as missing.
        const uint64_t reads = lv.rowReadCount();
        const int32_t pos = static_cast<int32_t>(i);
        // Column 0 is the row itself and the cells count from 1. A row with two cells is asked for
        // 0, 1, 2 and 3, and the last of these must come back as missing.
        std::vector<int32_t> asked{0};
        for (size_t c = 0; c <= m.cells.size(); ++c) asked.push_back(static_cast<int32_t>(c + 1));
        std::vector<ListView::CellView> views(asked.size());
        const ListView::RowView view = lv.readRow(pos, asked, views);
        ASSERT_TRUE(view.exists);
        ASSERT_EQ(Text(view.key), m.key) << "row " << i;
        ASSERT_EQ(Text(view.toolTip), m.toolTip) << "row " << i;
        ASSERT_EQ(view.cellCount, static_cast<int32_t>(m.cells.size())) << "row " << i;
        for (size_t c = 0; c < asked.size(); ++c) {
            // One arm is a temporary, so the whole expression yields a temporary Variant, which
            // the const reference keeps alive for this pass of the loop. The column past the last
            // cell is expected to have an empty Tag, hence tagIsText false.
            const Variant& tag = c == 0                ? m.tag
                                 : c <= m.cells.size() ? m.cells[c - 1].tag
                                                       : Variant();
            ASSERT_EQ(views[c].exists, c <= m.cells.size()) << "row " << i << " cell " << c;
            ASSERT_EQ(views[c].tagIsText, tag.isText()) << "row " << i << " cell " << c;
            if (tag.isText()) {
                ASSERT_EQ(Text(views[c].tag), tag.text()) << "row " << i;
            }
        }
        ASSERT_EQ(lv.rowReadCount(), reads);
    }
    // readRow counts rows from zero, so the model's size is the first position without a row. On
    // an empty list this asks for position 0.
    std::vector<ListView::CellView> none(1);
    EXPECT_FALSE(
        lv.readRow(static_cast<int32_t>(model.size()), std::vector<int32_t>{0}, none).exists);
    EXPECT_FALSE(none[0].exists);
}

}  // namespace

TEST(RowStore, MatchesAPlainModelThroughRandomChanges) {
    // The fixed seed gives the same steps on every run, so a failure can be repeated. One more or
    // one fewer draw anywhere changes all the steps after it.
    std::mt19937 rng(20240611);
    auto lv = ListView::create();
    auto items = lv->listItems();
    std::vector<ModelRow> model;
    items->shareText(kShared);
    int keyCounter = 0;
    for (int step = 0; step < 20000; ++step) {
        int op = static_cast<int>(rng() % 100);
        size_t n = model.size();
        // Divides by the row count, so it must not run on an empty list. The add branch takes
        // every step where n is 0, which keeps the branches below it clear of that.
        auto pick = [&] { return rng() % n; };
        if (op < 25 || n == 0) {  // add, sometimes with a key that is already used
            ModelRow m;
            m.text = randomText(rng);
            if (rng() % 2) m.key = u"~" + decimalText(keyCounter++ % 5000);
            bool duplicate = false;
            for (const auto& r : model)
                if (!m.key.empty() && r.key == m.key) duplicate = true;
            // There are n + 1 places to insert, from before the first row (0) to after the last
            // (n). The list's own index counts from one, hence at + 1 in the call.
            size_t at = n ? rng() % (n + 1) : 0;
            try {
                items->add(static_cast<int32_t>(at + 1), m.key, m.text);
                ASSERT_FALSE(duplicate);
                // Reached only when add did not throw, so a refused row never enters the model and
                // the next comparison shows whether the list kept any of it.
                model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), m);
            } catch (const AutomationError& e) {
                ASSERT_TRUE(duplicate);
                ASSERT_EQ(e.number(), lverr::kKeyNotUnique);
            }
        } else if (op < 35) {
            size_t i = pick();
            items->remove(Variant(static_cast<int32_t>(i + 1)));
            model.erase(model.begin() + static_cast<std::ptrdiff_t>(i));
        } else if (op < 50) {
            size_t i = pick();
            Text t = randomText(rng);
            items->item(static_cast<int32_t>(i + 1))->setText(t);
            // Only the text changes in the model. If a row's text and Tag are both "abc" and the
            // text becomes "x", the Tag must still read "abc", even where the store had no
            // separate copy of it.
            model[i].text = t;
        } else if (op < 60) {
            size_t i = pick();
            Variant tag;
            switch (rng() % 4) {
                case 0:
                    // A Tag equal to the text is drawn on purpose, next to a text of its own, a
                    // number and an empty Tag, so Tags move between these kinds over the run.
                    tag = Variant(model[i].text);
                    break;
                case 1:
                    tag = Variant(randomText(rng));
                    break;
                case 2:
                    tag = Variant(static_cast<int32_t>(rng() % 1000));
                    break;
                default:
                    break;  // empty
            }
            // Only text can go through setRowTagText, so numbers and empty Tags take the handle.
            // Both routes must read back alike, and the model does not record which was used.
            if (tag.isText() && rng() % 2)
                items->setRowTagText(items->item(static_cast<int32_t>(i + 1))->ref(), tag.text());
            else
                items->item(static_cast<int32_t>(i + 1))->setTag(tag);
            model[i].tag = tag;
        } else if (op < 65) {
            size_t i = pick();
            Text t = randomText(rng);
            items->item(static_cast<int32_t>(i + 1))->setToolTipText(t);
            model[i].toolTip = t;
        } else if (op < 80) {
            size_t i = pick();
            Text t = randomText(rng);
            items->item(static_cast<int32_t>(i + 1))->listSubItems()->add(t);
            model[i].cells.push_back({t, Variant()});
        } else if (op < 92) {
            size_t i = pick();
            // Nothing changes on a row without cells, so the step ends here and also skips the
            // comparison at the foot of the loop.
            if (model[i].cells.empty()) continue;
            size_t c = rng() % model[i].cells.size();
            auto cell = items->item(static_cast<int32_t>(i + 1))
                            ->listSubItems()
                            ->item(static_cast<int32_t>(c + 1));
            if (rng() % 2) {
                Text t = randomText(rng);
                cell->setText(t);
                model[i].cells[c].text = t;
            } else {
                // A cell's Tag is text in both cases here, which is what lets tag.text() be passed
                // on without a check.
                Variant tag =
                    rng() % 2 ? Variant(model[i].cells[c].text) : Variant(randomText(rng));
                if (rng() % 2)
                    items->setCellTagText(items->item(static_cast<int32_t>(i + 1))->ref(),
                                          static_cast<int32_t>(c + 1), tag.text());
                else
                    cell->setTag(tag);
                model[i].cells[c].tag = tag;
            }
        } else if (op < 96) {  // pad cells through SubItems
            size_t i = pick();
            // Picks a column one to three past the last cell. With two cells and a draw of 2 it is
            // 2 + 1 + 2 = 5: cells 3 and 4 are made blank and cell 5 takes the text, at index 4 in
            // the model.
            auto at = static_cast<int32_t>(model[i].cells.size() + 1 + rng() % 3);
            Text t = randomText(rng);
            items->item(static_cast<int32_t>(i + 1))->setSubItem(at, t);
            while (static_cast<int32_t>(model[i].cells.size()) < at) model[i].cells.push_back({});
            model[i].cells[static_cast<size_t>(at - 1)].text = t;
        } else if (rng() % 4 == 0) {
            items->clear();
            model.clear();
            // Given again so that the steps after a clear run with the shared text set, whether or
            // not clear drops it.
            items->shareText(kShared);
        } else {  // colours, of the row and of one of its cells
            size_t i = pick();
            const OleColor color = randomColor(rng);
            auto row = items->item(static_cast<int32_t>(i + 1));
            row->setForeColor(color);
            // The row's colour is recorded for the row alone, so a list that let it spread to the
            // cells would fail the comparison.
            model[i].color = color;
            if (!model[i].cells.empty()) {
                size_t c = rng() % model[i].cells.size();
                const OleColor cellColor = randomColor(rng);
                row->listSubItems()->item(static_cast<int32_t>(c + 1))->setForeColor(cellColor);
                model[i].cells[c].color = cellColor;
            }
        }
        // A full comparison reads every row, so it runs on steps divisible by 50 and on 19901 to
        // 19999. The traced step is where a difference was found, which can be many steps after
        // the one that caused it.
        if (step % 50 == 0 || step > 19900) {
            SCOPED_TRACE(step);
            expectSame(*lv, model);
            // Without this the loop would carry on after a mismatch and report it again at each
            // later comparison.
            if (HasFatalFailure()) return;
        }
    }
    expectSame(*lv, model);
}
