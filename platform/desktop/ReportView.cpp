/*
 * Draws a model as a table of equally high rows under a header, without keeping anything per row.
 * The height is measured from the first row and cached in rowHeight_, and positions, hit tests,
 * scroll ranges and painting are computed from it, while the header supplies the columns' order,
 * widths and visibility. Model and header changes clear the cached height where needed and then go
 * through updateGeometries, which places the header and sets both scroll bars. The vertical bar
 * counts rows or pixels depending on the scroll mode, so the other methods work from
 * verticalOffset, which is in pixels.
 */
#include "platform/desktop/ReportView.h"

#include <QAccessible>
#include <QHeaderView>
#include <QHoverEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionHeader>
#include <algorithm>
#include <climits>

#include "platform/desktop/ReportViewAccessibility.h"

namespace zt {

namespace {

// Limits to half the int range, so that adding a height or a width to the result afterwards still
// fits in an int.
int clampToInt(qint64 v) {
    return static_cast<int>(std::clamp<qint64>(v, INT_MIN / 2, INT_MAX / 2));
}

// The header over the rows. A caption's alignment is taken the way the cells take theirs: left
// means the side the text starts from, so from right to left a caption stands at its section's
// right, above its column's texts (Qt's header draws Left at the left either way).
class ReportHeader : public QHeaderView {
  public:
    explicit ReportHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

  protected:
    void initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const override {
        QHeaderView::initStyleOptionForIndex(option, logicalIndex);
        option->textAlignment = QStyle::visualAlignment(option->direction, option->textAlignment);
    }
};

}  // namespace

ReportView::ReportView(QWidget* parent)
    : QAbstractItemView(parent), header_(new ReportHeader(this)) {
    // The static initialiser runs once per process, with the first view, so the factory is not
    // installed again for each further view.
    static const bool accessible = (QAccessible::installFactory(&reportViewAccessible), true);
    (void)accessible;
    header_->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setHorizontalScrollMode(ScrollPerPixel);
    setVerticalScrollMode(ScrollPerItem);
    auto relayout = [this] {
        updateGeometries();
        viewport()->update();
    };
    connect(header_, &QHeaderView::sectionResized, this, relayout);
    connect(header_, &QHeaderView::sectionMoved, this, relayout);
    connect(header_, &QHeaderView::sectionCountChanged, this, relayout);
    connect(header_, &QHeaderView::geometriesChanged, this, relayout);
    connect(header_, &QHeaderView::sectionHandleDoubleClicked, this,
            &ReportView::resizeColumnToContents);
    // The icon height can decide the row height, so it is measured again at the next use.
    connect(this, &QAbstractItemView::iconSizeChanged, this, [this] { rowHeight_ = -1; });
}

// The header is a child: it is hidden and destroyed after this view's part is gone, and what it
// signals then must not reach the view.
ReportView::~ReportView() { disconnect(header_, nullptr, this, nullptr); }

void ReportView::setModel(QAbstractItemModel* m) {
    // Without this the lambdas connected below would stay on the old model, and would be doubled
    // if that model were set again later.
    if (QAbstractItemModel* old = model()) disconnect(old, nullptr, this, nullptr);
    // The header first: the view's new selection model is handed on to it.
    header_->setModel(m);
    QAbstractItemView::setModel(m);
    rowHeight_ = -1;
    if (m) {
        // QAbstractItemView connects its own slots too; these only add the layout, which is
        // constant time: nothing is kept per row.
        connect(m, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex&, int first) {
            // The height comes from row 0, so only a removal that starts there makes the cached
            // value stale.
            if (first == 0) rowHeight_ = -1;
            layoutChanged();
        });
        connect(m, &QAbstractItemModel::rowsMoved, this, [this] {
            rowHeight_ = -1;
            layoutChanged();
        });
        connect(m, &QAbstractItemModel::layoutChanged, this, [this] {
            rowHeight_ = -1;
            layoutChanged();
        });
    }
    updateGeometries();
}

void ReportView::setSelectionModel(QItemSelectionModel* selectionModel) {
    QAbstractItemView::setSelectionModel(selectionModel);
    header_->setSelectionModel(selectionModel);
}

int ReportView::rowCount() const { return model() ? model()->rowCount(rootIndex()) : 0; }

int ReportView::columnCount() const { return model() ? model()->columnCount(rootIndex()) : 0; }

// Gives the one height shared by all rows, measured on first use; -1 in rowHeight_ means not
// known. With no rows, or no usable hint, it is the larger of font and icon height plus 4, so a
// font of 16 and icons of 20 give 24. The result is above zero, which the divisions by it in this
// class rely on.
int ReportView::rowHeight() const {
    if (rowHeight_ < 0) {
        int h = rowCount() > 0 ? sizeHintForRow(0) : 0;
        if (h <= 0) h = std::max(fontMetrics().height(), iconSize().height()) + 4;
        rowHeight_ = h;
    }
    return rowHeight_;
}

// Takes a y in the viewport. With an offset of 60 and rows of 20, y 25 is 85 / 20, row 4. Negative
// positions are sorted out before the division, which would round -5 / 20 to row 0. Below the last
// row the answer is -1.
int ReportView::rowAt(int y) const {
    const qint64 at = static_cast<qint64>(y) + verticalOffset();
    if (at < 0) return -1;
    const qint64 row = at / rowHeight();
    return row < rowCount() ? static_cast<int>(row) : -1;
}

// A viewport of 110 holds 5 whole rows of 20. The minimum of 1 keeps page moves going even when
// the viewport is lower than one row.
int ReportView::wholeRowsShown() const { return std::max(1, viewport()->height() / rowHeight()); }

int ReportView::firstRowShown() const {
    const int v = verticalScrollBar()->value();
    return verticalScrollMode() == ScrollPerItem ? v : v / rowHeight();
}

void ReportView::setAllColumnsShowFocus(bool enable) {
    if (allColumnsShowFocus_ == enable) return;
    allColumnsShowFocus_ = enable;
    viewport()->update();
}

void ReportView::layoutChanged() {
    updateGeometries();
    viewport()->update();
}

void ReportView::doItemsLayout() {
    // Cleared before the base call, because that call leads to updateGeometries, which measures
    // the height again.
    rowHeight_ = -1;
    QAbstractItemView::doItemsLayout();  // updateGeometries
    header_->doItemsLayout();
    viewport()->update();
}

void ReportView::reset() {
    QAbstractItemView::reset();
    rowHeight_ = -1;
    layoutChanged();
}

bool ReportView::isRowSelected(int row) const {
    return selectionModel() && selectionModel()->rowIntersectsSelection(row, rootIndex());
}

// Ranges may cover the same row in different columns, so rows are collected, sorted and made
// unique: ranges 0 to 2 and 1 to 3 give 0, 1, 2, 3.
QList<int> ReportView::selectedRows() const {
    QList<int> rows;
    if (!selectionModel()) return rows;
    for (const QItemSelectionRange& range : selectionModel()->selection())
        for (int r = range.top(); r <= range.bottom(); ++r) rows.append(r);
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

// Screen readers follow the current cell.
void ReportView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QAbstractItemView::currentChanged(current, previous);
    if (QAccessible::isActive() && current.isValid() && hasFocus()) {
        QAccessibleEvent event(this, QAccessible::Focus);
        // Children are numbered row by row, with one row's worth of numbers before the first data
        // row. With 3 columns, row 2 and column 1 give 3 * 3 + 1 = 10.
        event.setChild((current.row() + 1) * columnCount() + current.column());
        QAccessible::updateAccessibility(&event);
    }
}

void ReportView::rowsInserted(const QModelIndex& parent, int start, int end) {
    QAbstractItemView::rowsInserted(parent, start, end);
    // The new first row is now the one the height is taken from.
    if (start == 0) rowHeight_ = -1;
    layoutChanged();
}

// A change that starts at the first row may change the height of every row.
void ReportView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                             const QList<int>& roles) {
    if (topLeft.isValid() && topLeft.row() == 0 && topLeft.parent() == rootIndex()) {
        // This is -1 if the height was not measured yet; the comparison then differs and the
        // geometry is updated as well.
        const int before = rowHeight_;
        rowHeight_ = -1;
        if (rowHeight() != before) updateGeometries();
    }
    QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
}

int ReportView::horizontalOffset() const { return header_->offset(); }

// The scroll position in pixels for both modes: bar value 10 with rows of 20 is 200 when scrolling
// by item.
int ReportView::verticalOffset() const {
    const int v = verticalScrollBar()->value();
    if (verticalScrollMode() == ScrollPerPixel) return v;
    return clampToInt(static_cast<qint64>(v) * rowHeight());
}

// Only columns can be hidden; rows have no such state in this view.
bool ReportView::isIndexHidden(const QModelIndex& index) const {
    return header_->isSectionHidden(index.column());
}

// The cell's place in viewport coordinates: row 12 with rows of 20 and an offset of 200 starts at
// y 40. The sum is done in 64 bits, since row times height can exceed an int. An index that is
// invalid, hidden or from another model or parent gets an empty rectangle.
QRect ReportView::visualRect(const QModelIndex& index) const {
    if (!index.isValid() || index.model() != model() || index.parent() != rootIndex() ||
        isIndexHidden(index))
        return {};
    const int h = rowHeight();
    const qint64 y = static_cast<qint64>(index.row()) * h - verticalOffset();
    return QRect(header_->sectionViewportPosition(index.column()), clampToInt(y),
                 header_->sectionSize(index.column()), h);
}

// Both lookups take viewport coordinates and add the scroll offset themselves. A point beyond the
// last row or column gives an invalid index.
QModelIndex ReportView::indexAt(const QPoint& point) const {
    const int row = rowAt(point.y());
    const int column = header_->logicalIndexAt(point.x());
    if (row < 0 || column < 0) return {};
    return model()->index(row, column, rootIndex());
}

// Computes the wanted bar values without limiting them, because setValue keeps them within the
// range that updateGeometries has set. The vertical part works in rows or in pixels, the
// horizontal part in pixels.
void ReportView::scrollTo(const QModelIndex& index, ScrollHint hint) {
    if (!index.isValid() || index.model() != model()) return;
    // Vertically: the row, by the hint.
    QScrollBar* bar = verticalScrollBar();
    const int row = index.row();
    if (verticalScrollMode() == ScrollPerItem) {
        const int top = bar->value(), shown = wholeRowsShown();
        int value = top;
        switch (hint) {
            // Moves as little as possible. With top 10 and 5 rows shown, row 17 gives 13, so rows
            // 13 to 17 are in view; row 12 leaves the bar alone.
            case EnsureVisible:
                if (row < top)
                    value = row;
                else if (row >= top + shown)
                    value = row - shown + 1;
                break;
            case PositionAtTop:
                value = row;
                break;
            case PositionAtBottom:
                value = row - shown + 1;
                break;
            case PositionAtCenter:
                // With 5 rows shown, row 17 gives 15, which leaves two rows above it and two
                // below.
                value = row - (shown - 1) / 2;
                break;
        }
        bar->setValue(value);
    } else {
        // All of these are 64-bit, so row * h cannot overflow. With rows of 20 and a height of
        // 110, row 7 starts at 140, and from top 0 EnsureVisible gives 140 + 20 - 110 = 50.
        const qint64 h = rowHeight(), y = row * h, top = bar->value(),
                     height = viewport()->height();
        qint64 value = top;
        switch (hint) {
            case EnsureVisible:
                if (y < top)
                    value = y;
                else if (y + h > top + height)
                    value = y + h - height;
                break;
            case PositionAtTop:
                value = y;
                break;
            case PositionAtBottom:
                value = y + h - height;
                break;
            case PositionAtCenter:
                value = y - (height - h) / 2;
                break;
        }
        bar->setValue(clampToInt(value));
    }
    // Horizontally: the cell's column, as a tree view does.
    const int width = viewport()->width();
    const int offset = header_->offset();
    const int position = header_->sectionPosition(index.column());
    const int cellWidth = header_->sectionSize(index.column());
    // Apart from centring, the hint is ignored. A column wider than the view is aligned to its
    // start. One that ends beyond the view is moved just far enough: position 350, width 100 and a
    // view of 300 give 150.
    if (hint == PositionAtCenter)
        horizontalScrollBar()->setValue(position - (width - cellWidth) / 2);
    else if (position - offset < 0 || cellWidth > width)
        horizontalScrollBar()->setValue(position);
    else if (position - offset + cellWidth > width)
        horizontalScrollBar()->setValue(position - width + cellWidth);
}

// Steps through columns by visual position, so the cursor follows the order on screen after
// columns were moved. Without a current cell it starts from row 0 and the first section and still
// applies the step, so MoveDown then goes to row 1.
QModelIndex ReportView::moveCursor(CursorAction action, Qt::KeyboardModifiers) {
    const int rows = rowCount(), columns = columnCount();
    if (rows <= 0 || columns <= 0) return {};
    const QModelIndex current = currentIndex();
    int row = current.isValid() ? current.row() : 0;
    int visual = current.isValid() ? header_->visualIndex(current.column()) : 0;
    switch (action) {
        case MoveUp:
        case MovePrevious:
            --row;
            break;
        case MoveDown:
        case MoveNext:
            ++row;
            break;
        case MovePageUp:
            row -= wholeRowsShown();
            break;
        case MovePageDown:
            row += wholeRowsShown();
            break;
        case MoveHome:
            row = 0;
            break;
        case MoveEnd:
            row = rows - 1;
            break;
        case MoveLeft:
            --visual;
            break;
        case MoveRight:
            ++visual;
            break;
    }
    // The ends stop the cursor and nothing wraps: a page down from row 3 of 5 rows lands on row 4.
    row = std::clamp(row, 0, rows - 1);
    visual = std::clamp(visual, 0, columns - 1);
    return model()->index(row, header_->logicalIndex(visual), rootIndex());
}

// Turns a viewport rectangle into a span of rows and a span of visual sections, then selects that
// block. Each column is added as its own range, because neighbours on screen need not be
// neighbours in the model.
void ReportView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) {
    if (!selectionModel()) return;
    const int rows = rowCount(), sections = header_->count();
    QItemSelection selection;
    const QRect r = rect.normalized();
    const qint64 h = rowHeight(), offset = verticalOffset();
    const qint64 top = (r.top() + offset) / h, bottom = (r.bottom() + offset) / h;
    if (rows > 0 && sections > 0 && bottom >= 0 && top < rows) {
        const int first = static_cast<int>(std::max<qint64>(top, 0));
        const int last = static_cast<int>(std::min<qint64>(bottom, rows - 1));
        int left = header_->visualIndexAt(r.left()), right = header_->visualIndexAt(r.right());
        // A side that hits no section is moved to a limit. A rectangle wholly past the last
        // section gets left = sections, and one wholly before the first gets right = -1; either
        // way the loop below runs zero times.
        if (left < 0) left = r.left() < 0 ? 0 : sections;
        if (right < 0) right = r.right() < 0 ? -1 : sections - 1;
        if (isRightToLeft()) {
            // Sections run from the right edge: the rectangle's left end is the last section.
            left = header_->visualIndexAt(r.right());
            right = header_->visualIndexAt(r.left());
            if (left < 0) left = r.right() >= viewport()->width() ? 0 : sections;
            if (right < 0) right = r.left() >= viewport()->width() ? -1 : sections - 1;
        }
        for (int v = left; v <= right; ++v) {
            const int column = header_->logicalIndex(v);
            if (header_->isSectionHidden(column)) continue;
            selection.select(model()->index(first, column, rootIndex()),
                             model()->index(last, column, rootIndex()));
        }
    }
    // Passed on even when empty, so that a command which clears still removes the old selection.
    selectionModel()->select(selection, command);
}

// Cuts each range to the rows near the viewport, so its cost does not grow with the number of
// selected rows. With first row 100 and 20 whole rows, a range of 0 to 999999 becomes 100 to 121.
// Rows are equally high, so joining the top and bottom cells covers those between them.
QRegion ReportView::visualRegionForSelection(const QItemSelection& selection) const {
    QRegion region;
    const int first = firstRowShown(), last = first + wholeRowsShown() + 1;
    for (const QItemSelectionRange& range : selection) {
        if (!range.isValid() || range.parent() != rootIndex()) continue;
        const int top = std::max(range.top(), first), bottom = std::min(range.bottom(), last);
        if (top > bottom) continue;
        for (int c = range.left(); c <= range.right(); ++c) {
            const QRect a = visualRect(model()->index(top, c, rootIndex()));
            const QRect b = visualRect(model()->index(bottom, c, rootIndex()));
            region += a.united(b);
        }
    }
    return region;
}

void ReportView::updateGeometries() {
    // Setting margins resizes the viewport, and the header may signal geometry changes; both lead
    // back here. The flag ends that recursion.
    if (inGeometries_) return;
    inGeometries_ = true;
    int height = 0;
    if (!header_->isHidden()) {
        height = std::max(header_->minimumHeight(), header_->sizeHint().height());
        height = std::min(height, header_->maximumHeight());
    }
    setViewportMargins(0, height, 0, 0);
    // Read after the margins are set, since they move the viewport; the header then fills the
    // strip above it.
    const QRect vg = viewport()->geometry();
    header_->setGeometry(vg.left(), vg.top() - height, vg.width(), height);
    // Called by name because it is a protected slot of the header.
    QMetaObject::invokeMethod(header_, "updateGeometries");

    const int rows = rowCount(), h = rowHeight();
    const int viewHeight = viewport()->height(), viewWidth = viewport()->width();
    QScrollBar* v = verticalScrollBar();
    if (verticalScrollMode() == ScrollPerItem) {
        const int shown = wholeRowsShown();
        // With a viewport of 110 and rows of 20, 5 whole rows are shown, so 7 rows give a range of
        // 0 to 2 and the last position shows rows 2 to 6.
        const bool fits = static_cast<qint64>(rows) * h <= viewHeight;
        v->setRange(0, fits ? 0 : std::max(0, rows - shown));
        v->setPageStep(shown);
        v->setSingleStep(1);
    } else {
        v->setRange(0, clampToInt(std::max<qint64>(0, static_cast<qint64>(rows) * h - viewHeight)));
        v->setPageStep(viewHeight);
        v->setSingleStep(h);
    }
    QScrollBar* bar = horizontalScrollBar();
    bar->setRange(0, std::max(0, header_->length() - viewWidth));
    bar->setPageStep(viewWidth);
    // One step is a share of the view by the columns that fit in it, counted from the last one,
    // so that it does not shrink with columns out of view.
    int columnsInView = 0;
    // In a view of 300 with columns of 80, 100, 90 and 120 counted from the last, three fit (270),
    // so a step is 300 / 4 = 75.
    for (int visual = header_->count() - 1, width = 0; visual >= 0; --visual) {
        const int logical = header_->logicalIndex(visual);
        if (header_->isSectionHidden(logical)) continue;
        width += header_->sectionSize(logical);
        if (width > viewWidth) break;
        ++columnsInView;
    }
    bar->setSingleStep(std::max(viewWidth / (std::max(columnsInView, 1) + 1), 2));
    inGeometries_ = false;
    // Comes last because the base places open editors by their cells' rectangles, which need the
    // header and scroll bars settled.
    QAbstractItemView::updateGeometries();
}

void ReportView::scrollContentsBy(int dx, int dy) {
    if (dx) {
        // The header mirrors its sections itself from right to left; the offset is the bar's.
        header_->setOffset(horizontalScrollBar()->value());
        // From right to left a growing offset moves the contents to the right, so the pixel shift
        // changes its sign.
        if (isRightToLeft()) dx = -dx;
    }
    if (dy && verticalScrollMode() == ScrollPerItem) {
        // When scrolling by item dy counts rows, while the viewport scrolls by pixels: -3 rows of
        // 20 are -60.
        const qint64 pixels = static_cast<qint64>(dy) * rowHeight();
        // A jump of more than a page redraws the whole viewport anyway.
        if (std::abs(pixels) >= viewport()->height()) {
            if (dx) header_->viewport()->update();
            viewport()->update();
            return;
        }
        dy = static_cast<int>(pixels);
    }
    viewport()->scroll(dx, dy);
}

bool ReportView::viewportEvent(QEvent* event) {
    switch (event->type()) {
        case QEvent::HoverEnter:
        case QEvent::HoverMove:
            // Set before the base handles the event, because drawRow reads it in the repaint that
            // follows.
            hover_ = indexAt(static_cast<QHoverEvent*>(event)->position().toPoint());
            break;
        case QEvent::HoverLeave:
            hover_ = QPersistentModelIndex();
            break;
        default:
            break;
    }
    return QAbstractItemView::viewportEvent(event);  // repaints what the hover left and reached
}

void ReportView::paintEvent(QPaintEvent* event) {
    // A pending layout clears the cached row height, so it must run before rows are placed with
    // it.
    executeDelayedItemsLayout();
    QPainter painter(viewport());
    const int rows = rowCount();
    if (rows <= 0 || columnCount() <= 0) return;
    const int h = rowHeight();
    const qint64 offset = verticalOffset();
    const QRect area = event->rect();
    // Limits the work to the rows that the exposed area touches. With an offset of 200 and rows of
    // 20, an area from y 30 to 89 gives rows 11 to 14.
    const qint64 first = std::max<qint64>(0, (area.top() + offset) / h);
    const qint64 last = std::min<qint64>(rows - 1, (area.bottom() + offset) / h);
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const int width = viewport()->width();
    for (qint64 r = first; r <= last; ++r) {
        option.rect = QRect(0, static_cast<int>(r * h - offset), width, h);
        drawRow(&painter, option, static_cast<int>(r));
    }
}

// Draws one row cell by cell in visual order: first the background panel, then the delegate's
// content. A focus frame that spans the columns comes last, so that no cell paints over it.
void ReportView::drawRow(QPainter* painter, const QStyleOptionViewItem& option, int row) const {
    const QModelIndex current = currentIndex();
    const bool focus = hasFocus() && current.isValid();
    const QItemSelectionModel* sm = selectionModel();
    const bool enabled = (option.state & QStyle::State_Enabled) != 0;
    QStyleOptionViewItem opt = option;
    // Selecting whole rows draws the selection across the first cell's decoration too.
    opt.showDecorationSelected = selectionBehavior() == SelectRows || option.showDecorationSelected;
    opt.features.setFlag(QStyleOptionViewItem::Alternate, alternatingRowColors() && (row & 1));

    // The first and last shown sections, for each cell's position in the row.
    const int sections = header_->count();
    // Hidden sections at either end must not count as ends: with sections 0 and 3 of four hidden,
    // 1 is the beginning and 2 the end.
    int firstVisual = -1, lastVisual = -1;
    for (int v = 0; v < sections; ++v) {
        if (header_->isSectionHidden(header_->logicalIndex(v))) continue;
        if (firstVisual < 0) firstVisual = v;
        lastVisual = v;
    }
    if (firstVisual < 0) return;
    // Only the sections the viewport shows are drawn.
    // (From right to left the first section is at the right edge.)
    int from = header_->visualIndexAt(0), to = header_->visualIndexAt(viewport()->width() - 1);
    if (isRightToLeft()) std::swap(from, to);
    // No section lies at an edge when the columns do not reach it. Columns of 300 in a viewport of
    // 500 leave the right edge empty, so drawing goes up to the last shown section.
    if (from < 0) from = firstVisual;
    if (to < 0) to = lastVisual;

    bool currentRowHasFocus = false;
    const bool hoverRow = selectionBehavior() == SelectRows && hover_.isValid();
    for (int v = from; v <= to; ++v) {
        const int column = header_->logicalIndex(v);
        if (header_->isSectionHidden(column)) continue;
        const QModelIndex index = model()->index(row, column, rootIndex());
        if (!index.isValid()) continue;
        // opt is reused for each cell, so its state starts again from the row's; otherwise a
        // selected or focused cell would pass its flags on to the next.
        opt.state = option.state;
        opt.viewItemPosition = firstVisual == lastVisual ? QStyleOptionViewItem::OnlyOne
                               : v == firstVisual        ? QStyleOptionViewItem::Beginning
                               : v == lastVisual         ? QStyleOptionViewItem::End
                                                         : QStyleOptionViewItem::Middle;
        if (sm && sm->isSelected(index)) opt.state |= QStyle::State_Selected;
        opt.state.setFlag(QStyle::State_MouseOver,
                          index == hover_ || (hoverRow && hover_.row() == row));
        if (focus && index == current) {
            if (allColumnsShowFocus_)
                currentRowHasFocus = true;
            else
                opt.state |= QStyle::State_HasFocus;
        }
        // The colour group is chosen per cell, since the model may disable single items. In a
        // disabled view the palette stays as the row's option gave it.
        if (enabled) {
            QPalette::ColorGroup group = QPalette::Inactive;
            if (!(model()->flags(index) & Qt::ItemIsEnabled)) {
                opt.state &= ~QStyle::State_Enabled;
                group = QPalette::Disabled;
            } else if (opt.state & QStyle::State_Active) {
                group = QPalette::Active;
            }
            opt.palette.setCurrentColorGroup(group);
        }
        opt.rect = QRect(header_->sectionViewportPosition(column), option.rect.top(),
                         header_->sectionSize(column), option.rect.height());
        // The row's background (alternate colours); the delegate draws the selection.
        const QStyle::State state = opt.state;
        opt.state &= ~QStyle::State_Selected;
        style()->drawPrimitive(QStyle::PE_PanelItemViewRow, &opt, painter, this);
        opt.state = state;
        itemDelegateForIndex(index)->paint(painter, opt, index);
    }
    // The current row's focus rectangle when it spans all columns: also when the current cell
    // is scrolled out of view.
    if (allColumnsShowFocus_ && focus && current.row() == row) currentRowHasFocus = true;
    if (currentRowHasFocus) {
        QStyleOptionFocusRect o;
        // Copies just the common fields, such as state, palette and direction, so o remains a
        // focus rectangle option.
        o.QStyleOption::operator=(option);
        // Some styles draw the focus frame only when this flag is set.
        o.state |= QStyle::State_KeyboardFocusChange;
        const QPalette::ColorGroup group = enabled ? QPalette::Normal : QPalette::Disabled;
        o.backgroundColor = option.palette.color(
            group, sm && sm->isSelected(current) ? QPalette::Highlight : QPalette::Window);
        // Spans all sections, including those scrolled out: offset 50 and length 600 give x from
        // -50 to 549. It is laid out from left to right, and visualRect mirrors it when needed.
        const QRect focusRect(-header_->offset(), option.rect.top(), header_->length(),
                              option.rect.height());
        o.rect = style()->visualRect(layoutDirection(), viewport()->rect(), focusRect);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &o, painter);
    }
}

// Returns the widest size hint among the measured rows, or -1 when there is no such column or no
// row to measure.
int ReportView::sizeHintForColumn(int column) const {
    if (!model() || column < 0 || column >= columnCount() || rowCount() <= 0) return -1;
    ensurePolished();
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    // The rows shown, then as many rows below and above them as the header's precision asks
    // for (1000 by default; 0 the shown rows only; negative every row), so that a fitted column
    // also holds the texts just out of view while the cost stays bounded.
    const int rows = rowCount();
    const int first = firstRowShown();
    // Adds one row to the whole ones for a row cut off at the bottom.
    const int last = std::min(rows - 1, first + wholeRowsShown());
    const int precision = header_->resizeContentsPrecision();
    int width = 0;
    auto measure = [&](int r) {
        const QModelIndex index = model()->index(r, column, rootIndex());
        width = std::max(width, itemDelegateForIndex(index)->sizeHint(option, index).width());
    };
    for (int r = first; r <= last; ++r) measure(r);
    // What is left of the precision after the shown rows. With first 100 and last 120, 21 rows are
    // measured, so 1000 leaves 979; a precision of 0 leaves none.
    int budget = precision < 0 ? rows : std::max(0, precision - (last - first + 1));
    // Takes rows alternately below and above, nearest first. When one side runs out, the other
    // uses up the rest of the budget.
    for (int below = last + 1, above = first - 1; budget > 0 && (below < rows || above >= 0);) {
        if (below < rows) { measure(below++); --budget; }
        if (budget > 0 && above >= 0) { measure(above--); --budget; }
    }
    return width;
}

void ReportView::resizeColumnToContents(int column) {
    if (column < 0 || column >= header_->count()) return;
    // The caption counts too, so a column without rows, whose hint is -1, still fits its header.
    // The resize then signals sectionResized, which updates the scroll bars and repaints.
    const int size = std::max(sizeHintForColumn(column), header_->sectionSizeHint(column));
    header_->resizeSection(column, size);
}

}  // namespace zt
