/*
 * Builds the texts of a statistics report: its title with an optional date range, the figures of
 * its summary band and its masked numbers. ComputeSummaries wraps the page's statement as a
 * subquery, runs one query per summary and passes a masked sum through FormatFloat. ReportTitle
 * and FormatFloat need no database.
 */
#include "client/records/forms/StatisticsReport.h"

#include "platform/db/Query.h"
#include "platform/locale/Locale.h"

#include <cmath>

namespace records_ui {

QString ReportTitle(const ReportDescriptor &descriptor, const std::optional<DateRange> &range)
{
    if (descriptor.fixedTitle || !range)
        return descriptor.title;
    return QStringLiteral("From ") + locale_fmt::DateToStr(range->first) + QStringLiteral(" To ")
           + locale_fmt::DateToStr(range->second) + descriptor.title;
}

void ComputeSummaries(const ReportDescriptor &descriptor, db::Connection &connection, const QString &statement,
                      const db::Query &boundFrom, QStringList &figures)
{
    while (figures.size() < descriptor.summaries.size())
        figures << QString();
    // A sum of days as Countday under kind='Overtime' becomes: select sum(days) as Countday from
    // (statement) where kind='Overtime'. A count selects id instead, so the page's statement must
    // deliver an id column.
    for (qsizetype i = 0; i < descriptor.summaries.size(); ++i) {
        const ReportSummary &summary = descriptor.summaries[i];
        const QString where = summary.condition.isEmpty() ? QString() : QStringLiteral(" where ") + summary.condition;
        const QString from = QStringLiteral(" from (") + statement + QLatin1Char(')') + where;
        db::Query q(connection);
        q.setSQL(summary.kind == ReportSummary::Kind::Count ? QStringLiteral("select id") + from
                                                            : QStringLiteral("select sum(") + summary.expression
                                                                  + QStringLiteral(") as ") + summary.alias + from);
        // The wrapped statement still holds the page query's placeholders, so their values are
        // bound again under the same keys.
        for (auto it = boundFrom.boundValues().cbegin(); it != boundFrom.boundValues().cend(); ++it)
            q.bind(it.key(), it.value());
        if (!q.Open())
            continue;
        if (summary.kind == ReportSummary::Kind::Count) {
            figures[i] = QString::number(q.RecordCount());
        } else if (!summary.mask.isEmpty()) {
            figures[i] = FormatFloat(summary.mask, q.asFloat(summary.alias));
        } else {
            figures[i] = q.asText(summary.alias);
        }
    }
}

// Mask "#,##0.00" and 1234.5: one forced integer digit, two forced decimals, digits "1234.50",
// result "1,234.50".
QString FormatFloat(const QString &mask, double value)
{
    const qsizetype point = mask.indexOf(QLatin1Char('.'));
    const QString integerMask = point < 0 ? mask : mask.left(point);
    const QString fractionMask = point < 0 ? QString() : mask.mid(point + 1);
    const bool thousands = integerMask.contains(QLatin1Char(','));
    const qsizetype minInteger = integerMask.count(QLatin1Char('0'));
    qsizetype maxFraction = 0;
    qsizetype minFraction = 0;
    for (const QChar c : fractionMask) {
        if (c == QLatin1Char('0') || c == QLatin1Char('#'))
            ++maxFraction;
        // A '0' also forces the places to its left: "0#" gives a minimum of 1, "#0" one of 2.
        if (c == QLatin1Char('0'))
            minFraction = maxFraction;
    }

    // Rounded half away from zero, as the masks print amounts.
    const double scale = std::pow(10.0, double(maxFraction));
    const double rounded = std::round(std::fabs(value) * scale) / scale;
    const QString digits = QString::number(rounded, 'f', int(maxFraction));
    QString integer = maxFraction > 0 ? digits.left(digits.indexOf(QLatin1Char('.'))) : digits;
    QString fraction = maxFraction > 0 ? digits.mid(digits.indexOf(QLatin1Char('.')) + 1) : QString();
    // Under "0.0#", 2.50 is cut to 2.5, while 2.00 stops at 2.0.
    while (fraction.size() > minFraction && fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    if (integer == QStringLiteral("0") && minInteger == 0)
        integer.clear();
    while (integer.size() < minInteger)
        integer.prepend(QLatin1Char('0'));
    if (thousands) {
        // Working from the right keeps the remaining positions valid, and stopping above zero
        // avoids a leading comma: 123456 gets one comma, at 3.
        for (qsizetype at = integer.size() - 3; at > 0; at -= 3)
            integer.insert(at, QLatin1Char(','));
    }
    QString text = fraction.isEmpty() ? integer : integer + QLatin1Char('.') + fraction;
    // The sign depends on the rounded value, so -0.004 with two decimals prints without a minus.
    if (rounded != 0.0 && value < 0)
        text.prepend(QLatin1Char('-'));
    return text;
}

}  // namespace records_ui
