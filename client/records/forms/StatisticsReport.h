#pragma once
// A statistics report of a record page as data: its title, the columns its detail band prints
// and the counts and sums its summary band shows. The figures are computed over the page query's
// current statement with its bound values, so the report counts exactly what the grid shows.

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace db {
class Connection;
class Query;
}  // namespace db

namespace records_ui {

struct ReportColumn {
    QString header;  // "Full Name"
    QString field;   // "NAME"
    QString mask;    // FormatFloat mask of a number column, or empty
    int width = 1;   // share of the page width
};

struct ReportSummary {
    enum class Kind { Count, Sum };
    QString caption;  // "Overtime:"
    Kind kind = Kind::Count;
    QString expression;  // summed expression ("days")
    QString alias;       // its name in the sum's statement ("Countday")
    QString condition;   // "kind='Overtime'"; empty: every row of the page
    QString mask;        // FormatFloat mask; an empty sum is then formatted as zero
};

struct ReportDescriptor {
    QString name;   // "RepLeave"
    QString title;  // " Overtime / leave statistics", or the fixed title
    // A fixed title keeps its caption; the others get the date range in front.
    bool fixedTitle = false;
    QList<ReportColumn> columns;
    QList<ReportSummary> summaries;
};

using DateRange = std::pair<QDate, QDate>;

// "From " first date " To " second date, then the title text; the title text alone without a
// range (both pickers ticked) or for a fixed title.
QString ReportTitle(const ReportDescriptor &descriptor, const std::optional<DateRange> &range);

// The summary figures over `statement` (a select) with its bound values, one text per summary
// of the descriptor: counts always written, zero included; sums as the database's text, or masked.
// A figure whose statement fails keeps the text it has in `figures` (which is grown to size).
void ComputeSummaries(const ReportDescriptor &descriptor, db::Connection &connection, const QString &statement,
                      const db::Query &boundFrom, QStringList &figures);

// Delphi's FormatFloat for the masks of the reports: "0" forced and "#" optional digits, "."
// the decimal point, "," anywhere in the integer part for thousands separators.
QString FormatFloat(const QString &mask, double value);

}  // namespace records_ui
