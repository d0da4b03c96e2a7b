#include "platform/listview/ListItems.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/listview/ListSubItems.h"
#include "platform/listview/ListViewErrors.h"
#include "platform/listview/detail/Dispatch.h"
#include "platform/listview/detail/ListData.h"

namespace zt {

using detail::getter;
using detail::putter;
using detail::textArg;

// ---- ListItem -------------------------------------------------------------------------------

bool ListItem::valid() const { return data_->find(ref_) != nullptr; }

bool ListItem::sameRow(const ListItem& other) const {
    return data_ == other.data_ && ref_.slot == other.ref_.slot &&
           ref_.generation == other.ref_.generation && ref_.epoch == other.ref_.epoch && valid();
}

int32_t ListItem::index() const {
    data_->row(ref_);
    return data_->positionOfSlot(ref_.slot) + 1;
}

Text ListItem::text() const { return data_->row(ref_).text.text(); }
void ListItem::setText(TextView text) {
    data_->row(ref_);
    data_->setRowText(ref_.slot, text);
}
Text ListItem::key() const { return data_->row(ref_).key.text(); }
void ListItem::setKey(TextView key) {
    data_->row(ref_);
    data_->setRowKey(ref_.slot, key);
}
Variant ListItem::tag() const { return data_->tagOf(data_->row(ref_)); }
bool ListItem::nullTag() const { return (data_->row(ref_).bits & detail::kBitTagNull) != 0; }
void ListItem::setTag(Variant tag) {
    data_->row(ref_);
    data_->setRowTag(ref_.slot, std::move(tag));
}
Text ListItem::smallIcon() const { return Text(data_->smallIconOf(data_->row(ref_))); }
void ListItem::setSmallIcon(TextView key) {
    data_->row(ref_);
    data_->setRowSmallIcon(ref_.slot, key);
}
bool ListItem::selected() const { return (data_->row(ref_).bits & detail::kBitSelected) != 0; }
void ListItem::setSelected(bool on) {
    data_->row(ref_);
    data_->setSelected(ref_.slot, on);
}
Text ListItem::toolTipText() const { return Text(data_->toolTipOf(data_->row(ref_))); }
void ListItem::setToolTipText(TextView text) {
    data_->row(ref_);
    data_->setRowToolTip(ref_.slot, text);
}
bool ListItem::checked() const { return (data_->row(ref_).bits & detail::kBitChecked) != 0; }
void ListItem::setChecked(bool on) {
    data_->row(ref_);
    data_->setRowFlag(ref_.slot, detail::kBitChecked, on);
}
bool ListItem::bold() const { return (data_->row(ref_).bits & detail::kBitBold) != 0; }
void ListItem::setBold(bool on) {
    data_->row(ref_);
    data_->setRowFlag(ref_.slot, detail::kBitBold, on);
}
bool ListItem::ghosted() const { return (data_->row(ref_).bits & detail::kBitGhosted) != 0; }
void ListItem::setGhosted(bool on) {
    data_->row(ref_);
    data_->setRowFlag(ref_.slot, detail::kBitGhosted, on);
}
OleColor ListItem::foreColor() const { return data_->foreColorOf(data_->row(ref_)); }
void ListItem::setForeColor(OleColor color) {
    data_->row(ref_);
    data_->setRowForeColor(ref_.slot, color);
}
bool ListItem::ensureVisible() {
    data_->row(ref_);
    data_->ensureVisible(ref_.slot);
    return true;
}
std::shared_ptr<ListSubItems> ListItem::listSubItems() const {
    data_->row(ref_);
    return std::make_shared<ListSubItems>(data_, ref_);
}
Text ListItem::subItem(int32_t n) const {
    const auto& r = data_->row(ref_);
    if (n < 1)
        detail::ListData::fail(lverr::kIndexOutOfBounds,
                               u"Cell index " + decimalText(n) + u" is out of bounds");
    if (n > r.cellCount) return {};
    return r.cells[n - 1].text.text();
}
void ListItem::setSubItem(int32_t n, TextView text) {
    data_->row(ref_);
    data_->setSubItemText(ref_.slot, n, text);
}

const DispatchTable& ListItem::dispatchTable() const {
    using T = ListItem;
    static const DispatchTable table(
        u"IListItem", {getter<T>(u"Text", kDispidValue, [](T& s) -> Variant { return s.text(); }),
                       putter<T>(u"Text", kDispidValue,
                                 [](T& s, const Variant& v) { s.setText(textArg(v)); }),
                       getter<T>(u"Key", 1, [](T& s) -> Variant { return s.key(); }),
                       putter<T>(u"Key", 1, [](T& s, const Variant& v) { s.setKey(textArg(v)); }),
                       getter<T>(u"Tag", 2, [](T& s) -> Variant { return s.tag(); }),
                       putter<T>(
                           u"Tag", 2, [](T& s, const Variant& v) { s.setTag(v); },
                           InvokeKind::Let | InvokeKind::Set),
                       getter<T>(u"SmallIcon", 3, [](T& s) -> Variant { return s.smallIcon(); }),
                       putter<T>(u"SmallIcon", 3,
                                 [](T& s, const Variant& v) { s.setSmallIcon(textArg(v)); }),
                       getter<T>(u"Selected", 4, [](T& s) -> Variant { return s.selected(); }),
                       putter<T>(u"Selected", 4,
                                 [](T& s, const Variant& v) { s.setSelected(toBool(v)); }),
                       getter<T>(u"ToolTipText", 5,
                                 [](T& s) -> Variant { return s.toolTipText(); }),
                       putter<T>(u"ToolTipText", 5,
                                 [](T& s, const Variant& v) { s.setToolTipText(textArg(v)); }),
                       getter<T>(u"Checked", 6, [](T& s) -> Variant { return s.checked(); }),
                       putter<T>(u"Checked", 6,
                                 [](T& s, const Variant& v) { s.setChecked(toBool(v)); }),
                       getter<T>(u"Bold", 7, [](T& s) -> Variant { return s.bold(); }),
                       putter<T>(u"Bold", 7, [](T& s, const Variant& v) { s.setBold(toBool(v)); }),
                       getter<T>(u"Ghosted", 8, [](T& s) -> Variant { return s.ghosted(); }),
                       putter<T>(u"Ghosted", 8,
                                 [](T& s, const Variant& v) { s.setGhosted(toBool(v)); }),
                       getter<T>(u"ForeColor", 9,
                                 [](T& s) -> Variant { return oleColorToVariant(s.foreColor()); }),
                       putter<T>(
                           u"ForeColor", 9,
                           [](T& s, const Variant& v) { s.setForeColor(oleColorFromVariant(v)); }),
                       {u"EnsureVisible", 10, InvokeKind::Method, false,
                        [](Object& s, Args& a) -> Variant {
                            requireArgs(a, 0, 0, u"EnsureVisible");
                            return static_cast<T&>(s).ensureVisible();
                        }},
                       getter<T>(
                           u"ListSubItems", 11, [](T& s) -> Variant { return s.listSubItems(); },
                           InvokeKind::Get | InvokeKind::Method),
                       getter<T>(u"Index", 12, [](T& s) -> Variant { return s.index(); }),
                       {u"SubItems", 13, InvokeKind::Get | InvokeKind::Method, false,
                        [](Object& s, Args& a) -> Variant {
                            requireArgs(a, 1, 1, u"SubItems");
                            return static_cast<T&>(s).subItem(toInt32(a[0]));
                        }},
                       {u"SubItems", 13, InvokeKind::Let, false, [](Object& s, Args& a) -> Variant {
                            requireArgs(a, 2, 2, u"SubItems");
                            static_cast<T&>(s).setSubItem(toInt32(a[0]), textArg(a[1]));
                            return {};
                        }}});
    return table;
}

// ---- ListItems ------------------------------------------------------------------------------

int32_t ListItems::count() const { return data_->rowCount(); }

std::shared_ptr<ListItem> ListItems::add(TextView text) { return add(std::nullopt, {}, text, {}); }

std::shared_ptr<ListItem> ListItems::add(std::optional<int32_t> index, TextView key, TextView text,
                                         TextView smallIcon) {
    std::optional<int32_t> index0;
    if (index) index0 = *index - 1;
    uint32_t slot = data_->addRow(index0, key, text, smallIcon);
    return std::make_shared<ListItem>(data_, data_->refOf(slot));
}

std::shared_ptr<ListItem> ListItems::item(const Variant& indexOrKey) const {
    return std::make_shared<ListItem>(data_, data_->refOf(data_->slotOf(indexOrKey)));
}

std::shared_ptr<ListItem> ListItems::item(int32_t index) const {
    return std::make_shared<ListItem>(data_, data_->refOf(data_->slotOfIndex(index)));
}

std::shared_ptr<ListItem> ListItems::itemByKey(TextView key) const { return item(Variant(key)); }

std::shared_ptr<ListItem> ListItems::find(TextView key) const {
    uint32_t s = data_->slotOfKey(key);
    if (s == detail::kNoSlot) return nullptr;
    return std::make_shared<ListItem>(data_, data_->refOf(s));
}

void ListItems::remove(const Variant& indexOrKey) { data_->removeRow(data_->slotOf(indexOrKey)); }

void ListItems::clear() { data_->clearRows(); }

std::shared_ptr<Enumerator> ListItems::newEnum() const {
    std::vector<Variant> v;
    v.reserve(data_->listOrder().size());
    for (uint32_t s : data_->listOrder())
        v.emplace_back(std::make_shared<ListItem>(data_, data_->refOf(s)));
    return std::make_shared<Enumerator>(std::move(v));
}

// ---- building rows without handles ----------------------------------------------------------

void ListItems::reserve(size_t rows) { data_->reserveRows(rows); }

void ListItems::reserveKeys(size_t rows) { data_->reserveKeys(rows); }

KeyHint ListItems::prefetchKey(TextView key) const { return KeyHint{data_->prefetchKey(key)}; }

void ListItems::shareText(TextView text) { data_->shareText(text); }

RowRef ListItems::addRow(TextView text) {
    return data_->refOf(data_->addRow(std::nullopt, {}, text, {}));
}

RowRef ListItems::appendRow(const RowDraft& row) { return data_->refOf(data_->appendRow(row)); }

namespace {
// The slot of a live row (error 91 when it is gone); with a cell n, error 9 unless the row has
// it, as ListSubItems::item has it.
uint32_t liveSlot(detail::ListData& d, const RowRef& row) {
    d.row(row);
    return row.slot;
}
uint32_t liveSlot(detail::ListData& d, const RowRef& row, int32_t n) {
    d.row(row);
    d.requireCell(row.slot, n);
    return row.slot;
}
}  // namespace

void ListItems::setRowText(const RowRef& row, TextView text) {
    data_->setRowText(liveSlot(*data_, row), text);
}
void ListItems::setRowTag(const RowRef& row, Variant tag) {
    data_->setRowTag(liveSlot(*data_, row), std::move(tag));
}
void ListItems::setRowTagText(const RowRef& row, TextView tag) {
    data_->setRowTagText(liveSlot(*data_, row), tag);
}
void ListItems::setRowNullTag(const RowRef& row, TextView nullText) {
    data_->setRowTagText(liveSlot(*data_, row), nullText, true);
}
void ListItems::setRowKey(const RowRef& row, TextView key) {
    data_->setRowKey(liveSlot(*data_, row), key);
}
void ListItems::setRowSmallIcon(const RowRef& row, TextView key) {
    data_->setRowSmallIcon(liveSlot(*data_, row), key);
}
void ListItems::setRowSelected(const RowRef& row, bool on) {
    data_->setSelected(liveSlot(*data_, row), on);
}
void ListItems::setRowToolTipText(const RowRef& row, TextView text) {
    data_->setRowToolTip(liveSlot(*data_, row), text);
}
void ListItems::setRowChecked(const RowRef& row, bool on) {
    data_->setRowFlag(liveSlot(*data_, row), detail::kBitChecked, on);
}
void ListItems::setRowBold(const RowRef& row, bool on) {
    data_->setRowFlag(liveSlot(*data_, row), detail::kBitBold, on);
}
void ListItems::setRowGhosted(const RowRef& row, bool on) {
    data_->setRowFlag(liveSlot(*data_, row), detail::kBitGhosted, on);
}
void ListItems::setRowForeColor(const RowRef& row, OleColor color) {
    data_->setRowForeColor(liveSlot(*data_, row), color);
}

void ListItems::reserveCells(const RowRef& row, int32_t cells) {
    data_->reserveCells(liveSlot(*data_, row), cells);
}
int32_t ListItems::cellCount(const RowRef& row) const { return data_->row(row).cellCount; }
int32_t ListItems::addCell(const RowRef& row, TextView text) {
    return static_cast<int32_t>(data_->addCell(liveSlot(*data_, row), text));
}
void ListItems::setCellText(const RowRef& row, int32_t n, TextView text) {
    data_->setCellText(liveSlot(*data_, row, n), n, text);
}
void ListItems::setCellTag(const RowRef& row, int32_t n, Variant tag) {
    data_->setCellTag(liveSlot(*data_, row, n), n, std::move(tag));
}
void ListItems::setCellTagText(const RowRef& row, int32_t n, TextView tag) {
    data_->setCellTagText(liveSlot(*data_, row, n), n, tag);
}
void ListItems::setCellNullTag(const RowRef& row, int32_t n, TextView nullText) {
    data_->setCellTagText(liveSlot(*data_, row, n), n, nullText, true);
}
void ListItems::setCellReportIcon(const RowRef& row, int32_t n, TextView key) {
    data_->setCellReportIcon(liveSlot(*data_, row, n), n, key);
}
void ListItems::setCellBold(const RowRef& row, int32_t n, bool on) {
    data_->setCellBold(liveSlot(*data_, row, n), n, on);
}
void ListItems::setCellForeColor(const RowRef& row, int32_t n, OleColor color) {
    data_->setCellForeColor(liveSlot(*data_, row, n), n, color);
}

// ---- RowBuilder -----------------------------------------------------------------------------

RowBuilder::RowBuilder(ListItems& items, RowRef row)
    : data_(items.data_.get()),
      removals_(&data_->removals()),
      row_(row),
      checkedAt_(*removals_ - 1) {}

void RowBuilder::recheck() const {
    data_->row(row_);
    checkedAt_ = *removals_;
}

uint32_t RowBuilder::cellSlot(int32_t n) const {
    const uint32_t s = slot();
    data_->requireCell(s, n);
    return s;
}

void RowBuilder::setText(TextView text) { data_->setRowText(slot(), text); }
void RowBuilder::setTag(Variant tag) { data_->setRowTag(slot(), std::move(tag)); }
void RowBuilder::setTagText(TextView tag) { data_->setRowTagText(slot(), tag); }
void RowBuilder::setTagDate(Date tag) { data_->setRowTagDate(slot(), tag); }
void RowBuilder::setNullTag(TextView nullText) { data_->setRowTagText(slot(), nullText, true); }
void RowBuilder::setKey(TextView key) { data_->setRowKey(slot(), key); }

void RowBuilder::setKey(TextView key, KeyHint hint) { data_->setRowKey(slot(), key, hint.hash); }
void RowBuilder::setSmallIcon(TextView key) { data_->setRowSmallIcon(slot(), key); }
void RowBuilder::setSelected(bool on) { data_->setSelected(slot(), on); }
void RowBuilder::setToolTipText(TextView text) { data_->setRowToolTip(slot(), text); }
void RowBuilder::setChecked(bool on) { data_->setRowFlag(slot(), detail::kBitChecked, on); }
void RowBuilder::setBold(bool on) { data_->setRowFlag(slot(), detail::kBitBold, on); }
void RowBuilder::setGhosted(bool on) { data_->setRowFlag(slot(), detail::kBitGhosted, on); }
void RowBuilder::setForeColor(OleColor color) { data_->setRowForeColor(slot(), color); }
void RowBuilder::reserveCells(int32_t cells) { data_->reserveCells(slot(), cells); }
int32_t RowBuilder::cellCount() const { return data_->rowAt(slot()).cellCount; }
int32_t RowBuilder::addCell(TextView text) {
    return static_cast<int32_t>(data_->addCell(slot(), text));
}
int32_t RowBuilder::addCell(TextView text, TextView tag) {
    return static_cast<int32_t>(data_->addCell(slot(), text, tag, false));
}
int32_t RowBuilder::addCell(TextView text, Date tag) {
    return static_cast<int32_t>(data_->addCell(slot(), text, tag));
}
int32_t RowBuilder::addNullCell(TextView nullText) {
    return static_cast<int32_t>(data_->addCell(slot(), nullText, nullText, true));
}
void RowBuilder::setCellText(int32_t n, TextView text) {
    data_->setCellText(cellSlot(n), n, text);
}
void RowBuilder::setCellTag(int32_t n, Variant tag) {
    data_->setCellTag(cellSlot(n), n, std::move(tag));
}
void RowBuilder::setCellTagText(int32_t n, TextView tag) {
    data_->setCellTagText(cellSlot(n), n, tag);
}
void RowBuilder::setCellNullTag(int32_t n, TextView nullText) {
    data_->setCellTagText(cellSlot(n), n, nullText, true);
}
void RowBuilder::setCellReportIcon(int32_t n, TextView key) {
    data_->setCellReportIcon(cellSlot(n), n, key);
}
void RowBuilder::setCellBold(int32_t n, bool on) {
    data_->setCellBold(cellSlot(n), n, on);
}
void RowBuilder::setCellForeColor(int32_t n, OleColor color) {
    data_->setCellForeColor(cellSlot(n), n, color);
}

const DispatchTable& ListItems::dispatchTable() const {
    using T = ListItems;
    static const CollectionMembers c = collectionMembers<T>(
        [](T& s, const Variant& indexOrKey) { return s.item(indexOrKey); }, &T::count, &T::newEnum);
    static const DispatchTable table(
        u"IListItems",
        {c.item,
         c.count,
         // Add([Index], [Key], [Text], [Icon], [SmallIcon]); large icons are not kept, so Icon
         // must be left out.
         {u"Add", 2, InvokeKind::Method, false,
          [](Object& s, Args& a) -> Variant {
              requireArgs(a, 0, 5, u"Add");
              auto arg = [&](size_t i) -> Variant { return i < a.size() ? a[i] : Variant(); };
              std::optional<int32_t> index;
              if (!arg(0).isEmpty()) index = toInt32(arg(0));
              if (!arg(3).isEmpty() && !textArg(arg(3)).empty())
                  detail::ListData::fail(lverr::kBadPropertyValue,
                                         u"Icon refused: the list view has no Icons image list");
              return static_cast<T&>(s).add(index, textArg(arg(1)), textArg(arg(2)),
                                            textArg(arg(4)));
          }},
         method<T>(u"Remove", 3, [](T& s, const Variant& v) { s.remove(v); }),
         method<T>(u"Clear", 4, [](T& s) { s.clear(); }),
         c.newEnum});
    return table;
}

}  // namespace zt
