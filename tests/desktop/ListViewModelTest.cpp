// The Qt model over a list view: every change the list view makes is announced correctly
// (QAbstractItemModelTester watches each test), bulk fills arrive as one reset, and the roles
// carry what the renderer needs.

#include <gtest/gtest.h>
#include <QAbstractItemModelTester>
#include <QBrush>
#include <QFont>
#include <QPixmap>
#include <QSignalSpy>

#include "DesktopTestSupport.h"
#include "platform/desktop/ListViewModel.h"
#include "platform/listview/ListSubItems.h"
#include "platform/listview/OleColor.h"

namespace zt {
namespace {

using testing::qtApp;
using testing::sampleList;

// Collects the tester's complaints (it reports them as warnings) so a test can fail on them.
class TesterWarnings {
  public:
    // The message list is static and outlives each test, so it is emptied here; otherwise one
    // test's complaints would fail the next one too.
    TesterWarnings() {
        messages().clear();
        previous_ = qInstallMessageHandler(&TesterWarnings::handle);
    }
    ~TesterWarnings() { qInstallMessageHandler(previous_); }
    // Qt takes a plain function pointer as its message handler, with no place for an object, so
    // the collected texts have to be reachable without one.
    static std::vector<std::string>& messages() {
        static std::vector<std::string> m;
        return m;
    }

  private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        // The category may be null, so it is checked before the prefix is compared.
        bool fromTester =
            context.category && QByteArray(context.category).startsWith("qt.modeltest");
        // While this handler is installed, messages of other categories are dropped: they are
        // neither collected nor passed on to previous_.
        if (fromTester && type != QtDebugMsg && type != QtInfoMsg)
            messages().push_back(text.toStdString());
    }
    QtMessageHandler previous_ = nullptr;
};

// Fixture for the model tests. A test prepares a list, hands it to attach() and then changes the
// list; the tester checks the model's signals along the way, and TearDown() turns whatever it
// reported into a failure. The test bodies therefore need no check of their own for wrongly
// announced changes.
class ModelTest : public ::testing::Test {
  protected:
    // A QPixmap needs a running GUI application, so it is made before the test body asks for any
    // decoration.
    void SetUp() override { qtApp(); }
    // Changes made to the list before this call are not announced to the tester; the model has to
    // show them from the list's state alone. Spies need the model, so they are created after it.
    void attach(std::shared_ptr<ListView> l) {
        list = std::move(l);
        model = std::make_unique<ListViewModel>(list);
        tester = std::make_unique<QAbstractItemModelTester>(
            model.get(), QAbstractItemModelTester::FailureReportingMode::Warning);
    }
    // The tester goes first because it watches the model through a raw pointer. The messages are
    // read last, so complaints raised during the teardown count as well.
    void TearDown() override {
        tester.reset();
        model.reset();
        EXPECT_TRUE(TesterWarnings::messages().empty())
            << "model tester: "
            << (TesterWarnings::messages().empty() ? "" : TesterWarnings::messages()[0]);
    }
    QString text(int row, int column) const { return model->index(row, column).data().toString(); }
    QStringList column0() const {
        QStringList out;
        for (int r = 0; r < model->rowCount(); ++r) out << text(r, 0);
        return out;
    }

    // Declared first, so the handler is installed before the other members exist and is put back
    // only after they are destroyed.
    TesterWarnings warnings;
    std::shared_ptr<ListView> list;
    std::unique_ptr<ListViewModel> model;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

TEST_F(ModelTest, FollowsAddsRemovesSortsAndClears) {
    attach(sampleList(0));
    QSignalSpy inserted(model.get(), &QAbstractItemModel::rowsInserted);
    for (const char16_t* name : {u"pear", u"Apple", u"fig", u"banana"})
        list->listItems()->add(name);
    // One rowsInserted per add: outside a bulk update, rows are not gathered into a reset.
    EXPECT_EQ(inserted.count(), 4);
    EXPECT_EQ(column0(), (QStringList{"pear", "Apple", "fig", "banana"}));

    list->setSorted(true);
    EXPECT_EQ(column0(), (QStringList{"Apple", "banana", "fig", "pear"}));
    list->setSortOrder(1);
    EXPECT_EQ(column0(), (QStringList{"pear", "fig", "banana", "Apple"}));
    // A row whose sort text changes moves to its new place.
    list->listItems()->item(4)->setText(u"zucchini");
    // Items count from 1 in the sorted order, so item 4 was "Apple", the last in descending order.
    // As "zucchini" it sorts first and the other three move down by one.
    EXPECT_EQ(column0(), (QStringList{"zucchini", "pear", "fig", "banana"}));
    list->listItems()->add(u"grape");
    EXPECT_EQ(column0(), (QStringList{"zucchini", "pear", "grape", "fig", "banana"}));

    // Position 2 is "pear" in the order shown, not "Apple", which was the second row added.
    list->listItems()->remove(Variant(int32_t(2)));
    EXPECT_EQ(column0(), (QStringList{"zucchini", "grape", "fig", "banana"}));
    list->listItems()->clear();
    EXPECT_EQ(model->rowCount(), 0);
}

TEST_F(ModelTest, ColumnsFollowTheHeaders) {
    attach(sampleList(3));
    EXPECT_EQ(model->columnCount(), 2);
    list->columnHeaders()->add(u"Third", u"third");
    EXPECT_EQ(model->columnCount(), 3);
    // A cell the row does not have reads as empty text.
    EXPECT_EQ(text(0, 2), "");
    EXPECT_EQ(model->headerData(2, Qt::Horizontal).toString(), "Third");
    // Headers count from 1 and model columns from 0: header 1 is section 0.
    list->columnHeaders()->item(1)->setText(u"First");
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), "First");
    list->columnHeaders()->remove(Variant(int32_t(2)));
    EXPECT_EQ(model->columnCount(), 2);
    // With header 2 removed, "Third" moves from section 2 to section 1.
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), "Third");
    list->columnHeaders()->clear();
    EXPECT_EQ(model->columnCount(), 0);
}

TEST_F(ModelTest, BulkFillArrivesAsOneReset) {
    attach(sampleList(2));
    QSignalSpy resets(model.get(), &QAbstractItemModel::modelReset);
    QSignalSpy inserted(model.get(), &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
    QSignalSpy selection(model.get(), &ListViewModel::listSelectionChanged);
    {
        // The block matters: the update ends when bulk is destroyed, and the counts below are read
        // after that.
        ListView::BulkUpdate bulk(*list);
        list->listItems()->clear();
        for (int i = 0; i < 500; ++i) {
            auto row = list->listItems()->add(u"r");
            row->setBold(true);
            row->listSubItems()->add(u"c");
        }
        list->setSelectedItem(list->listItems()->item(7));
    }
    EXPECT_EQ(resets.count(), 1);
    // The 500 adds, the bold settings and the cell texts inside the block must not be announced
    // one by one; the single reset covers them.
    EXPECT_EQ(inserted.count(), 0);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(selection.count(), 1);  // the widget re-reads the selection after the reset
    EXPECT_EQ(model->rowCount(), 500);
}

TEST_F(ModelTest, RolesCarryTextsPicturesFontsColoursTipsAndChecks) {
    auto l = sampleList(2);
    auto images = ImageList::create();
    images->add(testing::solidPicture(Qt::red), u"red");
    images->add(testing::solidPicture(Qt::blue, 32), u"big");
    auto headerIcons = ImageList::create();
    headerIcons->add(testing::solidPicture(Qt::green), u"ASK");
    l->setSmallIcons(images);
    l->setColumnHeaderIcons(headerIcons);
    auto row1 = l->listItems()->item(1);
    row1->setSmallIcon(u"red");
    row1->setBold(true);
    row1->setToolTipText(u"first tip");
    row1->setForeColor(kColorGrayText);
    // Sub item 1 is model column 1, since column 0 is the row's own text.
    row1->listSubItems()->item(1)->setReportIcon(u"big");
    row1->listSubItems()->item(1)->setForeColor(0x0000FFu);  // plain red, 0x00BBGGRR
    auto header2 = l->columnHeaders()->item(2);
    header2->setAlignment(kAlignRight);
    header2->setIcon(u"ASK");
    header2->setWidth(2400);
    // Attached only now, so the roles are read from a list that was filled beforehand.
    attach(l);

    QModelIndex a = model->index(0, 0), b = model->index(0, 1), c = model->index(1, 0);
    EXPECT_EQ(a.data().toString(), "row 1");
    EXPECT_EQ(a.data(Qt::DecorationRole).value<QPixmap>().size(), QSize(16, 16));
    // Pictures are drawn at the image list's size, whatever their own.
    EXPECT_EQ(b.data(Qt::DecorationRole).value<QPixmap>().size(), QSize(16, 16));
    // A row without a picture gives an invalid variant, not an empty pixmap.
    EXPECT_FALSE(c.data(Qt::DecorationRole).isValid());
    EXPECT_TRUE(a.data(Qt::FontRole).value<QFont>().bold());
    // Bold set on the row applies to its first cell; the sub item keeps the default font.
    EXPECT_FALSE(b.data(Qt::FontRole).isValid());
    EXPECT_EQ(a.data(Qt::ForegroundRole).value<QBrush>().color(), QColor(128, 128, 128));
    EXPECT_EQ(b.data(Qt::ForegroundRole).value<QBrush>().color(), QColor(255, 0, 0));
    EXPECT_EQ(c.data(Qt::ForegroundRole).value<QBrush>().color(), QColor(0, 0, 0));
    EXPECT_EQ(a.data(Qt::ToolTipRole).toString(), "first tip");
    // The tip belongs to the row, so its other cells answer with it too.
    EXPECT_EQ(b.data(Qt::ToolTipRole).toString(), "first tip");
    EXPECT_FALSE(c.data(Qt::ToolTipRole).isValid());
    // The mask removes any vertical alignment flags, leaving just the horizontal part to compare.
    EXPECT_EQ(b.data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask,
              Qt::AlignRight);
    EXPECT_EQ(model->headerData(1, Qt::Horizontal, Qt::DecorationRole).value<QPixmap>().size(),
              QSize(16, 16));
    // The role carries the width in the list view's own twips, not pixels: at 15 twips to a pixel,
    // 2400 would be 160 pixels.
    EXPECT_EQ(model->headerData(1, Qt::Horizontal, ListViewModel::kHeaderWidthRole).toDouble(),
              2400.0);

    // Without check boxes the role is invalid, which is different from Unchecked: a view draws a
    // box for the latter.
    EXPECT_FALSE(a.data(Qt::CheckStateRole).isValid());
    l->setCheckboxes(true);
    row1->setChecked(true);
    EXPECT_EQ(a.data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);
    EXPECT_EQ(c.data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Unchecked);
    EXPECT_FALSE(b.data(Qt::CheckStateRole).isValid());
    // The model refuses to write a check state; here the check is set through the list item
    // instead.
    EXPECT_FALSE(model->setData(a, Qt::Unchecked, Qt::CheckStateRole));
}

TEST_F(ModelTest, PicturesFollowTheImageList) {
    auto l = sampleList(1);
    auto images = ImageList::create();
    images->add(testing::solidPicture(Qt::red), u"p");
    l->setSmallIcons(images);
    l->listItems()->item(1)->setSmallIcon(u"p");
    attach(l);
    // Asks the model again at each call, so a picture swapped in between is seen. The pixel (8, 8)
    // is near the middle of a 16 by 16 picture.
    auto pixelOf = [&] {
        return model->index(0, 0)
            .data(Qt::DecorationRole)
            .value<QPixmap>()
            .toImage()
            .pixelColor(8, 8);
    };
    EXPECT_EQ(pixelOf(), QColor(Qt::red));
    // A picture replaced under the same key is drawn anew (the cache follows the revision).
    images->remove(Variant(Text(u"p")));
    images->add(testing::solidPicture(Qt::blue), u"p");
    // The key is still "p", so a cache looking at the key alone would still answer red.
    EXPECT_EQ(pixelOf(), QColor(Qt::blue));
    // Bytes that are no picture draw nothing and do not fail.
    Picture broken = testing::solidPicture(Qt::green);
    // Cut to 40 bytes, the data can no longer be decoded, though the image list still holds an
    // entry under the key.
    broken.bytes.resize(40);
    images->remove(Variant(Text(u"p")));
    images->add(broken, u"p");
    EXPECT_FALSE(model->index(0, 0).data(Qt::DecorationRole).isValid());
}

}  // namespace
}  // namespace zt
