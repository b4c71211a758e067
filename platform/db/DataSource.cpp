/*
 * Presents the rows of a Query as a Qt table model, with optional display columns, per-field
 * formatters and sorting by title click. Cell values are not copied here: data() fetches each one
 * from the query by row and dataset column. In the other direction the query reports resets,
 * inserts, removals and row changes through the observer methods, which turn them into the model
 * signals a view needs. Sorting rewrites the query's SQL and opens it again, while a timer reads
 * the rest of a long order in parts between events.
 */
#include "platform/db/DataSource.h"

#include <QAbstractEventDispatcher>
#include <QThread>

#include <algorithm>

namespace db {

DataSource::DataSource(Query &dataSet, QObject *parent) : QAbstractTableModel(parent), query_(&dataSet)
{
    // The query keeps a plain pointer to this object until the destructor takes it back, so the
    // query has to outlive the data source.
    query_->setObserver(this);
    orderTimer_.setSingleShot(true);
    connect(&orderTimer_, &QTimer::timeout, this, &DataSource::readOrderPart);
}

DataSource::~DataSource()
{
    query_->setObserver(nullptr);
}

void DataSource::setColumns(const QList<Column> &columns)
{
    beginResetModel();
    columns_ = columns;
    endResetModel();
}

void DataSource::setDisplay(const QString &field, const std::function<QString(const QVariant &)> &display)
{
    beginResetModel();
    displays_.insert(field.toLower(), display);
    endResetModel();
}

QString DataSource::fieldOfColumn(int column) const
{
    if (!columns_.isEmpty())
        return column >= 0 && column < columns_.size() ? columns_[column].field : QString();
    return query_->fieldNames().value(column);
}

// Maps a view column to the dataset's field index. Without configured columns the two are the
// same; with them the field is looked up by name, since the view may show fewer fields or another
// order.
int DataSource::datasetColumn(int column) const
{
    if (columns_.isEmpty())
        return column;
    return query_->fieldIndex(fieldOfColumn(column));
}

void DataSource::setSortStatement(const QString &statement)
{
    sortStatement_ = statement;
}

void DataSource::setSortableFields(const QStringList &fields)
{
    sortableFields_ = fields;
}

// The field name becomes part of the SQL text in titleClick(), so it must be a column of the
// statement's single table. An empty list of sortable fields sets no further limit.
bool DataSource::isSortable(const QString &field) const
{
    if (field.isEmpty() || sortStatement_.isEmpty())
        return false;
    if (!sortableFields_.isEmpty() && !sortableFields_.contains(field, Qt::CaseInsensitive))
        return false;
    const QString table = singleTableOf(sortStatement_);
    return !table.isEmpty() && query_->connection().tableColumns(table).contains(field, Qt::CaseInsensitive);
}

bool DataSource::titleClick(int column)
{
    const QString field = fieldOfColumn(column);
    if (!isSortable(field))
        return false;
    // The direction comes from the current SQL: after "order by [x] asc" the next click gives
    // desc, and as "desc" does not contain "asc", the one after gives asc again.
    const bool descending = query_->SQL().contains(QLatin1StringView("asc"), Qt::CaseInsensitive);
    QString name = field;
    name.replace(QLatin1Char(']'), QLatin1StringView("]]"));
    // The values of a narrowed statement (a search text) stay, so that the shown rows are sorted.
    const QHash<QString, QVariant> values = query_->boundValues();
    query_->setSQL(sortStatement_ + QLatin1StringView(" order by [") + name
                   + (descending ? QLatin1StringView("] desc") : QLatin1StringView("] asc")));
    for (auto it = values.begin(); it != values.end(); ++it)
        query_->bind(it.key(), it.value());
    if (!query_->Open())
        return false;
    // Set only after a successful Open, so a failed one leaves the previous sort column and order.
    sortColumn_ = column;
    sortOrder_ = descending ? Qt::DescendingOrder : Qt::AscendingOrder;
    return true;
}

// The requested order is ignored, because titleClick() works out the direction itself.
void DataSource::sort(int column, Qt::SortOrder)
{
    titleClick(column);
}

QList<int> DataSource::rowsOf(const QModelIndexList &indexes)
{
    QList<int> rows;
    for (const QModelIndex &index : indexes)
        rows << index.row();
    // std::unique drops only adjacent duplicates, hence the sort first: cells in rows 3, 1, 3 give
    // 1, 3.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

int DataSource::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : query_->RecordCount();
}

int DataSource::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    return columns_.isEmpty() ? query_->fieldCount() : int(columns_.size());
}

QVariant DataSource::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    QVariant value = query_->valueAt(index.row(), datasetColumn(index.column()));
    if (role == Qt::DisplayRole) {
        const auto display = displays_.constFind(fieldOfColumn(index.column()).toLower());
        // A null value bypasses the field's formatter, which therefore never has to handle one.
        if (display != displays_.cend() && !value.isNull())
            return (*display)(value);
        return Query::displayText(value);
    }
    if (role == Qt::EditRole)
        return value;
    return {};
}

QVariant DataSource::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    if (!columns_.isEmpty())
        return section >= 0 && section < columns_.size() ? QVariant(columns_[section].title) : QVariant();
    return query_->fieldNames().value(section);
}

Qt::ItemFlags DataSource::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

// Must be paired with queryReset(), as the insert and remove callbacks are with theirs: Qt wants
// the begin call before the rows change and the end call after.
void DataSource::queryAboutToReset()
{
    beginResetModel();
}

void DataSource::queryReset()
{
    endResetModel();
}

void DataSource::queryAboutToInsert(int row)
{
    beginInsertRows({}, row, row);
}

void DataSource::queryInserted()
{
    endInsertRows();
}

void DataSource::queryAboutToRemove(int row)
{
    beginRemoveRows({}, row, row);
}

void DataSource::queryRemoved()
{
    endRemoveRows();
}

void DataSource::queryRowChanged(int row)
{
    // With no columns the last index would be column -1, which is invalid, so nothing is emitted.
    if (row >= 0 && columnCount() > 0)
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void DataSource::queryCurrentChanged(int row)
{
    emit currentRowChanged(row);
}

namespace {

// The pause after an Open before the rest of its order is read: the grid paints first.
constexpr int OrderPauseMs = 200;
// The rowids read per turn of the event loop: about a millisecond's work.
constexpr int OrderPartRows = 8192;

}  // namespace

void DataSource::queryOrderPending()
{
    // Only the thread of the data source runs its timer, and only with an event loop; without
    // one the rest is read as it is reached.
    if (thread() != QThread::currentThread() || !QAbstractEventDispatcher::instance(thread()) || orderTimer_.isActive())
        return;
    orderTimer_.start(OrderPauseMs);
}

// The timer is single-shot, so each part starts it again while rowids remain; the zero interval
// lets waiting events run in between.
void DataSource::readOrderPart()
{
    query_->readOrderPart(OrderPartRows);
    if (query_->orderPending())
        orderTimer_.start(0);
}

}  // namespace db
