/*
 * Presents a ReportView to assistive technology as a table of positions. The factory at the end
 * wraps a view in a Table, which answers for size, children and selection from the view and its
 * model, and makes a Cell when a position is asked for. A Cell holds a row, a column and a guarded
 * pointer to the view, and reads text, place and state afresh at each call. The Table keeps the
 * ids Qt gave its cells, so a position yields the same object until the model's structure changes.
 */
#include "platform/desktop/ReportViewAccessibility.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QHeaderView>
#include <QPointer>
#include <climits>

#include "platform/desktop/ReportView.h"

namespace zt {

namespace {

// A cell of the table, or a column header cell (row -1). It names a position, not a row: after
// a change of the model it reads whatever stands there, and once the position is gone (or the
// view) it is invalid and reads nothing.
class Cell : public QAccessibleInterface, public QAccessibleTableCellInterface {
  public:
    Cell(ReportView* view, int row, int column) : view_(view), row_(row), column_(column) {}

    // Only the upper bounds are tested, because Table makes cells with columns from 0 and rows
    // from -1. Row -1 is below any row count, so header cells stay valid over a model with no
    // rows.
    bool isValid() const override {
        if (!view_ || !view_->model()) return false;
        const QAbstractItemModel* m = view_->model();
        return column_ < m->columnCount(view_->rootIndex()) &&
               row_ < m->rowCount(view_->rootIndex());
    }
    QObject* object() const override { return nullptr; }
    QAccessibleInterface* parent() const override {
        return view_ ? QAccessible::queryAccessibleInterface(view_.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    void setText(QAccessible::Text, const QString&) override {}
    QAccessible::Role role() const override {
        return row_ < 0 ? QAccessible::ColumnHeader : QAccessible::Cell;
    }

    // A header answers for its name alone. A cell's name is the model's accessible text or, where
    // that is empty, the displayed text; its description falls back in the same way to the tool
    // tip. Other kinds of text stay empty.
    QString text(QAccessible::Text t) const override {
        if (!isValid()) return {};
        if (row_ < 0)
            return t == QAccessible::Name
                       ? view_->model()->headerData(column_, Qt::Horizontal).toString()
                       : QString();
        const QModelIndex index = this->index();
        QString s;
        if (t == QAccessible::Name) {
            s = index.data(Qt::AccessibleTextRole).toString();
            if (s.isEmpty()) s = index.data(Qt::DisplayRole).toString();
        } else if (t == QAccessible::Description) {
            s = index.data(Qt::AccessibleDescriptionRole).toString();
            if (s.isEmpty()) s = index.data(Qt::ToolTipRole).toString();
        }
        return s;
    }

    // The result is in screen coordinates. A header section is measured in the header's viewport,
    // a cell in the view's; both positions already include scrolling, so only the top left corner
    // has to be mapped.
    QRect rect() const override {
        if (!isValid()) return {};
        if (row_ < 0) {
            const QHeaderView* h = view_->header();
            const QRect r(h->sectionViewportPosition(column_), 0, h->sectionSize(column_),
                          h->height());
            return QRect(h->viewport()->mapToGlobal(r.topLeft()), r.size());
        }
        const QRect r = view_->visualRect(index());
        return QRect(view_->viewport()->mapToGlobal(r.topLeft()), r.size());
    }

    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        if (row_ < 0) {
            s.invisible = view_->header()->isHidden();
            return s;
        }
        const QRect shown(view_->viewport()->mapToGlobal(QPoint(0, 0)), view_->viewport()->size());
        // Both rectangles are in screen coordinates. A cell scrolled partly out still counts as
        // visible, since one shared pixel is enough.
        if (!shown.intersects(rect())) s.invisible = s.offscreen = true;
        s.selectable = true;
        s.focusable = true;
        s.selected = view_->isRowSelected(row_);
        const QModelIndex index = this->index();
        // Only the current cell can be focused, and then only while the view itself holds the
        // keyboard focus.
        if (view_->currentIndex() == index) s.focused = view_->hasFocus();
        if (view_->model()->flags(index) & Qt::ItemIsUserCheckable) {
            s.checkable = true;
            s.checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        }
        return s;
    }

    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::TableCellInterface && row_ >= 0)
            return static_cast<QAccessibleTableCellInterface*>(this);
        return nullptr;
    }

    // QAccessibleTableCellInterface
    bool isSelected() const override {
        return isValid() && row_ >= 0 && view_->isRowSelected(row_);
    }
    // The Table's first children are the column headers, so child number column_ is the header of
    // this column. The list is empty when the view is gone or the column no longer exists.
    QList<QAccessibleInterface*> columnHeaderCells() const override {
        QAccessibleInterface* table = parent();
        QAccessibleInterface* header = table ? table->child(column_) : nullptr;
        return header ? QList<QAccessibleInterface*>{header} : QList<QAccessibleInterface*>{};
    }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return column_; }
    int rowIndex() const override { return row_; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

    const ReportView* view() const { return view_.data(); }
    int row() const { return row_; }
    int column() const { return column_; }

  private:
    QModelIndex index() const { return view_->model()->index(row_, column_, view_->rootIndex()); }

    QPointer<ReportView> view_;
    int row_, column_;
};

class Table : public QAccessibleWidget, public QAccessibleTableInterface {
  public:
    explicit Table(ReportView* view) : QAccessibleWidget(view, QAccessible::Table) {}
    ~Table() override { forgetCells(); }

    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::TableInterface) return static_cast<QAccessibleTableInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    // Counts one header row on top of the model's rows: 3 rows of 4 columns make 16 children. The
    // product is taken in 64 bits and capped, since a large model would overflow an int.
    int childCount() const override {
        return static_cast<int>(
            std::min<qint64>(INT_MAX, (static_cast<qint64>(rowCount()) + 1) * columnCount()));
    }
    // With 4 columns, child 2 gives row -1, the header of column 2, and child 9 gives 9 / 4 - 1 =
    // row 1, column 1. A model without columns is turned away before the division.
    QAccessibleInterface* child(int i) const override {
        const int columns = columnCount();
        if (i < 0 || columns <= 0) return nullptr;
        const int row = i / columns - 1;
        return row < rowCount() ? cell(row, i % columns) : nullptr;
    }
    // Gives -1 for an interface that is not a Cell, for a cell of another view and for one whose
    // position is gone. Otherwise row 1, column 1 of 4 columns gives (1 + 1) * 4 + 1 = 9.
    int indexOfChild(const QAccessibleInterface* child) const override {
        const auto* c = dynamic_cast<const Cell*>(child);
        if (!c || c->view() != view() || !c->isValid()) return -1;
        return static_cast<int>(std::min<qint64>(
            INT_MAX, (static_cast<qint64>(c->row()) + 1) * columnCount() + c->column()));
    }
    // Takes a screen point and tries the view's viewport first, then a visible header. A point in
    // the viewport that hits no cell gives nothing and does not go on to the header.
    QAccessibleInterface* childAt(int x, int y) const override {
        const ReportView* v = view();
        const QPoint global(x, y);
        const QPoint inViewport = v->viewport()->mapFromGlobal(global);
        if (v->viewport()->rect().contains(inViewport)) {
            const QModelIndex index = v->indexAt(inViewport);
            return index.isValid() ? cell(index.row(), index.column()) : nullptr;
        }
        const QHeaderView* h = v->header();
        const QPoint inHeader = h->viewport()->mapFromGlobal(global);
        if (h->isVisible() && h->viewport()->rect().contains(inHeader)) {
            // The logical index is the model's column, so the right header is found even when
            // sections were moved; -1 means that no section lies there.
            const int column = h->logicalIndexAt(inHeader.x());
            return column >= 0 ? cell(-1, column) : nullptr;
        }
        return nullptr;
    }

    // QAccessibleTableInterface
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override {
        if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) return nullptr;
        return cell(row, column);
    }
    int selectedCellCount() const override {
        return static_cast<int>(view()->selectedRows().size()) * columnCount();
    }
    // Selection goes by whole rows, so a selected row adds one cell per column, in agreement with
    // selectedCellCount(). Cells not asked for before are made here.
    QList<QAccessibleInterface*> selectedCells() const override {
        QList<QAccessibleInterface*> cells;
        for (int row : view()->selectedRows())
            for (int c = 0; c < columnCount(); ++c) cells.append(cell(row, c));
        return cells;
    }
    QString columnDescription(int column) const override {
        const QAbstractItemModel* m = view()->model();
        return m ? m->headerData(column, Qt::Horizontal).toString() : QString();
    }
    QString rowDescription(int) const override { return {}; }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override {
        return static_cast<int>(view()->selectedRows().size());
    }
    int columnCount() const override {
        const QAbstractItemModel* m = view()->model();
        return m ? m->columnCount(view()->rootIndex()) : 0;
    }
    int rowCount() const override {
        const QAbstractItemModel* m = view()->model();
        return m ? m->rowCount(view()->rootIndex()) : 0;
    }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return view()->selectedRows(); }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override { return view()->isRowSelected(row); }
    // The selection changes through the view's own input only.
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    // Rows came, went or moved: the cells made so far name positions that may now show other
    // rows, so they are let go and made again when asked for. Changed data leaves them.
    void modelChange(QAccessibleTableModelChangeEvent* event) override {
        if (event->modelChangeType() != QAccessibleTableModelChangeEvent::DataChanged)
            forgetCells();
    }

  private:
    ReportView* view() const { return static_cast<ReportView*>(widget()); }

    QAccessibleInterface* cell(int row, int column) const {
        // The row plus one fills the upper half of the key and the column the lower: row 1, column
        // 3 gives 2 << 32 | 3, and a header gives just its column.
        const qint64 key = (static_cast<qint64>(row) + 1) << 32 | static_cast<quint32>(column);
        const auto known = cells_.constFind(key);
        if (known != cells_.constEnd()) return QAccessible::accessibleInterface(known.value());
        auto* made = new Cell(view(), row, column);
        // Registering hands the cell to Qt, which owns it from here; the table keeps only the id.
        cells_.insert(key, QAccessible::registerAccessibleInterface(made));
        return made;
    }
    // Deletes the cells through Qt, so pointers handed out earlier end here. The ids must go with
    // them, or cell() would look up deleted entries.
    void forgetCells() {
        for (QAccessible::Id id : std::as_const(cells_)) QAccessible::deleteAccessibleInterface(id);
        cells_.clear();
    }

    mutable QHash<qint64, QAccessible::Id> cells_;
};

}  // namespace

// The object's type decides, not the class name, so classes derived from ReportView get a table
// too and a null object gives nothing.
QAccessibleInterface* reportViewAccessible(const QString&, QObject* object) {
    if (auto* view = qobject_cast<ReportView*>(object)) return new Table(view);
    return nullptr;
}

}  // namespace zt
