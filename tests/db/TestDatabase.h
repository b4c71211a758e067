#pragma once
// A real database file made from the schema in a temporary folder of its own.

#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/Schema.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// The rows of a select on `connection`, each as its field texts joined by "|"; one line
// "<error: ...>" (and the reason in `error`) when it fails.
inline QStringList selectRows(db::Connection &connection, const QString &sql, QString *error = nullptr)
{
    db::Query q(connection, sql);
    QStringList result;
    if (!q.Open()) {
        if (error)
            *error = q.lastError();
        result << QStringLiteral("<error: %1>").arg(q.lastError());
        return result;
    }
    for (q.First(); !q.Eof(); q.Next()) {
        QStringList fields;
        for (const QString &f : q.fieldNames())
            fields << q.asText(f);
        result << fields.join(QLatin1Char('|'));
    }
    return result;
}

class TestDatabase {
    QTemporaryDir dir_;  // first, so that it goes after the connection

public:
    TestDatabase()
    {
        ok_ = dir_.isValid() && db::applySchema(path(), QStringLiteral(TAV_SCHEMA_FILE), &error_)
              && connection.open(path(), &error_);
    }

    bool ok() const { return ok_; }
    const QString &error() const { return error_; }
    QString path() const { return dir_.filePath(QStringLiteral("tavdb.db")); }
    QString folder() const { return dir_.path(); }

    // Runs one statement; false on failure (the reason in error()).
    bool exec(const QString &sql)
    {
        db::Query q(connection, sql);
        if (q.ExecSQL())
            return true;
        error_ = q.lastError();
        return false;
    }

    // The rows of a select, each as its field texts joined by "|".
    QStringList rows(const QString &sql) { return selectRows(connection, sql, &error_); }

    db::Connection connection;

private:
    QString error_;
    bool ok_ = false;
};
