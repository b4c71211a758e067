#pragma once
// A statement on a Connection and, for a select, a static snapshot of its rows.
//
// The SQL is the program's Jet dialect (see JetDialect.h); values typed by a user or received
// from a peer go in as bound parameters, never as text pasted into the statement:
//
//     db::Query q(DataM->ADOConnection1);
//     q.setSQL(QStringLiteral("select * from T_user where NAME=:name"));
//     q.bind(QStringLiteral("name"), name);
//     if (!q.Open())
//         return report(q.lastError());
//     for (q.First(); !q.Eof(); q.Next())
//         use(q.asText("IP"), q.asInt("ID"));
//
//     q.setSQL(QStringLiteral("delete from netdoc"));
//     q.ExecSQL();
//
// Open runs the select and keeps every row in memory (a static cursor: later changes by others
// are seen after Requery or the next Open; Open on an open query runs it again). ExecSQL runs one
// statement without rows; a text holding a second statement is refused.
// Each call runs on the calling thread's own SQLite handle, so a Query may be made and used on
// any thread; one Query object is used by one thread at a time.
//
// Editing (the current row of a select of plain columns from one table, such as
// "select * from T_leave where ..."):
//
//     q.Append();                     // state Insert: a new empty row at the end
//     q.setValue("name", name);
//     if (!q.Post()) ...;             // insert; the row gets its id and the column defaults
//     q.Edit(); q.setValue("state", text); q.Post();   // update of the current row
//     q.Cancel();                     // drops a pending edit or the new row
//     q.Delete();                     // deletes the current row
//
// Moving to another row while editing posts first; Close and a new Open drop the pending row.
//
// Fetching on demand (setFetchOnDemand, for the datasets that grids show over tables that grow
// for years): Open of an editable select reads the rowids of its first rows in the statement's
// order (from an index where the order and the filter have one) and the count of its rows, and
// the rest of the rowids as they are reached, by a read that still sees the file as it was at
// Open (SnapshotRead). So RecordCount, the order and the rows are fixed at Open as for any other
// query; a row's fields are read when a reader or a grid first reaches it, together with the rows
// around it. A row deleted by others before it was reached reads as NULL fields. Any other
// select is read whole, as without it.
// Field names match without regard to case. Methods named as the dataset operations of the
// program's design (Open, First, Next, Eof, Post, ...) keep those names; the rest are camelCase.
//
// Errors: every operation that can fail returns false and leaves the reason in lastError();
// nothing throws.

#include "platform/db/Connection.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <memory>

namespace db {

enum class DataSetState { Inactive, Browse, Edit, Insert };

// The table of a select of plain columns from one table with at most a where, order by and
// limit ("select * from T_leave where ..."), whose rows can be edited; empty for any other.
QString singleTableOf(const QString &select);

// Told of every change of a query's rows and current row, for a table model over it. The
// begin/end pairs bracket the change itself.
class QueryObserver {
public:
    virtual ~QueryObserver() = default;
    virtual void queryAboutToReset() = 0;  // opened, closed, requeried
    virtual void queryReset() = 0;
    virtual void queryAboutToInsert(int row) = 0;
    virtual void queryInserted() = 0;
    virtual void queryAboutToRemove(int row) = 0;
    virtual void queryRemoved() = 0;
    virtual void queryRowChanged(int row) = 0;
    virtual void queryCurrentChanged(int row) = 0;
    // Fetching on demand, Open left the rest of the order to read (see readOrderPart).
    virtual void queryOrderPending() {}
};

class Query {
public:
    explicit Query(Connection &connection, const QString &sql = {});
    ~Query();
    Query(const Query &) = delete;
    Query &operator=(const Query &) = delete;

    Connection &connection() const { return *connection_; }

    // Replacing the statement closes the query and forgets the bound values.
    void setSQL(const QString &sql);
    const QString &SQL() const { return sql_; }
    // A value for the parameter :name of the statement (name given with or without ':').
    // QDate, QTime and QDateTime values are stored as the locale's texts; bool as 1 or 0.
    void bind(const QString &name, const QVariant &value);
    void clearBindings();
    // The values bound so far, by lower-case name without ':' (a report runs the statement of a
    // page over again inside a statement of its own, with the same values).
    const QHash<QString, QVariant> &boundValues() const { return bindings_; }

    bool Open();
    // Open for a dataset that may not be used for a while (the ones opened at the start): the
    // statement is checked and the fields are named at once, but the rows are read by the first
    // call that needs them (their count, a move, a field), so an unused dataset costs nothing.
    // The rows are those of that moment. Without fetching on demand, the same as Open.
    bool openDeferred();
    bool ExecSQL();
    // Opens the same statement again and stays on the same row when it is still there.
    bool Requery();
    void Close();
    bool Active() const { return state_ != DataSetState::Inactive; }
    DataSetState State() const { return state_; }

    // After ExecSQL: rows changed by the statement, and the rowid of the last row inserted.
    int rowsAffected() const { return rowsAffected_; }
    qint64 lastInsertId() const { return lastInsertId_; }

    // Rows of the snapshot and the current row (0-based; -1 when there is none).
    int RecordCount() const
    {
        readDeferred();
        return rowCount();
    }
    bool IsEmpty() const
    {
        readDeferred();
        return rowCount() == 0;
    }
    bool Eof() const
    {
        readDeferred();
        return eof_;
    }
    bool Bof() const
    {
        readDeferred();
        return bof_;
    }
    bool First();
    bool Next();
    bool Prior();
    bool Last();
    int currentRow() const
    {
        readDeferred();
        return current_;
    }
    bool setCurrentRow(int row);

    QStringList fieldNames() const { return fields_; }
    int fieldCount() const { return int(fields_.size()); }
    int fieldIndex(const QString &field) const;  // -1 when there is no such field
    bool hasField(const QString &field) const { return fieldIndex(field) >= 0; }

    // Fields of the current row (while editing: the values being edited). A missing field or
    // no current row reads as NULL.
    QVariant value(const QString &field) const;
    bool isNull(const QString &field) const;
    QString asText(const QString &field) const;  // NULL gives ""
    qint64 asInt(const QString &field) const;    // NULL or a text that is no number gives 0
    double asFloat(const QString &field) const;
    bool asBool(const QString &field) const;
    // Any row, by column index (for table models).
    QVariant valueAt(int row, int column) const;

    // Editing.
    bool canModify() const { return !table_.isEmpty(); }
    QString tableName() const { return table_; }
    bool Append();
    bool Edit();
    bool setValue(const QString &field, const QVariant &value);
    // The row being edited or inserted has a field set since Edit or Append.
    bool Modified() const;
    bool Post();
    void Cancel();
    bool Delete();
    // Deletes the given rows of the snapshot (a grid's selection) in one transaction.
    bool deleteRows(QList<int> rows);

    const QString &lastError() const { return error_; }

    void setObserver(QueryObserver *observer) { observer_ = observer; }

    // Takes effect at the next Open.
    void setFetchOnDemand(bool onDemand) { onDemand_ = onDemand; }
    bool fetchOnDemand() const { return onDemand_; }
    // Fetching on demand: rowids of the order are still to be read (and the read that keeps
    // them as they were at Open is held). readOrderPart reads up to `rows` more of them, for an
    // idle moment; a reader that reaches a row reads them itself.
    bool orderPending() const;
    void readOrderPart(int rows);

    // The text of a value as the program shows it: numbers without a trailing ".0", NULL as "".
    static QString displayText(const QVariant &value);

private:
    const QVariant &cell(const QString &field) const;
    bool fail(const QString &error);
    bool run(bool wantRows);
    int rowCount() const { return int(rows_.size()) + unread_; }
    bool readRowids(Lease &lease, const QByteArray &rowids, const QByteArray &fetch, const QString &table);
    bool readOrder(const QByteArray &sql, const QHash<QString, QVariant> &bindings, int *count);
    void readOrderUpTo(int row) const;
    void readWholeOrder() const;
    void readDeferred() const;
    // The fields of a row, read first when the row has not been reached yet.
    const QVector<QVariant> &rowAt(int row) const;
    void fetchAround(int row) const;
    bool postIfEditing();
    bool readRow(qint64 rowid, QVector<QVariant> *values);
    enum class Posted { Done, Failed, NotPrepared };
    Posted postReturning(const QByteArray &sql, const QVector<QVariant> &values);
    void posted(qint64 rowid, QVector<QVariant> stored);
    void setCurrent(int row);
    bool moveTo(int row, bool *edge);
    void removeSnapshotRow(int row);
    // After rows were removed: the given row, or the last one, becomes current.
    void settleAt(int row);
    void clearSnapshot();

    Connection *connection_;
    QString sql_;
    QHash<QString, QVariant> bindings_;  // by lower-case name without ':'

    DataSetState state_ = DataSetState::Inactive;
    QStringList fields_;
    QHash<QString, int> fieldIndex_;  // name as spelled and in lower case -> column
    // A row fetched on demand that has not been reached yet is empty; the rows past the rowids
    // read so far are counted (unread_) but have no place yet.
    mutable QVector<QVector<QVariant>> rows_;
    mutable int unread_ = 0;
    // For an editable query: each row's rowid; fetching on demand, those of the rows the order
    // was read up to (order_ reads the rest).
    mutable QVector<qint64> rowids_;
    std::unique_ptr<SnapshotRead> order_;
    // The last count of rows of a filter, and what the read that counted them saw.
    struct Counted {
        QByteArray sql;
        QHash<QString, QVariant> bindings;
        SnapshotRead::Seen seen;
        qint64 rows = 0;
    };
    Counted counted_;
    bool onDemand_ = false;
    QByteArray fetchSql_;     // fetching on demand: the fields of the rows with the given rowids
    bool deferRead_ = false;  // set during openDeferred
    QByteArray unreadSql_;    // after openDeferred: the rowids still to read, with their values
    QHash<QString, QVariant> unreadBindings_;
    QString table_;  // the one table of an editable query
    int current_ = -1;
    bool eof_ = true;
    bool bof_ = true;

    QVector<QVariant> buffer_;  // the row being edited or inserted
    QVector<bool> changed_;

    int rowsAffected_ = 0;
    qint64 lastInsertId_ = 0;
    QString error_;
    QueryObserver *observer_ = nullptr;
};

}  // namespace db
