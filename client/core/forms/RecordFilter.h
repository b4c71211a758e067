#pragma once
// The statement a record page's "Query" runs: the type's base statement, then one condition per
// ticked part of the filter bar, then the ordering. Every value the user chose or typed is a
// bound parameter; the column names come from the page's descriptor, never from the user.

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

#include <optional>

namespace db {
class Query;
}

namespace records_ui {

struct Statement {
    QString sql;
    QList<QPair<QString, QVariant>> parameters;  // name without ':', value
};

// What the ticked parts of a filter bar hold.
struct FilterValues {
    std::optional<QString> department;
    std::optional<QString> name;
    // The type's own conditions (state, status, kind, number, ...): column = value.
    QList<QPair<QString, QString>> equals;
    // The date range over `dateColumn`, each end only when its picker is ticked.
    QString dateColumn = QStringLiteral("date");
    std::optional<QDate> from;
    std::optional<QDate> to;
    // Text fields: column like "%text%", only for a text that is not empty.
    QList<QPair<QString, QString>> contains;
    // " order by id desc" at the end (the work-plan page has no ordering).
    bool ordered = true;
};

// " and department=:department", " and name=:name", the type's own conditions, the date range
// " and cdate([date])>= cdate(:fromdate)" / "<= cdate(:todate)" with the dates as short date
// texts, the text fields, then " order by id desc".
Statement BuildFilterStatement(const QString &base, const FilterValues &values);

// Gives the query the statement and its values (it is left closed).
void ApplyStatement(db::Query &query, const Statement &statement);

}  // namespace records_ui
