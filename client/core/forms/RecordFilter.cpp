/*
 * Turns the ticked parts of a filter bar into one SQL text with named parameters, and loads both
 * into a query. Conditions are appended, each starting with " and ", so the base statement must
 * already end inside a where clause. BuildFilterStatement touches no database; after
 * ApplyStatement the caller still has to open the query.
 */
#include "client/core/forms/RecordFilter.h"

#include "platform/db/Query.h"
#include "platform/locale/Locale.h"

namespace records_ui {

namespace {

QString column(const QString &name)
{
    return QLatin1Char('[') + name + QLatin1Char(']');
}

}  // namespace

Statement BuildFilterStatement(const QString &base, const FilterValues &values)
{
    Statement s;
    s.sql = base;
    auto condition = [&s](const QString &text, const QString &parameter, const QVariant &value) {
        s.sql += text;
        s.parameters.append({parameter, value});
    };
    if (values.department)
        condition(QStringLiteral(" and department=:department"), QStringLiteral("department"), *values.department);
    if (values.name)
        condition(QStringLiteral(" and name=:name"), QStringLiteral("name"), *values.name);
    for (qsizetype i = 0; i < values.equals.size(); ++i) {
        // Numbered by position, so the same column may come twice: p0 and p1 stay apart.
        const QString parameter = QStringLiteral("p") + QString::number(i);
        condition(QStringLiteral(" and ") + column(values.equals[i].first) + QStringLiteral("=:") + parameter,
                  parameter, values.equals[i].second);
    }
    const QString dated = QStringLiteral(" and cdate(") + column(values.dateColumn) + QLatin1Char(')');
    if (values.from)
        condition(dated + QStringLiteral(">= cdate(:fromdate)"), QStringLiteral("fromdate"),
                  locale_fmt::DateToStr(*values.from));
    if (values.to)
        condition(dated + QStringLiteral("<= cdate(:todate)"), QStringLiteral("todate"),
                  locale_fmt::DateToStr(*values.to));
    for (qsizetype i = 0; i < values.contains.size(); ++i) {
        const auto &[name, text] = values.contains[i];
        // An empty text would become %% and still drop the rows whose column is null. Its number
        // is skipped with it: of "" and "abc" only :c1 is used.
        if (text.isEmpty())
            continue;
        const QString parameter = QStringLiteral("c") + QString::number(i);
        condition(QStringLiteral(" and ") + column(name) + QStringLiteral(" like :") + parameter, parameter,
                  QLatin1Char('%') + text + QLatin1Char('%'));
    }
    if (values.ordered)
        s.sql += QStringLiteral(" order by id desc");
    return s;
}

void ApplyStatement(db::Query &query, const Statement &statement)
{
    // The values are bound last, as their names belong to the new text.
    query.Close();
    query.setSQL(statement.sql);
    for (const auto &[name, value] : statement.parameters)
        query.bind(name, value);
}

}  // namespace records_ui
