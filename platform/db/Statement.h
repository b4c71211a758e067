#pragma once
// The statements the queries run: prepared on a thread's handle (or taken from the ones it
// kept), their parameters bound, given back to the handle at the end of their run; and how values
// go into and come out of them. Used by the db layer only.

#include "platform/db/Connection.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariant>
#include <QVector>

#include <sqlite3.h>

#include <utility>

namespace db {

// A statement of the lease's handle, given back to the handle's cache at the end of its run.
class Statement {
public:
    Statement() = default;
    Statement(Lease *lease, QByteArray sql, sqlite3_stmt *stmt) : lease_(lease), sql_(std::move(sql)), stmt_(stmt) {}
    Statement(Statement &&other) noexcept
        : lease_(other.lease_), sql_(std::move(other.sql_)), stmt_(std::exchange(other.stmt_, nullptr))
    {
    }
    Statement &operator=(Statement &&) = delete;
    ~Statement() { drop(); }
    sqlite3_stmt *get() const { return stmt_; }
    // The statement is the caller's now: it gives it back to the lease's handle itself.
    sqlite3_stmt *release() { return std::exchange(stmt_, nullptr); }
    explicit operator bool() const { return stmt_ != nullptr; }

private:
    void drop()
    {
        if (stmt_)
            lease_->keep(sql_, stmt_);
        stmt_ = nullptr;
    }
    Lease *lease_ = nullptr;
    QByteArray sql_;
    sqlite3_stmt *stmt_ = nullptr;
};

// The stored form of a value: numbers as integer or float, dates and times as the locale's
// texts (the database holds every date as text), booleans as 1 or 0.
QVariant storedValue(const QVariant &value);
// Binds a value in its stored form to parameter `index` (from 1); SQLite's result code.
int bindValue(sqlite3_stmt *stmt, int index, const QVariant &value);
// A column of the current result row as integer, float, text, bytes or null.
QVariant columnValue(sqlite3_stmt *stmt, int column);

// A statement prepared on the handle (or kept by it from an earlier run), nothing bound yet.
Statement prepared(Lease &lease, const QByteArray &text, QString *error);
// A statement prepared on the handle, with the query's values bound to its parameters.
Statement prepare(Lease &lease, const QByteArray &text, const QHash<QString, QVariant> &bindings, QString *error);
// A statement whose parameters are given in their order in the text (the program's own
// statements, whose parameters it numbered itself): no look-up by name.
Statement prepareInOrder(Lease &lease, const QByteArray &text, const QVector<QVariant> &values, QString *error);

}  // namespace db
