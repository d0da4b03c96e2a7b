/*
 * Gives access to the cells of one row, through a handle on a single cell and a collection that
 * makes such handles. Neither keeps cell contents: they share the list's data and name the row by
 * its RowRef, and the handle adds a fixed cell index. Reads and writes look the row up first and
 * then reach the cell by slot and index, so the state stays in ListData. The two dispatch tables
 * offer the same members by name and number, converting Variants on the way in and out.
 */
#include "platform/listview/ListSubItems.h"

#include <cmath>

#include "platform/listview/ListViewErrors.h"
#include "platform/listview/detail/Dispatch.h"
#include "platform/listview/detail/ListData.h"

namespace zt {

using detail::getter;
using detail::putter;
using detail::textArg;

// ---- ListSubItem ----------------------------------------------------------------------------

bool ListSubItem::valid() const {
    // find() answers null for a row that is gone, where row() would raise, so a caller can test a
    // handle without handling an error.
    const auto* r = data_->find(row_);
    return r && index_ <= r->cellCount;
}

Text ListSubItem::text() const {
    // Called for its check, the result being unused: a slot number alone cannot tell this row from
    // a later one stored in the same place. The members below that begin with this line need it
    // for the same reason, and it must stay ahead of the use of row_.slot.
    data_->row(row_);
    return data_->cell(row_.slot, index_).text.text();
}
void ListSubItem::setText(TextView text) {
    data_->row(row_);
    data_->setCellText(row_.slot, index_, text);
}
Variant ListSubItem::tag() const {
    data_->row(row_);
    return data_->tagOf(data_->cell(row_.slot, index_));
}
bool ListSubItem::nullTag() const {
    data_->row(row_);
    return (data_->cell(row_.slot, index_).bits & detail::kBitTagNull) != 0;
}
void ListSubItem::setTag(Variant tag) {
    data_->row(row_);
    data_->setCellTag(row_.slot, index_, std::move(tag));
}
Text ListSubItem::reportIcon() const {
    data_->row(row_);
    return Text(data_->reportIconOf(data_->cell(row_.slot, index_)));
}
void ListSubItem::setReportIcon(TextView key) {
    data_->row(row_);
    data_->setCellReportIcon(row_.slot, index_, key);
}
bool ListSubItem::bold() const {
    data_->row(row_);
    return (data_->cell(row_.slot, index_).bits & detail::kBitBold) != 0;
}
void ListSubItem::setBold(bool on) {
    data_->row(row_);
    data_->setCellBold(row_.slot, index_, on);
}
OleColor ListSubItem::foreColor() const {
    data_->row(row_);
    return data_->foreColorOf(data_->cell(row_.slot, index_));
}
void ListSubItem::setForeColor(OleColor color) {
    data_->row(row_);
    data_->setCellForeColor(row_.slot, index_, color);
}

const DispatchTable& ListSubItem::dispatchTable() const {
    using T = ListSubItem;
    static const DispatchTable table(
        u"IListSubItem",
        {getter<T>(u"Text", kDispidValue, [](T& s) -> Variant { return s.text(); }),
         putter<T>(u"Text", kDispidValue, [](T& s, const Variant& v) { s.setText(textArg(v)); }),
         getter<T>(u"Tag", 1, [](T& s) -> Variant { return s.tag(); }),
         putter<T>(
             u"Tag", 1, [](T& s, const Variant& v) { s.setTag(v); },
             InvokeKind::Let | InvokeKind::Set),
         getter<T>(u"ReportIcon", 2, [](T& s) -> Variant { return s.reportIcon(); }),
         putter<T>(u"ReportIcon", 2, [](T& s, const Variant& v) { s.setReportIcon(textArg(v)); }),
         getter<T>(u"Bold", 3, [](T& s) -> Variant { return s.bold(); }),
         putter<T>(u"Bold", 3, [](T& s, const Variant& v) { s.setBold(toBool(v)); }),
         getter<T>(u"ForeColor", 4,
                   [](T& s) -> Variant { return oleColorToVariant(s.foreColor()); }),
         putter<T>(u"ForeColor", 4,
                   [](T& s, const Variant& v) { s.setForeColor(oleColorFromVariant(v)); }),
         getter<T>(u"Index", 5, [](T& s) -> Variant { return s.index(); })});
    return table;
}

// ---- ListSubItems ---------------------------------------------------------------------------

int32_t ListSubItems::count() const { return data_->row(row_).cellCount; }

std::shared_ptr<ListSubItem> ListSubItems::add(TextView text) {
    data_->row(row_);
    // addCell returns the new cell's index, which is all the handle needs, since cells are only
    // appended and an index never shifts.
    auto n = static_cast<int32_t>(data_->addCell(row_.slot, text));
    return std::make_shared<ListSubItem>(data_, row_, n);
}

std::shared_ptr<ListSubItem> ListSubItems::item(int32_t index) const {
    const auto& r = data_->row(row_);
    // With three cells, 1 to 3 pass while 0 and 4 are refused. An empty row refuses every index.
    if (index < 1 || index > r.cellCount)
        detail::ListData::fail(lverr::kIndexOutOfBounds,
                               u"Cell index " + decimalText(index) + u" is out of bounds");
    return std::make_shared<ListSubItem>(data_, row_, index);
}

std::shared_ptr<ListSubItem> ListSubItems::item(const Variant& index) const {
    // Text is refused before the conversion to a number, so "2" is taken as a key and not as the
    // second cell.
    if (index.isText()) detail::ListData::fail(lverr::kKeyNotFound, u"Cells have no keys");
    if (index.isNull() || index.isObject() || index.isEmpty())
        detail::ListData::fail(lverr::kBadIndex, u"A cell index must be a number");
    // Under the default rounding mode halves go to the even neighbour: 2.5 gives cell 2 and 3.5
    // gives cell 4.
    double r = std::nearbyint(toDouble(index));
    // Written as a negated range test so that NaN, which fails both comparisons, is refused too.
    // It must precede the cast, which is undefined for a double outside the int32_t range.
    if (!(r >= -2147483648.0 && r <= 2147483647.0))
        detail::ListData::fail(lverr::kIndexOutOfBounds, u"Cell index is out of bounds");
    return item(static_cast<int32_t>(r));
}

std::shared_ptr<Enumerator> ListSubItems::newEnum() const {
    // The handles are made up front, so the enumeration covers the cells present now; a cell
    // appended during the loop is not visited.
    std::vector<Variant> v;
    int32_t n = count();
    for (int32_t i = 1; i <= n; ++i) v.emplace_back(std::make_shared<ListSubItem>(data_, row_, i));
    return std::make_shared<Enumerator>(std::move(v));
}

const DispatchTable& ListSubItems::dispatchTable() const {
    using T = ListSubItems;
    static const CollectionMembers c = collectionMembers<T>(
        [](T& s, const Variant& index) { return s.item(index); }, &T::count, &T::newEnum);
    static const DispatchTable table(
        u"IListSubItems",
        {c.item,
         c.count,
         // Add([Index], [Key], [Text], [ReportIcon], [ToolTipText]): cells are appended, have no
         // keys and no tool tips of their own.
         {u"Add", 2, InvokeKind::Method, false,
          [](Object& s, Args& a) -> Variant {
              requireArgs(a, 0, 5, u"Add");
              auto& self = static_cast<T&>(s);
              // Trailing arguments may be left out; they then read as an Empty Variant instead of
              // running past the end of the list.
              auto arg = [&](size_t i) -> Variant { return i < a.size() ? a[i] : Variant(); };
              // With three cells the only index accepted is 4. An Empty index skips the test and
              // means the end as well.
              if (!arg(0).isEmpty() && toInt32(arg(0)) != self.count() + 1)
                  detail::ListData::fail(lverr::kInvalidCall,
                                         u"Cells can only be added at the end");
              if (!textArg(arg(1)).empty())
                  detail::ListData::fail(lverr::kInvalidCall, u"Cells have no keys");
              if (!textArg(arg(4)).empty())
                  detail::ListData::fail(lverr::kInvalidCall, u"Cells have no tool tips");
              Text icon = textArg(arg(3));
              // Check the picture before the cell exists, so that a refusal adds nothing.
              detail::ListData::checkPictureKey(icon, self.data_->smallIcons(), u"SmallIcons");
              // The text is converted before add() runs, so a conversion that fails leaves the row
              // without a new cell.
              auto cell = self.add(textArg(arg(2)));
              if (!icon.empty()) cell->setReportIcon(icon);
              return cell;
          }},
         c.newEnum});
    return table;
}

}  // namespace zt
