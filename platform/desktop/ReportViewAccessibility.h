#pragma once
#pragma GCC visibility push(default)
// What assistive technology (screen readers) sees of a ReportView: a table whose children are
// the column header cells, then the cells row by row (child (row + 1) * columns + column). Cells
// are made when asked for and kept until the model changes or the view goes; nothing is made
// for rows nobody asks about. Selection comes from the view (ReportView::isRowSelected), so a
// view that keeps its selection outside Qt's selection model reports the one it draws; the
// table does not select on request (selectRow and the rest answer false).

class QAccessibleInterface;
class QObject;
class QString;

namespace zt {

// The accessibility factory for ReportView: the table for a ReportView, nothing for any other
// object. ReportView installs it once.
QAccessibleInterface* reportViewAccessible(const QString& className, QObject* object);

}  // namespace zt

#pragma GCC visibility pop
