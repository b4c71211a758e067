#pragma once
// A grid column whose cells show a fixed hint in place of their texts ("Double-click to view"
// over a long text), drawn 3 pixels right of and 5 pixels below the cell's top left corner.

#include <QString>

class QTableView;

namespace ui {

void showHintInColumn(QTableView *grid, int column, const QString &hint);

}  // namespace ui
