/*
 * Lets the user choose a list view by name and edit its columns one at a time. The scroll bar
 * holds the current column number: ShowColumn copies that column into the fields, and StoreColumn
 * copies the fields back at each edit. m_loading keeps the events raised by the first from setting
 * off the second. The field names for the check, key and tooltip roles are held in three copies,
 * read in selectionChanged and written to the control only in applyChanges.
 */
#include "pages/PageListView.h"

#include <cmath>
#include <functional>

#include "platform/automation/AutomationError.h"
#include "platform/automation/Collection.h"
#include "platform/automation/Conversions.h"
#include "platform/container/CheckBox.h"
#include "platform/container/ComboBox.h"
#include "platform/container/CommandButton.h"
#include "platform/container/Frame.h"
#include "platform/container/HScrollBar.h"
#include "platform/container/Label.h"
#include "platform/container/TextBox.h"
#include "platform/listview/ColumnHeaders.h"

namespace zt {

namespace {

// The property sheet creates the page by the name the control lists it under.
const PropertyPageRegistration kRegistration(u"PageListView",
                                             [] { return PageListView::create(); });

// Strips spaces only; tabs and other blanks stay.
Text trimmed(TextView s) {
    size_t b = 0, e = s.size();
    while (b < e && s[b] == u' ') ++b;
    while (e > b && s[e - 1] == u' ') --e;
    return Text(s.substr(b, e - b));
}

// The number at the start of a text, as far as the characters can continue one: blanks before
// it, a sign, digits, a decimal point, digits, an exponent; "" and a text that starts with no
// number give 0.
double leadingNumber(TextView text) {
    std::string s;
    size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
    auto digit = [&](size_t k) { return k < text.size() && text[k] >= u'0' && text[k] <= u'9'; };
    // Only the characters gathered in s reach strtod, so trailing text is dropped: "12.5 cm" gives
    // 12.5.
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) s += static_cast<char>(text[i++]);
    while (digit(i)) s += static_cast<char>(text[i++]);
    if (i < text.size() && text[i] == u'.') {
        s += '.';
        ++i;
        while (digit(i)) s += static_cast<char>(text[i++]);
    }
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        // The exponent is gathered apart and joined only if a digit follows, so "3e+" reads as 3.
        size_t k = i + 1;
        std::string exp = "e";
        if (k < text.size() && (text[k] == u'+' || text[k] == u'-'))
            exp += static_cast<char>(text[k++]);
        if (digit(k)) {
            while (digit(k)) exp += static_cast<char>(text[k++]);
            s += exp;
        }
    }
    char* end = nullptr;
    double d = std::strtod(s.c_str(), &end);
    // A number too large for a double, such as "1e999", comes back from strtod as infinity and
    // gives 0.
    return std::isfinite(d) ? d : 0.0;
}

// Runs one step of a routine that goes on when a step fails.
void step(const std::function<void()>& f) {
    // Other kinds of exception still pass through.
    try {
        f();
    } catch (const AutomationError&) {
    }
}

}  // namespace

PageListView::PageListView() : PageForm(u"PageListView", u"Select ListView", kWidth, kHeight) {
    // The destination list view.
    Frame1 = place<Frame>(u"Frame1", {120, 120, 5295, 465});
    Frame1->setBorderStyle(Frame::kBorderNone);
    lblDstListView = place<Label>(u"lblDstListView", {30, 150, 1020, 240}, Frame1);
    lblDstListView->setCaption(u"DstListView:");
    cmbListView = place<ComboBox>(u"cmbListView", {960, 120, 4335, 315}, Frame1);
    cmbListView->setStyle(ComboBox::kDropdownCombo);
    cmbListView->setSorted(true);

    // The columns, one at a time. Each label ends where its field begins.
    grColumns = place<Frame>(u"grColumns", {120, 630, 5295, 3075});
    grColumns->setCaption(u"Columns");
    lblIndex = place<Label>(u"lblIndex", {120, 330, 615, 285}, grColumns);
    lblIndex->setCaption(u"Index:");
    txtIndex = place<TextBox>(u"txtIndex", {1320, 300, 615, 285}, grColumns);
    txtIndex->setLocked(true);
    txtIndex->setBackColor(kColorInactiveBorder);
    scrColumns = place<HScrollBar>(u"scrColumns", {2040, 270, 855, 315}, grColumns);
    btnInsert = place<CommandButton>(u"btnInsert", {3060, 270, 1035, 315}, grColumns);
    btnInsert->setCaption(u"Insert");
    btnRemove = place<CommandButton>(u"btnRemove", {4170, 270, 1035, 315}, grColumns);
    btnRemove->setCaption(u"Remove");
    lblColumnCaption = place<Label>(u"lblColumnCaption", {120, 660, 1185, 240}, grColumns);
    lblColumnCaption->setCaption(u"Column caption:");
    txtColumnCaption = place<TextBox>(u"txtColumnCaption", {1320, 630, 3885, 315}, grColumns);
    lblFieldName = place<Label>(u"lblFieldName", {120, 1020, 1185, 240}, grColumns);
    lblFieldName->setCaption(u"Field name:");
    txtFieldName = place<TextBox>(u"txtFieldName", {1320, 990, 3885, 315}, grColumns);
    auto roleBox = [&](const char16_t* name, const char16_t* text, Extent e) {
        auto box = place<CheckBox>(name, e, grColumns);
        box->setCaption(text);
        box->setAlignment(1);  // the caption on the left
        return box;
    };
    chkIsKey = roleBox(u"chkIsKey", u"Is key", {90, 1410, 1425, 225});
    chkIstooltip = roleBox(u"chkIstooltip", u"Is tooltip", {90, 1650, 1425, 225});
    chkIscheckbox = roleBox(u"chkIscheckbox", u"Is checkbox", {90, 1890, 1425, 225});
    chIsIconic = roleBox(u"chIsIconic", u"Is icon", {90, 2190, 1425, 195});
    lblAlignment = place<Label>(u"lblAlignment", {1770, 1440, 1185, 240}, grColumns);
    lblAlignment->setCaption(u"Alignment:");
    cmbAlign = place<ComboBox>(u"cmbAlign", {2970, 1410, 2205, 315}, grColumns);
    cmbAlign->setStyle(ComboBox::kDropdownList);
    const char16_t* alignments[] = {u"0 - lvwColumnLeft", u"1 - lvwColumnRight",
                                    u"2 - lvwColumnCenter"};
    // StoreColumn and ShowColumn use the list index itself as the alignment value, so these items
    // must stay unsorted and in the order 0, 1, 2.
    for (int32_t i = 0; i < 3; ++i) {
        cmbAlign->addItem(alignments[i]);
        cmbAlign->setItemData(cmbAlign->newIndex(), i);
    }
    Label2 = place<Label>(u"Label2", {1770, 1800, 1185, 240}, grColumns);
    Label2->setCaption(u"Width:");
    txtWidth = place<TextBox>(u"txtWidth", {2970, 1770, 2205, 315}, grColumns);
    lblFormat = place<Label>(u"lblFormat", {1770, 2160, 1185, 240}, grColumns);
    lblFormat->setCaption(u"Format:");
    txtFormat = place<TextBox>(u"txtFormat", {2970, 2130, 2205, 315}, grColumns);
    txtFormat->setToolTipText(u"only for date field");
    lblTxtFieldName = place<Label>(u"lblTxtFieldName", {120, 2580, 1185, 240}, grColumns);
    lblTxtFieldName->setCaption(u"Text field name:");
    // The text field row starts hidden, in line with an unchecked icon box; iconClicked switches
    // it later.
    lblTxtFieldName->setVisible(false);
    txtTxtFielName = place<TextBox>(u"txtTxtFielName", {1320, 2550, 3885, 315}, grColumns);
    txtTxtFielName->setVisible(false);

    // The page's routines on the controls' events.
    auto store = [this](Args&) { StoreColumn(); };
    // The handlers are connected after the setup above, so nothing set there can run a page
    // routine on a half-built page.
    on(cmbListView, ctl::kChange, [this](Args&) { comboChanged(); });
    on(cmbListView, ctl::kClick, [this](Args&) { comboChanged(); });
    on(scrColumns, ctl::kChange, [this](Args&) { ShowColumn(scrColumns->value()); });
    for (const auto& box : {txtColumnCaption, txtFieldName, txtTxtFielName, txtFormat, txtWidth})
        on(box, ctl::kChange, store);
    on(cmbAlign, ctl::kChange, store);
    on(cmbAlign, ctl::kClick, store);
    // The three role boxes exclude one another: each handler names the clicked box first, then the
    // two it locks or frees.
    on(chkIsKey, ctl::kClick,
       [this](Args&) { roleClicked(*chkIsKey, *chkIscheckbox, *chkIstooltip); });
    on(chkIscheckbox, ctl::kClick,
       [this](Args&) { roleClicked(*chkIscheckbox, *chkIstooltip, *chkIsKey); });
    on(chkIstooltip, ctl::kClick,
       [this](Args&) { roleClicked(*chkIstooltip, *chkIscheckbox, *chkIsKey); });
    on(chIsIconic, ctl::kClick, [this](Args&) { iconClicked(); });
    on(txtWidth, ctl::kKeyPress, [](Args& a) {
        char32_t c = keyAsciiCharacter(a.at(0));
        // Codes below 32 pass so that Backspace and other control keys still work. Any other
        // character outside digits, comma and point is replaced by 0.
        bool passes = c < 32 || c == U',' || c == U'.' || (c >= U'0' && c <= U'9');
        if (!passes) a[0] = keyAsciiValue(0);
    });
    on(btnInsert, ctl::kClick, [this](Args&) { insertColumn(); });
    on(btnRemove, ctl::kClick, [this](Args&) { removeColumn(); });
}

PageListView::~PageListView() = default;

// Gives the piece numbered n, from 0, of a key split at plus signs; empty pieces are not counted.
// For "+A++B", n = 0 gives "A" and n = 1 gives "B"; a number past the last piece gives "".
Text PageListView::KeyPart(TextView key, int n) {
    if (key.empty()) return {};
    int counted = 0;
    size_t pos = 0;
    // pos may equal the size after a trailing plus; the piece is then empty and the next step ends
    // the loop.
    while (pos <= key.size()) {
        size_t plus = key.find(u'+', pos);
        if (plus == TextView::npos) plus = key.size();
        TextView piece = key.substr(pos, plus - pos);
        if (!piece.empty()) {
            if (counted == n) return Text(piece);
            ++counted;
        }
        pos = plus + 1;
    }
    return {};
}

// ---- Page events --------------------------------------------------------------------------------

void PageListView::initialize() { cmbListView->setVisible(true); }

void PageListView::selectionChanged() {
    m_loading = false;
    cmbListView->setVisible(true);
    auto names = call(u"setControlsList").objectAs<Collection>();
    cmbListView->clear();
    if (names)
        for (int32_t i = 1; i <= names->count(); ++i)
            cmbListView->addItem(plainText(names->item(i)));
    // The role names are read before the list view name is set, because showing a column compares
    // its field name with them to check the role boxes.
    m_checkField = plainText(get(u"CheckFieldName"));
    m_toolTipField = plainText(get(u"ToolTipFieldName"));
    m_keyField = plainText(get(u"KeyFieldName"));
    cmbListView->setText(plainText(get(u"DstListView")));
    comboChanged();
    // Must come last: comboChanged marks the page as changed, though nothing has been edited yet.
    setChanged(false);
}

void PageListView::applyChanges() {
    // Brings the role copies up to date with the fields before they are written. The column
    // settings themselves have no write here, since StoreColumn puts them straight into the
    // ColumnHeaders object.
    StoreColumn();
    let(u"DstListView", cmbListView->text());
    let(u"CheckFieldName", m_checkField);
    let(u"ToolTipFieldName", m_toolTipField);
    let(u"KeyFieldName", m_keyField);
}

void PageListView::paint() {
    cmbListView->setVisible(false);
    txtIndex->setVisible(false);
    cmbListView->setVisible(true);
    txtIndex->setVisible(true);
}

// Without m_columns, storing, inserting and removing do nothing.
void PageListView::terminate() { m_columns.reset(); }

// ---- Routines -----------------------------------------------------------------------------------

void PageListView::comboChanged() {
    setChanged(true);
    LoadColumns();
}

void PageListView::LoadColumns() {
    if (toBool(get(u"RemoveUserField"))) {
        // The columns come from the record source at run time.
        m_columns.reset();
        grColumns->setVisible(false);
        return;
    }
    grColumns->setVisible(true);
    // The old columns are let go before the new ones are asked for, so an empty name leaves none
    // behind.
    m_columns.reset();
    if (!cmbListView->text().empty())
        m_columns =
            call(u"getColumnList", {Variant(cmbListView->text())}).objectAs<ColumnHeaders>();
    if (!m_columns) {
        // A maximum of 0 is also one of the conditions that make StoreColumn return at once.
        scrColumns->setMin(0);
        scrColumns->setMax(0);
        scrColumns->setValue(0);
        grColumns->setVisible(false);
        return;
    }
    scrColumns->setMin(1);
    scrColumns->setMax(m_columns->count());
    scrColumns->setValue(1);
    // Called directly because the bar may already stand at 1, and setting the same value cannot be
    // relied on to raise a change event.
    ShowColumn(scrColumns->value());
}

void PageListView::ShowColumn(int32_t index) {
    // Filling the fields raises their change events. Without this flag StoreColumn would run after
    // the first one and write the previous column's remaining values into this column.
    m_loading = true;
    if (!m_columns) return;
    std::shared_ptr<ColumnHeader> column;
    // A failed lookup leaves column null, so it ends in the same blank, disabled page as an index
    // outside 1 to count.
    step([&] {
        if (index >= 1 && index <= m_columns->count()) column = m_columns->item(index);
    });
    if (!column) {
        step([&] { txtIndex->setText(u"0"); });
        for (const auto& box :
             {txtColumnCaption, txtFieldName, txtTxtFielName, txtFormat, txtWidth})
            step([&] {
                box->setText(u"");
                box->setEnabled(false);
            });
        // All cleared before any is disabled: clearing a role box enables the other two.
        const std::shared_ptr<CheckBox> boxes[] = {chkIsKey, chkIstooltip, chkIscheckbox,
                                                   chIsIconic};
        for (const auto& box : boxes) step([&] { box->setValue(CheckBox::kUnchecked); });
        for (const auto& box : boxes) step([&] { box->setEnabled(false); });
        step([&] { scrColumns->setEnabled(false); });
        step([&] {
            cmbAlign->setEnabled(false);
            cmbAlign->setListIndex(0);
        });
        m_loading = false;
        return;
    }
    // Everything is enabled before the role boxes are set, since checking one disables the other
    // two through roleClicked; enabling afterwards would undo that.
    step([&] {
        for (const auto& box : {txtColumnCaption, txtFieldName, txtTxtFielName})
            box->setEnabled(true);
        for (const auto& box : {chkIsKey, chkIstooltip, chkIscheckbox, chIsIconic})
            box->setEnabled(true);
        scrColumns->setEnabled(true);
        txtFormat->setEnabled(true);
        txtWidth->setEnabled(true);
        cmbAlign->setEnabled(true);
    });
    step([&] { txtIndex->setText(decimalText(index)); });
    step([&] { txtColumnCaption->setText(column->text()); });
    // For an icon column the key holds two names, so "fIcon+fToolTip" fills the field name with
    // "fIcon" and the text field name with "fToolTip".
    step([&] { txtFieldName->setText(KeyPart(column->key(), 0)); });
    step([&] { txtTxtFielName->setText(KeyPart(column->key(), 1)); });
    step([&] {
        for (const auto& box : {chkIsKey, chkIstooltip, chkIscheckbox})
            box->setValue(CheckBox::kUnchecked);
        // Names are compared without regard to case.
        const Text field = toUpper(txtFieldName->text());
        struct Role {
            const Text& copy;
            CheckBox& box;
        };
        const Role roles[] = {{m_checkField, *chkIscheckbox},
                              {m_keyField, *chkIsKey},
                              {m_toolTipField, *chkIstooltip}};
        // The first match ends the search, so at most one box is checked even when two roles name
        // the same field; the order is check, key, tooltip. An empty field name matches an empty
        // role but checks nothing.
        for (const Role& role : roles) {
            if (field != toUpper(role.copy)) continue;
            if (!trimmed(role.copy).empty()) role.box.setValue(CheckBox::kChecked);
            break;
        }
    });
    step([&] { cmbAlign->setListIndex(column->alignment()); });
    step([&] { txtWidth->setText(plainText(column->width())); });
    step([&] {
        // The tag holds either the word "icon" or a format, so both controls are reset before one
        // is filled. The box's handler still swaps the visible fields while loading; only the
        // storing is held back.
        chIsIconic->setValue(CheckBox::kUnchecked);
        txtFormat->setText(u"");
        Text tag = plainText(column->tag());
        if (toLower(tag) == u"icon")
            chIsIconic->setValue(CheckBox::kChecked);
        else if (!tag.empty())
            txtFormat->setText(tag);
    });
    // Reached even if some steps failed with automation errors, so storing is not left switched
    // off.
    m_loading = false;
}

void PageListView::StoreColumn() {
    try {
        // Does nothing while ShowColumn fills the fields or when there is no column to write to.
        if (m_loading || !m_columns || scrColumns->max() <= 0) return;
        const int32_t index = scrColumns->value();
        if (index < 1 || index > m_columns->count()) return;
        auto column = m_columns->item(index);
        // Set before the first write, so a refusal further down still leaves the page marked as
        // changed.
        setChanged(true);
        column->setText(txtColumnCaption->text());
        Text key = txtFieldName->text();
        // The plain field name goes in first; for an icon column with a text field the joined key
        // replaces it below.
        column->setKey(key);
        const Text& field = txtFieldName->text();
        struct Role {
            Text& copy;
            const CheckBox& box;
        };
        Role roles[] = {{m_checkField, *chkIscheckbox},
                        {m_keyField, *chkIsKey},
                        {m_toolTipField, *chkIstooltip}};
        for (Role& role : roles) {
            // A checked box moves the role to this field, taking it from whichever field had it.
            // An unchecked box clears the role only if it names this field: with the key role on
            // "ID", storing a column "Name" leaves it alone, while storing "id" unchecked clears
            // it.
            if (role.box.value() == CheckBox::kChecked)
                role.copy = field;
            else if (equalsNoCase(field, role.copy))
                role.copy.clear();
        }
        column->setAlignment(cmbAlign->listIndex());
        Text width = txtWidth->text();
        // leadingNumber knows only the point, so "1200,5" becomes "1200.5" first. An empty width
        // is stored as 0.
        for (auto& c : width)
            if (c == u',') c = u'.';
        column->setWidth(leadingNumber(width));
        // Emptied first, so that a blank format or a cleared icon box leaves no earlier tag
        // behind.
        column->setTag(Variant(Text()));
        if (chIsIconic->value() == CheckBox::kChecked) {
            column->setTag(Variant(Text(u"icon")));
            const Text textField = trimmed(txtTxtFielName->text());
            // This is the form KeyPart takes apart again when the column is next shown.
            if (!textField.empty()) column->setKey(trimmed(key) + u"+" + textField);
        } else {
            const Text format = trimmed(txtFormat->text());
            if (!format.empty()) column->setTag(Variant(format));
        }
    } catch (const AutomationError&) {
        // Stops at the first refusal (a key another column has, say); what was set stays.
    }
}

void PageListView::roleClicked(CheckBox& clicked, CheckBox& other1, CheckBox& other2) {
    // A checked box locks the other two, and unchecking it frees them. The store follows so that
    // the role copies match the boxes.
    const bool free = clicked.value() != CheckBox::kChecked;
    other1.setEnabled(free);
    other2.setEnabled(free);
    StoreColumn();
}

// Icon columns take a text field and others a format, so only one of the two is visible at a time.
// The tag is rewritten to match by the store at the end.
void PageListView::iconClicked() {
    const bool icon = chIsIconic->value() == CheckBox::kChecked;
    lblTxtFieldName->setVisible(icon);
    txtTxtFielName->setVisible(icon);
    lblFormat->setVisible(!icon);
    txtFormat->setVisible(!icon);
    lblFieldName->setCaption(icon ? u"Icon Field name:" : u"Field name:");
    StoreColumn();
}

void PageListView::insertColumn() {
    if (!m_columns) return;
    // After the current column; on a list view without columns (where the scroll bar still holds
    // 1) the new column is the first.
    const int32_t count = m_columns->count();
    // With three columns and the second current, the new one becomes number 3.
    const int32_t position = count == 0 ? 1 : scrColumns->value() + 1;
    HeaderInit init;
    init.index = position;
    init.width = kNewColumnWidth;
    init.alignment = kAlignLeft;
    m_columns->add(init);
    // The range is widened before the move, because the new position can lie one past the old
    // maximum.
    scrColumns->setMax(m_columns->count());
    // Moving the bar shows the column through its change event. If the bar is already there, as
    // with the first column of an empty list, no move happens and the column is shown directly.
    if (scrColumns->value() != position)
        scrColumns->setValue(position);
    else
        ShowColumn(position);
}

void PageListView::removeColumn() {
    if (!m_columns || m_columns->count() < 1) return;
    m_columns->remove(Variant(scrColumns->value()));
    scrColumns->setMax(m_columns->count());
    // The bar can keep its number while another column takes that place: removing 2 of 3 shows the
    // former third as number 2. After the last column is gone, ShowColumn blanks and disables the
    // fields.
    ShowColumn(scrColumns->value());
}

}  // namespace zt
