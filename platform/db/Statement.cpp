/*
 * Prepares SQL on a lease's handle, binds Qt values to it and reads columns back. prepared() takes
 * a kept statement or compiles one; prepare() fills its parameters by name and prepareInOrder() by
 * position, both through bindValue(). When a bind fails, the destructor of the local Statement
 * gives it back to the lease. A failure gives an empty Statement and a message in `error`, which
 * is written without a null test, so callers must pass one.
 */
#include "platform/db/Statement.h"

#include "platform/locale/Locale.h"

#include <cctype>

namespace db {

QVariant storedValue(const QVariant &value)
{
    // A QVariant can have a type and still be null; without the second test a null integer would
    // be stored as 0.
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    // Left to the default case, a bool would become the text true or false.
    case QMetaType::Bool:
        return qint64(value.toBool() ? 1 : 0);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        // Widened to qint64 because bindValue() knows integers only as LongLong.
        return value.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    case QMetaType::QByteArray:
        return value;
    case QMetaType::QDate:
        return locale_fmt::DateToStr(value.toDate());
    case QMetaType::QTime:
        return locale_fmt::TimeToStr(value.toTime());
    case QMetaType::QDateTime:
        return locale_fmt::DateTimeToStr(value.toDateTime());
    default:
        return value.toString();
    }
}

int bindValue(sqlite3_stmt *stmt, int index, const QVariant &value)
{
    const QVariant stored = storedValue(value);
    if (!stored.isValid())
        return sqlite3_bind_null(stmt, index);
    switch (stored.typeId()) {
    case QMetaType::LongLong:
        return sqlite3_bind_int64(stmt, index, stored.toLongLong());
    case QMetaType::Double:
        return sqlite3_bind_double(stmt, index, stored.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray bytes = stored.toByteArray();
        // Copied by SQLite, since the local bytes end with this block while the statement runs
        // later.
        return sqlite3_bind_blob(stmt, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
    }
    default: {
        const QByteArray text = stored.toString().toUtf8();
        return sqlite3_bind_text(stmt, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    }
    }
}

QVariant columnValue(sqlite3_stmt *stmt, int column)
{
    // The type is that of the value in this row, not the column's declared one, so a date bound as
    // text comes back as a QString.
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
        return qint64(sqlite3_column_int64(stmt, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(stmt, column);
    case SQLITE_TEXT:
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, column)),
                                 sqlite3_column_bytes(stmt, column));
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char *>(sqlite3_column_blob(stmt, column)),
                          sqlite3_column_bytes(stmt, column));
    default:
        return {};
    }
}

Statement prepared(Lease &lease, const QByteArray &text, QString *error)
{
    sqlite3 *handle = lease.handle();
    sqlite3_stmt *raw = lease.take(text);
    if (!raw) {
        const char *tail = nullptr;
        if (sqlite3_prepare_v3(handle, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT, &raw, &tail)
            != SQLITE_OK) {
            *error = errorText(handle);
            return {};
        }
        // SQLite reports success with no statement for a text of only blanks or comments.
        if (!raw) {
            *error = QStringLiteral("The statement is empty.");
            return {};
        }
        // One statement at a time: anything after it besides blanks and ";" is refused.
        for (const char *p = tail; p && *p; ++p) {
            // SELECT 1; ; passes, while SELECT 1; SELECT 2 is refused, and so is a comment after
            // the semicolon.
            if (!std::isspace(static_cast<unsigned char>(*p)) && *p != ';') {
                *error = QStringLiteral("Only one statement can be run at a time.");
                sqlite3_finalize(raw);
                return {};
            }
        }
    }
    // The text goes along because the destructor hands the statement back under it, for a later
    // take() of the same text.
    return Statement(&lease, text, raw);
}

Statement prepare(Lease &lease, const QByteArray &text, const QHash<QString, QVariant> &bindings, QString *error)
{
    sqlite3 *handle = lease.handle();
    Statement stmt = prepared(lease, text, error);
    if (!stmt)
        return {};
    const int count = sqlite3_bind_parameter_count(stmt.get());
    for (int i = 1; i <= count; ++i) {
        const char *name = sqlite3_bind_parameter_name(stmt.get(), i);
        if (!name) {
            *error = QStringLiteral("The statement has a parameter without a name.");
            return {};
        }
        // The first character is the prefix, such as : or @. :UserId is looked up as userid, so
        // the keys in `bindings` must be in lower case. Entries that no parameter asks for are
        // ignored.
        const QString key = QString::fromUtf8(name + 1).toLower();
        const auto it = bindings.find(key);
        if (it == bindings.end()) {
            *error = QStringLiteral("No value was given for the parameter %1.").arg(QString::fromUtf8(name));
            return {};
        }
        if (bindValue(stmt.get(), i, *it) != SQLITE_OK) {
            *error = errorText(handle);
            return {};
        }
    }
    return stmt;
}

Statement prepareInOrder(Lease &lease, const QByteArray &text, const QVector<QVariant> &values, QString *error)
{
    Statement stmt = prepared(lease, text, error);
    if (!stmt)
        return {};
    // SQLite would run an unbound parameter as NULL, so the numbers must agree. The count is the
    // highest parameter number: ?1 used twice and ?2 once need two values, not three.
    if (sqlite3_bind_parameter_count(stmt.get()) != values.size()) {
        *error = QStringLiteral("The statement has %1 parameters, not %2.")
                     .arg(sqlite3_bind_parameter_count(stmt.get()))
                     .arg(values.size());
        return {};
    }
    for (int i = 0; i < values.size(); ++i) {
        if (bindValue(stmt.get(), i + 1, values[i]) != SQLITE_OK) {
            *error = errorText(lease.handle());
            return {};
        }
    }
    return stmt;
}

}  // namespace db
