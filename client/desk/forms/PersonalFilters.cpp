/*
 * Builds the SQL text and the named parameters behind the queries of the personal pages. Each
 * optional condition appends its piece of SQL and its parameter together, so that every
 * placeholder in the text has a value. Dates are bound as the text that DateToStr gives, and apart
 * from the diary range they are matched as that text.
 */
#include "client/desk/forms/PersonalFilters.h"

#include "platform/locale/Locale.h"

namespace desk_ui {

namespace {

// An empty text gives "%%", which matches every value except null, so an empty filter field does
// not narrow the result to empty values.
QString contains(const QString &text)
{
    return QLatin1Char('%') + text + QLatin1Char('%');
}

}  // namespace

records_ui::Statement PlanFilter(const QString &name, std::optional<QDate> made, std::optional<QDate> realized)
{
    records_ui::Statement s{QStringLiteral("select * from plan where NAME like :name"),
                            {{QStringLiteral("name"), contains(name)}}};
    if (made) {
        s.sql += QStringLiteral(" and FROMDATE like :fromdate");
        s.parameters.append({QStringLiteral("fromdate"), contains(locale_fmt::DateToStr(*made))});
    }
    if (realized) {
        s.sql += QStringLiteral(" and TODATE like :todate");
        s.parameters.append({QStringLiteral("todate"), contains(locale_fmt::DateToStr(*realized))});
    }
    return s;
}

records_ui::Statement MemoFilter(const QString &title, std::optional<QDate> date)
{
    records_ui::Statement s{QStringLiteral("select * from workMemo where TITLE like :title"),
                            {{QStringLiteral("title"), contains(title)}}};
    if (date) {
        // The brackets make DATE a column name, since the word also names a function or type in
        // SQL.
        s.sql += QStringLiteral(" and [DATE] like :memodate");
        s.parameters.append({QStringLiteral("memodate"), contains(locale_fmt::DateToStr(*date))});
    }
    return s;
}

records_ui::Statement DiaryFilter(const QDate &from, const QDate &to)
{
    // cdate on both sides compares days, not text: as text, "2024-9-30" would sort after
    // "2024-10-1". When `from` is later than `to`, no row matches.
    return {QStringLiteral("select * from diary where cdate([DATE])>=cdate(:fromdate) and cdate([DATE])<=cdate(:todate)"),
            {{QStringLiteral("fromdate"), locale_fmt::DateToStr(from)},
             {QStringLiteral("todate"), locale_fmt::DateToStr(to)}}};
}

records_ui::Statement LinkmanFilter(const QString &name, const QString &address, const QString &company,
                                    const QString &kind)
{
    // A null never matches a pattern, not even "%%". Without ifnull, a contact with no address
    // would vanish from the list although nothing was typed for the address.
    records_ui::Statement s{QStringLiteral("select * from linkman where ifnull(NAME,'') like :name"
                                           " and ifnull(ADDR,'') like :addr and ifnull(COMPANY,'') like :company"),
                            {{QStringLiteral("name"), contains(name)},
                             {QStringLiteral("addr"), contains(address)},
                             {QStringLiteral("company"), contains(company)}}};
    QString chosen = kind;
    // "All  " thus becomes "All" and adds no condition. A kind of blanks alone ends as an empty
    // text, which is then compared with KIND.
    while (chosen.endsWith(QLatin1Char(' ')))
        chosen.chop(1);
    if (chosen != QLatin1String("All")) {
        s.sql += QStringLiteral(" and KIND=:kind");
        s.parameters.append({QStringLiteral("kind"), chosen});
    }
    return s;
}

records_ui::Statement AwakeFilter(std::optional<QDate> date)
{
    // Without a date the statement has no placeholder, so the parameter list must be empty too.
    if (!date)
        return {QStringLiteral("select * from awake"), {}};
    return {QStringLiteral("select * from awake where [DATE]=:date"),
            {{QStringLiteral("date"), locale_fmt::DateToStr(*date)}}};
}

records_ui::Statement AppointmentFilter(const QString &object, std::optional<QDate> date)
{
    // The wildcard stands only at the end, unlike in `contains`: "Ann" finds "Anna" but not
    // "Joanna".
    records_ui::Statement s{QStringLiteral("select * from appointment where LINKMAN like :object"),
                            {{QStringLiteral("object"), object + QLatin1Char('%')}}};
    if (date) {
        s.sql += QStringLiteral(" and ADATE=:adate");
        s.parameters.append({QStringLiteral("adate"), locale_fmt::DateToStr(*date)});
    }
    return s;
}

records_ui::Statement LinksFilter(const QString &keyword)
{
    // The same pattern is bound twice because the two placeholders have different names.
    return {QStringLiteral("select * from links where KIND like :kind or NAME like :name"),
            {{QStringLiteral("kind"), contains(keyword)}, {QStringLiteral("name"), contains(keyword)}}};
}

}  // namespace desk_ui
