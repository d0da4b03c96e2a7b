// The control's two property pages, driven the way a developer drives them: through the pages'
// own controls (typing, clicking, scrolling with simulated input) on a property sheet that holds
// the control of a design-time form, with the list view's headers and the control's property
// notifications checked afterwards.

#include <gtest/gtest.h>

#include "controls/ZtRowlane.h"
#include "pages/PageListView.h"
#include "pages/SelectListView.h"
#include "platform/automation/Conversions.h"
#include "platform/container/CheckBox.h"
#include "platform/container/ComboBox.h"
#include "platform/container/CommandButton.h"
#include "platform/container/Form.h"
#include "platform/container/Frame.h"
#include "platform/container/HScrollBar.h"
#include "platform/container/Label.h"
#include "platform/container/PropertyPageSite.h"
#include "platform/container/PropertySheet.h"
#include "platform/container/TextBox.h"
#include "platform/listview/ColumnHeaders.h"
#include "platform/listview/ListView.h"

namespace zt {
namespace {

struct Column {
    Text caption, key, tag;
};

// A design-time form with the list views "ListView1" (its columns given) and "Other" and the
// control "ZtRowlane1" bound to ListView1 by its stored properties; one property sheet for the
// control holding the page under test.
template <class Page>
class PageHost {
  public:
    explicit PageHost(std::vector<Column> columns, PropertyBag stored = {})
        : form(u"frmTest", UserMode::Design) {
        list = ListView::create();
        for (const Column& c : columns) {
            auto h = list->columnHeaders()->add(c.caption, c.key);
            if (!c.tag.empty()) h->setTag(Variant(c.tag));
        }
        form.addControl(list, u"ListView1");
        form.addControl(ListView::create(), u"Other");
        control = ZtRowlane::create();
        if (!stored.contains(u"DstListView")) stored.set(u"DstListView", Variant(u"ListView1"));
        site = &form.addControl(control, u"ZtRowlane1", &stored);
        page = Page::create();
        sheet.addPage(page);
        sheet.setSelectedControls({control});
        site->clearChangedProperties();
    }

    std::shared_ptr<ColumnHeader> header(int32_t i) const { return list->columnHeaders()->item(i); }

    Form form;
    std::shared_ptr<ListView> list;
    std::shared_ptr<ZtRowlane> control;
    ControlSite* site = nullptr;
    std::shared_ptr<Page> page;
    PropertyPageSite sheet;
};

// Replaces a text box's text as a user does: select all, then type.
void retype(TextBox& box, TextView text) {
    box.selectByUser(0, box.text().size());
    if (text.empty())
        box.pressKey(ctl::kKeyBack);
    else
        box.typeText(text);
}

const std::vector<Column> kThreeColumns = {{u"Страна", u"fIcon+fData", u"icon"},
                                           {u"Date", u"fDate", u"yyyy-mm-dd"},
                                           {u"Population", u"fPeople", u""}};

// ---- The column editor page -------------------------------------------------------------------

TEST(ColumnEditorPage, LoadsTheChosenListViewAndShowsItsFirstColumn) {
    PageHost<PageListView> host(kThreeColumns);
    PageListView& p = *host.page;
    EXPECT_EQ(p.caption(), u"Select ListView");
    EXPECT_EQ(p.form().extent(), (Extent{0, 0, 5505, 3885}));
    EXPECT_EQ(p.cmbListView->listCount(), 2);
    EXPECT_EQ(p.cmbListView->list(0), u"ListView1");
    EXPECT_EQ(p.cmbListView->list(1), u"Other");
    EXPECT_EQ(p.cmbListView->text(), u"ListView1");
    EXPECT_FALSE(p.changed());
    EXPECT_TRUE(p.grColumns->visible());
    EXPECT_EQ(p.scrColumns->min(), 1);
    EXPECT_EQ(p.scrColumns->max(), 3);
    EXPECT_EQ(p.scrColumns->value(), 1);
    EXPECT_EQ(p.txtIndex->text(), u"1");
    // The icon column: its two fields, the icon box, the text field shown, the format hidden.
    EXPECT_EQ(p.txtColumnCaption->text(), u"Страна");
    EXPECT_EQ(p.txtFieldName->text(), u"fIcon");
    EXPECT_EQ(p.txtTxtFielName->text(), u"fData");
    EXPECT_EQ(p.chIsIconic->value(), CheckBox::kChecked);
    EXPECT_TRUE(p.txtTxtFielName->visible());
    EXPECT_TRUE(p.lblTxtFieldName->visible());
    EXPECT_FALSE(p.txtFormat->visible());
    EXPECT_EQ(p.lblFieldName->caption(), u"Icon Field name:");
    EXPECT_EQ(p.txtWidth->text(), u"1440");
    EXPECT_EQ(p.cmbAlign->listIndex(), 0);

    // A click on the scroll bar's right arrow shows the second column: a date format in the
    // format box, the text field hidden.
    ASSERT_TRUE(p.scrColumns->clickArrow(+1));
    EXPECT_EQ(p.txtIndex->text(), u"2");
    EXPECT_EQ(p.txtColumnCaption->text(), u"Date");
    EXPECT_EQ(p.txtFieldName->text(), u"fDate");
    EXPECT_EQ(p.chIsIconic->value(), CheckBox::kUnchecked);
    EXPECT_EQ(p.txtFormat->text(), u"yyyy-mm-dd");
    EXPECT_TRUE(p.txtFormat->visible());
    EXPECT_FALSE(p.txtTxtFielName->visible());
    EXPECT_EQ(p.lblFieldName->caption(), u"Field name:");
    // Showing a column stores nothing.
    EXPECT_FALSE(p.changed());
    EXPECT_EQ(host.header(2)->key(), u"fDate");
}

TEST(ColumnEditorPage, KeyPartCountsTheNonEmptyPieces) {
    struct Row {
        const char16_t* key;
        int n;
        const char16_t* part;
    };
    const Row rows[] = {{u"", 0, u""},
                        {u"fData", 0, u"fData"},
                        {u"fData", 1, u""},
                        {u"fIcon+fData", 1, u"fData"},
                        {u"+fIcon++fData+", 1, u"fData"},
                        {u"a+b+c", 2, u"c"},
                        {u"+", 0, u""}};
    for (const Row& row : rows) {
        SCOPED_TRACE(toUtf8(row.key));
        EXPECT_EQ(PageListView::KeyPart(row.key, row.n), row.part);
    }
}

TEST(ColumnEditorPage, TypingEditsTheListViewsHeaderLive) {
    PageHost<PageListView> host(kThreeColumns);
    PageListView& p = *host.page;
    p.scrColumns->clickArrow(+1);
    retype(*p.txtColumnCaption, u"Born");
    EXPECT_EQ(host.header(2)->text(), u"Born");
    EXPECT_TRUE(p.changed());
    // A width typed as 1, 2, ",", 5 is 12.5; the letters among them are discarded.
    retype(*p.txtWidth, u"1x2,y5");
    EXPECT_EQ(p.txtWidth->text(), u"12,5");
    EXPECT_DOUBLE_EQ(host.header(2)->width(), 12.5);
    retype(*p.txtFormat, u"dd.mm.yyyy");
    EXPECT_EQ(plainText(host.header(2)->tag()), u"dd.mm.yyyy");
    p.cmbAlign->chooseItem(2);
    EXPECT_EQ(host.header(2)->alignment(), kAlignCenter);
    // Checking "Is icon" makes the column an icon column of two fields.
    p.chIsIconic->click();
    EXPECT_TRUE(p.txtTxtFielName->visible());
    EXPECT_FALSE(p.txtFormat->visible());
    p.txtTxtFielName->typeText(u" fText ");
    EXPECT_EQ(host.header(2)->key(), u"fDate+fText");
    EXPECT_EQ(plainText(host.header(2)->tag()), u"icon");
    // The control itself is not touched before Apply.
    EXPECT_TRUE(host.site->changedProperties().empty());
}

TEST(ColumnEditorPage, AKeyAnotherColumnHasStopsTheStoreWhereItFails) {
    PageHost<PageListView> host(kThreeColumns);
    PageListView& p = *host.page;
    p.scrColumns->clickArrow(+1);
    p.scrColumns->clickArrow(+1);
    // Typed letter by letter: every text up to "fDat" is stored, "fDate" is the second column's.
    retype(*p.txtFieldName, u"fDate");
    EXPECT_EQ(host.header(3)->key(), u"fDat");
    // The caption came before the key and was stored; the width after it was not.
    retype(*p.txtColumnCaption, u"People");
    EXPECT_EQ(host.header(3)->text(), u"People");
    retype(*p.txtWidth, u"99");
    EXPECT_DOUBLE_EQ(host.header(3)->width(), 1440);
    retype(*p.txtFieldName, u"fPersons");
    EXPECT_EQ(host.header(3)->key(), u"fPersons");
    EXPECT_DOUBLE_EQ(host.header(3)->width(), 99);
}

TEST(ColumnEditorPage, RoleBoxesExcludeEachOtherAndKeepThePageCopies) {
    PropertyBag stored;
    stored.set(u"ToolTipFieldName", Variant(u"FPEOPLE"));
    PageHost<PageListView> host({{u"Country", u"fData", u""}, {u"Population", u"fPeople", u""}},
                                stored);
    PageListView& p = *host.page;
    EXPECT_EQ(p.keyField(), u"KEY");
    p.chkIsKey->click();
    EXPECT_EQ(p.keyField(), u"fData");
    EXPECT_FALSE(p.chkIstooltip->enabled());
    EXPECT_FALSE(p.chkIscheckbox->enabled());
    p.chkIsKey->click();
    EXPECT_EQ(p.keyField(), u"");
    EXPECT_TRUE(p.chkIstooltip->enabled());
    EXPECT_TRUE(p.chkIscheckbox->enabled());
    // The tool-tip role matches its field without regard to case when the column is shown.
    p.scrColumns->clickArrow(+1);
    EXPECT_EQ(p.chkIstooltip->value(), CheckBox::kChecked);
    EXPECT_FALSE(p.chkIsKey->enabled());
    p.chkIstooltip->click();
    EXPECT_EQ(p.toolTipField(), u"");
}

TEST(ColumnEditorPage, InsertAndRemoveMoveThroughTheColumns) {
    PageHost<PageListView> host(kThreeColumns);
    PageListView& p = *host.page;
    p.scrColumns->clickArrow(+1);
    ASSERT_TRUE(p.btnInsert->click());
    ASSERT_EQ(host.list->columnHeaders()->count(), 4);
    EXPECT_EQ(host.header(3)->key(), u"");
    EXPECT_EQ(host.header(3)->text(), u"");
    EXPECT_DOUBLE_EQ(host.header(3)->width(), 1400);
    EXPECT_EQ(host.header(4)->key(), u"fPeople");
    EXPECT_EQ(p.scrColumns->max(), 4);
    EXPECT_EQ(p.scrColumns->value(), 3);
    EXPECT_EQ(p.txtIndex->text(), u"3");
    EXPECT_EQ(p.txtWidth->text(), u"1400");
    EXPECT_FALSE(p.changed()) << "Insert does not mark the page changed";

    p.btnRemove->click();
    EXPECT_EQ(host.list->columnHeaders()->count(), 3);
    EXPECT_EQ(p.txtFieldName->text(), u"fPeople");
    for (int i = 0; i < 2; ++i) p.btnRemove->click();
    ASSERT_EQ(host.list->columnHeaders()->count(), 1);
    p.chkIstooltip->click();  // a checked role box when the last column goes
    p.btnRemove->click();
    EXPECT_EQ(host.list->columnHeaders()->count(), 0);
    EXPECT_EQ(p.txtIndex->text(), u"0");
    for (const auto& box : {p.txtColumnCaption, p.txtFieldName, p.txtWidth, p.txtFormat}) {
        EXPECT_EQ(box->text(), u"");
        EXPECT_FALSE(box->enabled());
    }
    for (const auto& box : {p.chkIsKey, p.chkIstooltip, p.chkIscheckbox, p.chIsIconic}) {
        EXPECT_EQ(box->value(), CheckBox::kUnchecked);
        EXPECT_FALSE(box->enabled());
    }
    EXPECT_FALSE(p.cmbAlign->enabled());
    EXPECT_FALSE(p.scrColumns->enabled());

    // Insert on a list view without columns adds the first one and shows it.
    ASSERT_TRUE(p.btnInsert->click());
    ASSERT_EQ(host.list->columnHeaders()->count(), 1);
    EXPECT_EQ(p.txtIndex->text(), u"1");
    EXPECT_TRUE(p.txtFieldName->enabled());
    p.txtFieldName->typeText(u"fNew");
    EXPECT_EQ(host.header(1)->key(), u"fNew");
}

TEST(ColumnEditorPage, NoListViewOrFieldsFromTheSourceHideTheColumns) {
    PageHost<PageListView> host(kThreeColumns);
    PageListView& p = *host.page;
    p.cmbListView->selectByUser(0, p.cmbListView->text().size());
    p.cmbListView->pressKey(ctl::kKeyBack);
    EXPECT_FALSE(p.grColumns->visible());
    EXPECT_EQ(p.scrColumns->max(), 0);
    EXPECT_TRUE(p.changed());
    p.cmbListView->chooseItem(0);
    EXPECT_TRUE(p.grColumns->visible());

    host.control->setRemoveUserField(true);
    host.sheet.setSelectedControls({host.control});
    EXPECT_FALSE(p.grColumns->visible());
    EXPECT_EQ(p.columns(), nullptr);
    EXPECT_FALSE(p.form().siteOf(*p.btnInsert)->shown()) << "hidden with its frame";
    p.btnInsert->click();
    EXPECT_EQ(host.list->columnHeaders()->count(), 3);
}

TEST(ColumnEditorPage, ApplyWritesTheListViewThenTheRolesInOrder) {
    PageHost<PageListView> host(kThreeColumns);
    PageListView& p = *host.page;
    p.scrColumns->clickArrow(+1);
    p.chkIscheckbox->click();
    ASSERT_TRUE(host.sheet.canApply());
    host.sheet.apply();
    EXPECT_EQ(host.site->changedProperties(),
              (std::vector<Text>{u"DstListView", u"CheckFieldName", u"ToolTipFieldName",
                                 u"KeyFieldName"}));
    EXPECT_EQ(host.control->checkFieldName(), u"fDate");
    EXPECT_EQ(host.control->dstListView(), u"ListView1");
    EXPECT_FALSE(host.sheet.canApply());
}

// ---- The field behaviour page -----------------------------------------------------------------

TEST(FieldBehaviourPage, ANewControlShowsItsInitialValues) {
    Form form(u"frmTest", UserMode::Design);
    auto control = ZtRowlane::create();
    form.addControl(control, u"ZtRowlane1");  // new: initial properties
    auto page = SelectListView::create();
    PropertyPageSite sheet;
    sheet.addPage(page);
    sheet.setSelectedControls({control});
    EXPECT_EQ(page->caption(), u"Select field behavior");
    EXPECT_EQ(page->form().extent(), (Extent{0, 0, 5925, 3495}));
    EXPECT_EQ(page->txtKeyFieldName->text(), u"KEY");
    EXPECT_EQ(page->txtToolTipFieldName->text(), u"TOOLTIP");
    EXPECT_EQ(page->txtCheckFieldName->text(), u"CHECKBOX");
    EXPECT_EQ(page->txtIconFieldName->text(), u"ICON");
    EXPECT_EQ(page->txtNullValue->text(), u"NULL");
    EXPECT_EQ(page->txtFilterCondition->text(), u" ");
    EXPECT_EQ(page->txtBoldCondition->text(), u"");
    EXPECT_EQ(page->chkRemoveUserField->value(), CheckBox::kUnchecked);
    EXPECT_EQ(page->chkUseGraphicOrderArrow->value(), CheckBox::kUnchecked);
    // The fields changed while loading, so the page offers Apply.
    EXPECT_TRUE(page->changed());
    // Places of a few fields and the captions of their labels.
    ControlSite* nullValue = page->form().find(u"txtNullValue");
    ASSERT_NE(nullValue, nullptr);
    EXPECT_EQ(nullValue->extent(), (Extent{90, 3015, 2700, 330}));
    EXPECT_EQ(page->form().find(u"chkUseGraphicOrderArrow")->extent(),
              (Extent{3000, 770, 2700, 285}));
    EXPECT_EQ(page->lblBoldCondition->caption(), u"BoldCondition:");
}

TEST(FieldBehaviourPage, ApplyWritesEveryPropertyInItsOrderAndGrayedIsFalse) {
    PageHost<SelectListView> host({});
    SelectListView& p = *host.page;
    retype(*p.txtNullValue, u"-");
    p.chkRemoveUserField->click();
    p.chkUseGraphicOrderArrow->setValue(CheckBox::kGrayed);
    host.sheet.apply();
    EXPECT_EQ(host.site->changedProperties(),
              (std::vector<Text>{u"BoldCondition", u"FilterCondition", u"NullValue",
                                 u"CheckFieldName", u"ToolTipFieldName", u"KeyFieldName",
                                 u"RemoveUserField", u"IconFieldName", u"UseGraphicOrderArrow"}));
    EXPECT_EQ(host.control->nullValue(), u"-");
    EXPECT_TRUE(host.control->removeUserField());
    EXPECT_FALSE(host.control->useGraphicOrderArrow());

    // Without edits, Apply still writes all nine (the sheet applies a page marked changed).
    host.site->clearChangedProperties();
    p.setChanged(true);
    host.sheet.apply();
    EXPECT_EQ(host.site->changedProperties().size(), 9u);
    EXPECT_EQ(host.control->nullValue(), u"-");
}

}  // namespace
}  // namespace zt

namespace zt {
namespace {

TEST(ControlPages, TheControlListsItsTwoPagesInOrder) {
    auto control = ZtRowlane::create();
    const HostedControl& hosted = *control;
    EXPECT_EQ(hosted.propertyPageNames(), (std::vector<Text>{u"PageListView", u"SelectListView"}));
    EXPECT_EQ(PageListView().caption(), u"Select ListView");
}

}  // namespace
}  // namespace zt

namespace zt {
namespace {

TEST(ControlPages, TheSheetOpensBothPagesAndTheLastAppliedWritesTheRoles) {
    Form form(u"frmTest", UserMode::Design);
    auto list = ListView::create();
    list->columnHeaders()->add(u"Country", u"fData");
    form.addControl(list, u"ListView1");
    auto control = ZtRowlane::create();
    PropertyBag stored;
    stored.set(u"DstListView", Variant(u"ListView1"));
    ControlSite& site = form.addControl(control, u"ZtRowlane1", &stored);
    PropertySheet sheet;
    sheet.open(control);
    ASSERT_EQ(sheet.pageCount(), 2u);
    EXPECT_EQ(sheet.page(0).caption(), u"Select ListView");
    EXPECT_EQ(sheet.page(1).caption(), u"Select field behavior");
    // "Is key" on the column editor page; the field behaviour page still holds "KEY".
    ASSERT_TRUE(sheet.page(0).control(u"chkIsKey")->objectAs<CheckBox>()->click());
    site.clearChangedProperties();
    sheet.ok();
    const std::vector<Text>& trace = site.changedProperties();
    ASSERT_EQ(trace.size(), 4u + 9u);
    EXPECT_EQ(trace[3], u"KeyFieldName");
    EXPECT_EQ(trace[4], u"BoldCondition");
    EXPECT_EQ(control->keyFieldName(), u"KEY");
}

}  // namespace
}  // namespace zt
