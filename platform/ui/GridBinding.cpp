/*
 * Ties a table view to a data source so that the current row follows in both directions while the
 * selected rows stay the user's. A move in the grid reaches the source through setCurrentRow; a
 * move or reset of the source comes back through showCurrent. Column sizing is a separate step
 * that runs again after each model reset.
 */
#include "platform/ui/GridBinding.h"

#include "platform/db/DataSource.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>

#include <algorithm>

namespace ui {

namespace {

// Follows the dataset's current row without touching the user's selection.
void showCurrent(QTableView *grid, db::DataSource *source, int row)
{
    QItemSelectionModel *selection = grid->selectionModel();
    // A view has no selection model before its first setModel.
    if (!selection)
        return;
    if (row < 0 || row >= source->rowCount()) {
        // The invalid index leaves the grid without a current cell, as for row -1 or an empty
        // dataset.
        selection->setCurrentIndex({}, QItemSelectionModel::NoUpdate);
        return;
    }
    // A move that began in the grid finds its row already current here, so it does not go round
    // again.
    if (selection->currentIndex().row() != row) {
        // The user's column is kept; with no current cell column() is -1, which becomes 0.
        const int column = std::max(0, selection->currentIndex().column());
        selection->setCurrentIndex(source->index(row, column), QItemSelectionModel::NoUpdate);
    }
}

}  // namespace

void bindGrid(QTableView *grid, db::DataSource *source)
{
    // Must come first: setModel creates the selection model that is connected below.
    grid->setModel(source);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSortingEnabled(false);  // a title click goes to the data source below, not to sort()
    QHeaderView *header = grid->horizontalHeader();
    header->setSectionsClickable(true);
    QObject::connect(header, &QHeaderView::sectionClicked, grid, [grid, source](int section) {
        if (!source->titleClick(section))
            return;
        grid->horizontalHeader()->setSortIndicatorShown(true);
        grid->horizontalHeader()->setSortIndicator(section, source->sortOrder());
    });
    QObject::connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, source,
                     [source](const QModelIndex &current) {
                         // An index cleared by showCurrent or a reset must not move the dataset.
                         if (current.isValid())
                             source->setCurrentRow(current.row());
                     });
    QObject::connect(source, &db::DataSource::currentRowChanged, grid,
                     [grid, source](int row) { showCurrent(grid, source, row); });
    // A reset drops the view's current index, so it is set again from the source.
    QObject::connect(source, &QAbstractItemModel::modelReset, grid,
                     [grid, source] { showCurrent(grid, source, source->currentRow()); });
    showCurrent(grid, source, source->currentRow());
}

void fitColumnsToTexts(QTableView *grid, db::DataSource *source)
{
    grid->horizontalHeader()->setStretchLastSection(true);
    // Of the first rows only: a long table stays quick to show.
    grid->horizontalHeader()->setResizeContentsPrecision(50);
    const auto fit = [grid] {
        grid->resizeColumnsToContents();
        // Sizing undoes the stretch of the last column: give it back.
        grid->horizontalHeader()->setStretchLastSection(false);
        grid->horizontalHeader()->setStretchLastSection(true);
    };
    QObject::connect(source, &QAbstractItemModel::modelReset, grid, fit);
    // A font 16 pixels high gives rows of 24.
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 8);
    // A dataset already open shows its rows at once.
    if (source->rowCount() > 0)
        fit();
}

QList<int> selectedRows(const QTableView *grid)
{
    if (!grid->selectionModel())
        return {};
    return db::DataSource::rowsOf(grid->selectionModel()->selectedRows());
}

}  // namespace ui
