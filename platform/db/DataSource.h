#pragma once
// A data source: the Qt table model that a grid binds to, over one query (a dataset). It shows
// the query's rows live (an edited row shows its pending values), keeps the current row in step
// with the query, and re-opens the query ordered by a clicked title.
//
// A grid shows the columns it is given (field and title); without any, every field under its
// own name. The model is read-only: rows change through the query.
//
// Title-click sorting re-opens the query on its sort statement (for example
// "select * from plan") followed by " order by <field> asc" or " desc": descending when the
// query's current statement contains "asc", ascending otherwise, so successive clicks alternate;
// a filter is dropped by the click. Only fields of the statement's table can be sorted on, and,
// when setSortableFields was called, only those fields: a title text never reaches the
// statement unchecked.
//
// A query that fetches on demand reads the first rowids of its order at Open and the rest when
// reached; what is left is read here, a part per turn of the event loop, a moment after the grid
// has shown the first rows, so that the read which keeps the rows as they were at Open (and
// keeps the database's log from starting over) ends soon.
//
// The data source must be destroyed before its query.

#include "platform/db/Query.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QModelIndexList>
#include <QStringList>
#include <QTimer>

#include <functional>

namespace db {

class DataSource : public QAbstractTableModel, private QueryObserver {
    Q_OBJECT
public:
    struct Column {
        QString field;
        QString title;
    };

    explicit DataSource(Query &dataSet, QObject *parent = nullptr);
    ~DataSource() override;

    Query &dataSet() const { return *query_; }

    void setColumns(const QList<Column> &columns);
    // How the grid shows one field's values (number masks); fields without one show the value
    // as the program shows it. The field is matched without regard to case.
    void setDisplay(const QString &field, const std::function<QString(const QVariant &)> &display);
    QString fieldOfColumn(int column) const;

    // An empty sort statement (the default) lets no title sort.
    void setSortStatement(const QString &statement);
    void setSortableFields(const QStringList &fields);
    bool isSortable(const QString &field) const;
    // A click on the title of a grid column; false when that column cannot be sorted or the
    // query could not be re-opened. The values bound to the statement in force stay bound.
    bool titleClick(int column);
    int sortColumn() const { return sortColumn_; }
    Qt::SortOrder sortOrder() const { return sortOrder_; }

    int currentRow() const { return query_->currentRow(); }
    bool setCurrentRow(int row) { return query_->setCurrentRow(row); }
    // The dataset rows of a grid's selection, each once, in ascending order.
    static QList<int> rowsOf(const QModelIndexList &indexes);
    bool deleteRows(const QList<int> &rows) { return query_->deleteRows(rows); }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // The view's sort request is a title click; the order follows the rule above.
    void sort(int column, Qt::SortOrder order) override;

signals:
    void currentRowChanged(int row);

private:
    void queryAboutToReset() override;
    void queryReset() override;
    void queryAboutToInsert(int row) override;
    void queryInserted() override;
    void queryAboutToRemove(int row) override;
    void queryRemoved() override;
    void queryRowChanged(int row) override;
    void queryCurrentChanged(int row) override;
    void queryOrderPending() override;
    void readOrderPart();

    int datasetColumn(int column) const;

    Query *query_;
    QList<Column> columns_;
    QHash<QString, std::function<QString(const QVariant &)>> displays_;  // by lower-case field
    QString sortStatement_;
    QStringList sortableFields_;
    int sortColumn_ = -1;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
    QTimer orderTimer_;
};

}  // namespace db
