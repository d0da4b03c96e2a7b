#pragma once
#pragma GCC visibility push(default)
// A report view: a flat list of rows of one height under a header whose sections are the
// columns, drawn over a table model (no children). It is what a tree view without root
// decoration and with uniform row heights draws, without keeping an item per row: row r lies at
// r * rowHeight(), so a paint, a hit test or a scroll costs in proportion to the rows shown,
// never to the rows of the model. Beyond the rows it shows, it reads one row, the first, once
// per layout (a reset, a change, insertion or removal at the top, an icon size, font or style
// change), for the row height.
//
// Scrolling: vertically by rows (ScrollPerItem, the default) or by pixels; horizontally by
// pixels, the header following the scroll bar, one step a share of the view by the columns that
// fit in it. A double click on a section's edge fits the section to the rows shown and the rows
// around them, up to the header's resizeContentsPrecision() rows. Under a style that shows
// hovering, the cell under the pointer (the row, when whole rows are selected) is drawn hovered.
// Screen readers see a table of the cells (ReportViewAccessibility.h).

#include <QAbstractItemView>
#include <QPersistentModelIndex>

class QHeaderView;

namespace zt {

class ReportView : public QAbstractItemView {
    Q_OBJECT
  public:
    explicit ReportView(QWidget* parent = nullptr);
    ~ReportView() override;

    QHeaderView* header() const { return header_; }

    // The height of every row in pixels (the largest size hint of the first row's cells).
    int rowHeight() const;
    // The row at a viewport y, or -1 above or below the rows.
    int rowAt(int y) const;

    // With all columns showing the focus, the current row's focus rectangle spans the row.
    void setAllColumnsShowFocus(bool enable);
    bool allColumnsShowFocus() const { return allColumnsShowFocus_; }

    // The selection as assistive technology reads it (ReportViewAccessibility.h): by default
    // the rows Qt's selection model touches; a view that keeps its selection elsewhere answers
    // from there.
    virtual bool isRowSelected(int row) const;
    virtual QList<int> selectedRows() const;  // ascending

    void setModel(QAbstractItemModel* model) override;
    void setSelectionModel(QItemSelectionModel* selectionModel) override;
    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;
    void doItemsLayout() override;
    void reset() override;
    int sizeHintForColumn(int column) const override;
    void resizeColumnToContents(int column);

  protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex& index) const override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    bool viewportEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;

    // Draws one row: option.rect is the row across the whole viewport. The default draws each
    // column's cell through the item delegate, and the row's focus rectangle with all columns
    // showing the focus.
    virtual void drawRow(QPainter* painter, const QStyleOptionViewItem& option, int row) const;

  private:
    int rowCount() const;
    int columnCount() const;
    // Rows that fit wholly in the viewport (at least 1).
    int wholeRowsShown() const;
    int firstRowShown() const;
    void layoutChanged();

    QHeaderView* header_;
    QPersistentModelIndex hover_;  // the cell under the pointer, for styles that show it
    mutable int rowHeight_ = -1;   // -1: to be measured
    bool allColumnsShowFocus_ = false;
    bool inGeometries_ = false;
};

}  // namespace zt

#pragma GCC visibility pop
