#pragma once
// A grid on a data source, as every grid of the program behaves: whole rows selected, several
// rows at a time, read-only cells, the current row kept in step with the dataset both ways, and
// a click on a column title handed to the data source (which sorts only where it may).

#include <QList>

class QTableView;

namespace db {
class DataSource;
}

namespace ui {

void bindGrid(QTableView *grid, db::DataSource *source);

// Columns as wide as their texts each time the rows are read again, the last one stretched to the
// grid's edge; rows as high as a line of text with some room.
void fitColumnsToTexts(QTableView *grid, db::DataSource *source);

// The dataset rows selected in the grid, each once, ascending.
QList<int> selectedRows(const QTableView *grid);

}  // namespace ui
