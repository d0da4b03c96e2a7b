/*
 * Presents a ListView to Qt's views as a flat table, with rows as items and columns as headers. It
 * keeps no copy of the texts or states: data and headerData read the list at each call. As an
 * observer of the list, it turns the list's notices into Qt's begin/end calls and its own signals.
 * The notices must arrive in pairs around the change, because Qt requires the begin call while the
 * old row count still holds. While resetDepth_ is above zero the single notices are held back,
 * since the reset makes Qt read everything again.
 */
#include "platform/desktop/ListViewModel.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <cassert>

#include "platform/desktop/QtText.h"
#include "platform/listview/ColumnHeaders.h"
#include "platform/listview/ImageList.h"
#include "platform/listview/ListView.h"
#include "platform/listview/OleColor.h"

namespace zt {

namespace {

QColor toQColor(OleColor c) {
    Rgb rgb = resolveOleColor(c);
    return QColor(rgb.r, rgb.g, rgb.b);
}

// An unknown value falls back to left, so a cell always has a valid alignment.
Qt::Alignment toQtAlignment(int32_t alignment) {
    switch (alignment) {
        case kAlignRight:
            return Qt::AlignRight | Qt::AlignVCenter;
        case kAlignCenter:
            return Qt::AlignHCenter | Qt::AlignVCenter;
        default:
            return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

}  // namespace

ListViewModel::ListViewModel(std::shared_ptr<ListView> list, QObject* parent)
    : QAbstractItemModel(parent), list_(std::move(list)) {
    assert(list_ && "a list view model needs a list view");
    // The list gets a plain pointer to this model, so the destructor must take it back. list_
    // shares ownership, which keeps the list alive until then.
    list_->addObserver(this);
}

ListViewModel::~ListViewModel() { list_->removeObserver(this); }

QModelIndex ListViewModel::index(int row, int column, const QModelIndex& parent) const {
    // A valid parent means a child of a cell, and a flat table has none. The range check also
    // keeps stale positions from becoming indexes.
    if (parent.isValid() || row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
        return {};
    return createIndex(row, column);
}

QModelIndex ListViewModel::parent(const QModelIndex&) const { return {}; }

int ListViewModel::rowCount(const QModelIndex& parent) const {
    // Zero below a valid index is what tells Qt that rows have no children.
    return parent.isValid() ? 0 : list_->rowCount();
}

int ListViewModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : list_->headerCount();
}

Qt::ItemFlags ListViewModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    // Only the first column, which stands for the row itself, carries the check box.
    if (index.column() == 0 && list_->checkboxes()) f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant ListViewModel::data(const QModelIndex& index, int role) const {
    // An index can outlive the row it was made for, so the range is tested again before the list
    // is asked.
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) return {};
    const int32_t row = index.row();
    const int32_t cell = index.column();  // 0 the row itself, n cell n
    switch (role) {
        case Qt::DisplayRole:
            return toQString(cell == 0 ? list_->rowText(row) : list_->cellText(row, cell));
        case Qt::DecorationRole: {
            Text key = cell == 0 ? list_->rowSmallIcon(row) : list_->cellReportIcon(row, cell);
            if (key.empty()) return {};
            QPixmap pixmap =
                rowPictures_.pixmap(list_->smallIcons(), key, list_->rowFlags(row).ghosted);
            if (pixmap.isNull()) return {};
            // An empty variant, not a null pixmap, stands for a cell without a picture.
            return pixmap;
        }
        case Qt::FontRole: {
            bool bold = cell == 0 ? list_->rowFlags(row).bold : list_->cellBold(row, cell);
            if (!bold) return {};
            QFont font;
            // Only the weight is set; Qt's standard delegate takes family and size from the view's
            // font.
            font.setBold(true);
            return font;
        }
        case Qt::ForegroundRole:
            return QBrush(
                toQColor(cell == 0 ? list_->rowForeColor(row) : list_->cellForeColor(row, cell)));
        case Qt::ToolTipRole: {
            // The tip belongs to the row, so it is the same in whichever column the mouse rests.
            Text tip = list_->rowToolTip(row);
            if (tip.empty()) return {};
            return toQString(tip);
        }
        case Qt::CheckStateRole:
            // With an empty variant Qt's delegate draws no box, whereas Unchecked would draw an
            // empty one.
            if (cell != 0 || !list_->checkboxes()) return {};
            return list_->rowFlags(row).checked ? Qt::Checked : Qt::Unchecked;
        case Qt::TextAlignmentRole:
            // The first column is left-aligned whatever its header says.
            if (cell == 0) return QVariant::fromValue(toQtAlignment(kAlignLeft));
            // Headers count from 1 and cells from 0, so cell 2 takes its alignment from header 3.
            return QVariant::fromValue(
                toQtAlignment(list_->columnHeaders()->item(cell + 1)->alignment()));
        default:
            return {};
    }
}

QVariant ListViewModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return {};
    // Qt's section 0 is header 1; the check above keeps the number within the collection.
    auto header = list_->columnHeaders()->item(section + 1);
    switch (role) {
        case Qt::DisplayRole:
            return toQString(header->text());
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(toQtAlignment(header->alignment()));
        case Qt::DecorationRole: {
            Text key = header->icon();
            if (key.empty()) return {};
            QPixmap pixmap = headerPictures_.pixmap(list_->columnHeaderIcons(), key);
            if (pixmap.isNull()) return {};
            return pixmap;
        }
        case kHeaderWidthRole:
            return header->width();
        default:
            return {};
    }
}

void ListViewModel::allDataChanged() {
    int rows = rowCount(), columns = columnCount();
    // Without rows or columns the corner indexes would be invalid. Headers are announced
    // separately, as they exist even when the list is empty.
    if (rows > 0 && columns > 0) emit dataChanged(index(0, 0), index(rows - 1, columns - 1));
    if (columns > 0) emit headerDataChanged(Qt::Horizontal, 0, columns - 1);
}

// Resets nest (a clear inside a header reset, say); Qt hears only the outermost one.
void ListViewModel::beginReset() {
    // For a nested pair the depth runs 1, 2, 1, 0: Qt's begin goes out on the step to 1 and its
    // end on the step to 0.
    if (resetDepth_++ == 0) beginResetModel();
}

void ListViewModel::endReset() {
    assert(resetDepth_ > 0 && "endReset without beginReset");
    if (--resetDepth_ > 0) return;
    endResetModel();
    // Widths and selection may have changed unannounced during the reset, so both are reported
    // once it is over. -1 is sent in place of a single column number.
    emit headerWidthsChanged(-1);
    emit listSelectionChanged();
}

void ListViewModel::rowsAboutToBeInserted(int32_t first, int32_t last) {
    // Qt does not allow an insertion to open inside a model reset. The depth must be the same at
    // the matching rowsInserted, or begin and end would not pair up.
    if (resetDepth_ == 0) beginInsertRows({}, first, last);
}

void ListViewModel::rowsInserted(int32_t, int32_t) {
    if (resetDepth_ == 0) endInsertRows();
}

void ListViewModel::rowsAboutToBeRemoved(int32_t first, int32_t last) {
    if (resetDepth_ == 0) beginRemoveRows({}, first, last);
}

void ListViewModel::rowsRemoved(int32_t, int32_t) {
    if (resetDepth_ == 0) endRemoveRows();
}

// In a list of five, moving row 1 to 3 passes destination 4 to Qt, while moving 3 to 1 passes 1.
// moving_ records whether Qt accepted the move, as endMoveRows may follow only an accepted
// beginMoveRows.
void ListViewModel::rowAboutToBeMoved(int32_t from, int32_t to) {
    // Qt counts the destination before the move: below the row it is one further on.
    moving_ = resetDepth_ == 0 && from != to &&
              beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
}

void ListViewModel::rowMoved(int32_t, int32_t) {
    if (moving_) endMoveRows();
    moving_ = false;
}

void ListViewModel::rowChanged(int32_t row) {
    if (resetDepth_ > 0) return;
    int columns = columnCount();
    // Rows outside the table are ignored, and with no columns there is no cell to report.
    if (row >= 0 && row < rowCount() && columns > 0)
        emit dataChanged(index(row, 0), index(row, columns - 1));
}

void ListViewModel::headersAboutToBeReset() { beginReset(); }

void ListViewModel::headersReset() { endReset(); }

void ListViewModel::headerChanged(int32_t column) {
    if (resetDepth_ > 0 || column < 0 || column >= columnCount()) return;
    emit headerDataChanged(Qt::Horizontal, column, column);
    // The alignment of a header is also the alignment of its column's cells.
    int rows = rowCount();
    if (rows > 0) emit dataChanged(index(0, column), index(rows - 1, column));
    // The notice does not say which property changed, so the width is reported along with text and
    // alignment.
    emit headerWidthsChanged(column);
}

void ListViewModel::selectionChanged() {
    // Nothing is lost during a reset, because endReset sends this signal itself.
    if (resetDepth_ == 0) emit listSelectionChanged();
}

void ListViewModel::propertiesChanged() {
    if (resetDepth_ > 0) return;
    // A property such as the check boxes affects what data returns across the rows, so the cells
    // are announced before the general signal.
    allDataChanged();
    emit listPropertiesChanged();
}

void ListViewModel::ensureVisibleRequested(int32_t row) {
    // Held back during a reset, while row numbers are not yet settled for Qt.
    if (resetDepth_ == 0) emit scrollToRowRequested(row);
}

void ListViewModel::refreshRequested() {
    if (resetDepth_ == 0) emit repaintRequested();
}

}  // namespace zt
