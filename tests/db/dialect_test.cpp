// The statement forms of the program's Jet dialect, as text and on a real database file.

#include "TestDatabase.h"

#include "platform/db/JetDialect.h"
#include "platform/locale/Locale.h"

#include <QDate>
#include <gtest/gtest.h>

namespace {

// Checks the Jet forms of SQL twice over: first as plain text through db::translateJet, then by
// running them through db::Query on a database file. The fixture's insert() binds named values and
// executes, and column() opens a select and returns one field of each row as text, in row order.
// Most checks compare such a list with one worked out from the rows the test has just inserted.
// The tables must therefore start empty, and rows are chosen so that a misread statement gives
// another list. Non-ASCII literals pass through text(), which reads them as UTF-8, or through
// QStringLiteral.
QString text(const char *s)
{
    return QString::fromUtf8(s);
}

class Dialect : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so the tests can use the connection
    // without checking it again.
    void SetUp() override { ASSERT_TRUE(t.ok()) << t.error().toStdString(); }

    // Runs any statement that returns no rows, a delete included. Parameters are named without the
    // colon that the SQL has. ASSERT_TRUE needs a void function and leaves only this helper: the
    // test goes on after a failed insert, with the failure recorded.
    void insert(const QString &sql, const QList<QPair<QString, QVariant>> &values)
    {
        db::Query q(t.connection, sql);
        for (const auto &[name, value] : values)
            q.bind(name, value);
        ASSERT_TRUE(q.ExecSQL()) << q.lastError().toStdString();
    }

    // Returns the field's text for each row, in the order the statement gives, and an empty list
    // when no row matches. It uses EXPECT_TRUE because a function that returns a value cannot use
    // ASSERT_TRUE. The field name need not match the column's case: "ID" finds id.
    QStringList column(const QString &sql, const QString &field, const QList<QPair<QString, QVariant>> &values = {})
    {
        db::Query q(t.connection, sql);
        for (const auto &[name, value] : values)
            q.bind(name, value);
        QStringList result;
        EXPECT_TRUE(q.Open()) << q.lastError().toStdString() << " in " << sql.toStdString();
        for (q.First(); !q.Eof(); q.Next())
            result << q.asText(field);
        return result;
    }

    TestDatabase t;
};

}  // namespace

TEST(JetText, TranslatesOnlyWhatSqliteLacks)
{
    // A statement as the program writes it and the exact text expected for SQLite, spaces
    // included.
    struct Case {
        const char *jet, *sqlite;
    };
    // SQLite takes its limit last, so "top 20" leaves the head of the select and returns as "limit
    // 20" after the order by. It goes before a closing semicolon, and on a new line after a
    // trailing "--" comment, which would otherwise swallow it. A bare now gains brackets, but
    // t.now and now() stay as they are. "top 10 percent" is no row count and is left alone.
    const Case cases[] = {
        {"select top 20 * from T_leave order by id desc", "select * from T_leave order by id desc limit 20"},
        {"SELECT TOP 5 name FROM t", "SELECT name FROM t limit 5"},
        {"select distinct top 3 name from t", "select distinct name from t limit 3"},
        // The limit stays with its own select, inside the brackets.
        {"select id from (select top 100 * from t_leave where 1=1 order by id desc) where kind='Overtime'",
         "select id from (select * from t_leave where 1=1 order by id desc limit 100) where kind='Overtime'"},
        {"select sum(days) as Countday from (select top 100 * from t_leave order by id desc ) where kind='Leave'",
         "select sum(days) as Countday from (select * from t_leave order by id desc limit 100) where kind='Leave'"},
        {"select top 3 * from t;", "select * from t limit 3;"},
        {"select top 3 * from t -- newest", "select * from t -- newest\n limit 3"},
        // Quoted texts, bracketed names and comments are never looked into.
        {"select * from t where name='select top 5 now'", "select * from t where name='select top 5 now'"},
        {"select * from t where name='it''s top 5'", "select * from t where name='it''s top 5'"},
        {"select [top], [now] from t", "select [top], [now] from t"},
        {"select * from t /* select top 2 */", "select * from t /* select top 2 */"},
        {"select * from plan where cdate(todate)>now", "select * from plan where cdate(todate)>now()"},
        {"select now() from t", "select now() from t"},
        {"select t.now from t", "select t.now from t"},
        // Everything else is SQLite's own already.
        {"select * from mail where kind='0' order by [date] desc",
         "select * from mail where kind='0' order by [date] desc"},
        {"select * from awake where enable=true", "select * from awake where enable=true"},
        {"select top 10 percent * from t", "select top 10 percent * from t"},
    };
    // The Jet text is printed on failure, since the loop would not show which case broke.
    for (const Case &c : cases)
        EXPECT_EQ(db::translateJet(text(c.jet)), text(c.sqlite)) << c.jet;
}

TEST_F(Dialect, TopGivesTheNewestRowsFirst)
{
    // Days equal i, and the ids are expected to run from 1 to 30 in the same order.
    for (int i = 1; i <= 30; ++i)
        insert(QStringLiteral("insert into T_leave (name, days) values (:n, :d)"),
               {{QStringLiteral("n"), QStringLiteral("user%1").arg(i)}, {QStringLiteral("d"), i}});
    QStringList expected;
    // Counts from 30 down to 11, which is 20 ids. A limit applied before the ordering would give
    // other rows.
    for (int i = 30; i > 10; --i)
        expected << QString::number(i);
    EXPECT_EQ(column(QStringLiteral("select top 20 * from T_leave order by id desc"), QStringLiteral("id")), expected);
    // Ascending order and a top larger than the table.
    const QStringList all = column(QStringLiteral("select top 100 * from t_leave order by id"), QStringLiteral("ID"));
    // Fatal on purpose: first() on the next line must not be called on an empty list.
    ASSERT_EQ(all.size(), 30);
    EXPECT_EQ(all.first(), QStringLiteral("1"));
}

TEST_F(Dialect, CdateComparesAndOrdersDatesHeldAsText)
{
    // As texts these sort 2023-12-31 < 2024-01-20 < 2024-1-5: only a date comparison gets them right.
    const char *dates[] = {"2024-1-5", "2024-01-20", "2023-12-31", "2024-02-01", "not a date", ""};
    // The title repeats the date text, so a result list names the rows it came from.
    for (const char *d : dates)
        insert(QStringLiteral("insert into T_finance (ondate, title) values (:d, :t)"),
               {{QStringLiteral("d"), text(d)}, {QStringLiteral("t"), text(d)}});
    // This row has no ondate at all, unlike those whose text is no date.
    insert(QStringLiteral("insert into T_finance (title) values ('null date')"), {});

    // The bounds go through cdate as well, so that both sides are compared as dates. Compared as
    // texts, "2024-1-5" would come after "2024-01-31", because '1' is greater than '0', and would
    // drop out of January.
    const QString range = QStringLiteral("select * from t_finance where 1=1 and cdate([ondate])>= cdate(:from) "
                                         "and cdate([ondate])<= cdate(:to) order by cdate(ondate)");
    EXPECT_EQ(column(range, QStringLiteral("title"),
                     {{QStringLiteral("from"), QStringLiteral("2024-01-01")},
                      {QStringLiteral("to"), QStringLiteral("2024-01-31")}}),
              (QStringList{QStringLiteral("2024-1-5"), QStringLiteral("2024-01-20")}));
    // Both ends are included; a picker's QDate binds as the locale's text.
    EXPECT_EQ(column(range, QStringLiteral("title"),
                     {{QStringLiteral("from"), QDate(2024, 1, 20)}, {QStringLiteral("to"), QDate(2024, 2, 1)}}),
              (QStringList{QStringLiteral("2024-01-20"), QStringLiteral("2024-02-01")}));
    // Only the four real dates are left: cdate gives null for 'not a date' and for a missing
    // value. This is also why those rows never fall inside a range.
    EXPECT_EQ(column(QStringLiteral("select * from t_finance where cdate(ondate) is not null order by cdate(ondate) desc"),
                     QStringLiteral("ondate")),
              (QStringList{QStringLiteral("2024-02-01"), QStringLiteral("2024-01-20"), QStringLiteral("2024-1-5"),
                           QStringLiteral("2023-12-31")}));

    // Date and time texts and times of day compare as well.
    db::Query q(t.connection, QStringLiteral("select cdate('2024-01-05 12:00:00') > cdate('2024-1-5') as later, "
                                             "cdate('08:30:00') < cdate('17:30') as earlier, "
                                             "cdate('2024-01-05') - cdate('2023-12-31') as days"));
    ASSERT_TRUE(q.Open()) << q.lastError().toStdString();
    // A date without a time counts as midnight, so noon on the same day is later.
    EXPECT_EQ(q.asInt(QStringLiteral("later")), 1);
    // A time may leave out its seconds.
    EXPECT_EQ(q.asInt(QStringLiteral("earlier")), 1);
    // From 31 December to 5 January is 5: cdate values count in days, so subtracting them gives a
    // number of days.
    EXPECT_EQ(q.asText(QStringLiteral("days")), QStringLiteral("5"));
}

TEST_F(Dialect, DateAndNowAreTodayAndTheCurrentTime)
{
    const QDate today = QDate::currentDate();
    // One appointment: its day, and whether it is enabled.
    struct Row {
        QDate date;
        bool enable;
    };
    // Two rows fall today, one enabled and one not. The neighbours on either side are both
    // enabled, so only their date can keep them out.
    const Row rows[] = {{today, true}, {today, false}, {today.addDays(-1), true}, {today.addDays(1), true}};
    for (const Row &r : rows)
        insert(QStringLiteral("insert into appointment (LINKMAN, ADATE, ENABLE) values (:l, :d, :e)"),
               {{QStringLiteral("l"),
                 locale_fmt::DateToStr(r.date) + (r.enable ? QStringLiteral(" on") : QStringLiteral(" off"))},
                {QStringLiteral("d"), r.date},
                {QStringLiteral("e"), r.enable}});
    const QString todayText = locale_fmt::DateToStr(today);
    // Equality works because date() is today at midnight, as is a stored date without a time.
    EXPECT_EQ(column(QStringLiteral("select * from appointment where cdate(adate)=date()"), QStringLiteral("LINKMAN")),
              (QStringList{todayText + QStringLiteral(" on"), todayText + QStringLiteral(" off")}));
    // The extra condition drops the " off" row.
    EXPECT_EQ(column(QStringLiteral("select * from appointment where cdate(adate)=date() and enable=true"),
                     QStringLiteral("linkman")),
              QStringList{todayText + QStringLiteral(" on")});

    // A plan due today is past already: its date is midnight, now is later.
    insert(QStringLiteral("insert into plan (NAME, TODATE) values ('past', :p), ('today', :t), ('future', :f)"),
           {{QStringLiteral("p"), today.addDays(-1)},
            {QStringLiteral("t"), today},
            {QStringLiteral("f"), today.addDays(2)}});
    // 'today' is left out along with 'past', since midnight is not later than now. 'future' lies
    // two days ahead, so it still qualifies if midnight passes during the run.
    EXPECT_EQ(column(QStringLiteral("select * from plan where cdate(todate)>now"), QStringLiteral("NAME")),
              QStringList{QStringLiteral("future")});

    // Adding 1 to date() gives the next midnight, so now must lie between the two. A true
    // condition reads as 1.
    EXPECT_EQ(column(QStringLiteral("select now() > date() and now() < date() + 1 as today"), QStringLiteral("today")),
              QStringList{QStringLiteral("1")});

    // SQLite's own date(x, ...) keeps its meaning (the schema's defaults use it).
    EXPECT_EQ(column(QStringLiteral("select date('2024-03-01', '+1 day') as d"), QStringLiteral("d")),
              QStringList{QStringLiteral("2024-03-02")});
}

TEST_F(Dialect, TextComparesWithoutRegardToCase)
{
    // The department is spelled in two ways, Sales and SALES, and one row has no Latin letters in
    // its name or department.
    insert(QStringLiteral("insert into T_user (NAME, DEPARTMENT, IP) values ('Alice', 'Sales', '10.0.0.1'), "
                          "('bob', 'SALES', '10.0.0.2'), ('张三', '研发部', '10.0.0.3')"),
           {});
    // The bound ALICE finds the stored Alice; reading IP shows which row it was.
    EXPECT_EQ(column(QStringLiteral("select * from t_user where name=:n"), QStringLiteral("IP"),
                     {{QStringLiteral("n"), QStringLiteral("ALICE")}}),
              QStringList{QStringLiteral("10.0.0.1")});
    // One lower-case value finds both spellings.
    EXPECT_EQ(column(QStringLiteral("select * from T_user where department=:d"), QStringLiteral("name"),
                     {{QStringLiteral("d"), QStringLiteral("sales")}}),
              (QStringList{QStringLiteral("Alice"), QStringLiteral("bob")}));
    // The pattern's LI matches the "li" in Alice.
    EXPECT_EQ(column(QStringLiteral("select * from T_user where NAME like :k"), QStringLiteral("NAME"),
                     {{QStringLiteral("k"), QStringLiteral("%LI%")}}),
              QStringList{QStringLiteral("Alice")});
    EXPECT_EQ(column(QStringLiteral("select * from T_user where NAME=:n"), QStringLiteral("IP"),
                     {{QStringLiteral("n"), QStringLiteral("张三")}}),
              QStringList{QStringLiteral("10.0.0.3")});
    // The Chinese name sorts after the Latin ones.
    EXPECT_EQ(column(QStringLiteral("select * from T_user order by name"), QStringLiteral("NAME")),
              (QStringList{QStringLiteral("Alice"), QStringLiteral("bob"), QStringLiteral("张三")}));

    // Message-IDs are the exception: compared exactly.
    insert(QStringLiteral("insert into mailid (msgid) values ('<AbC@host>')"), {});
    // The text differs from the stored one in case alone and must find nothing, while the exact
    // spelling below finds its one row.
    EXPECT_TRUE(column(QStringLiteral("select * from mailid where msgid=:m"), QStringLiteral("msgid"),
                       {{QStringLiteral("m"), QStringLiteral("<abc@host>")}})
                    .isEmpty());
    EXPECT_EQ(column(QStringLiteral("select * from mailid where msgid=:m"), QStringLiteral("msgid"),
                     {{QStringLiteral("m"), QStringLiteral("<AbC@host>")}})
                  .size(),
              1);
}

TEST_F(Dialect, LikeBracketsCountsSumsAndNestedSelects)
{
    // One leave record: its kind, its sending state and its length in days, which may be a
    // fraction.
    struct Leave {
        const char *kind, *state;
        double days;
    };
    // The Leave rows add up to 2.5 + 0.5 + 1 = 4 days. The last two rows are both Leave, which the
    // "top 2" checks below depend on.
    const Leave leaves[] = {{"Overtime", "待发送", 1},
                            {"Leave", "待审批", 2.5},
                            {"Overtime", "新", 3},
                            {"Leave", "已发送", 0.5},
                            {"Leave", "待通过", 1}};
    for (const Leave &l : leaves)
        insert(QStringLiteral(
                   "insert into T_leave (kind, sendstate, days, [date], name) values (:k, :s, :d, '2024-01-01', 'x')"),
               {{QStringLiteral("k"), text(l.kind)}, {QStringLiteral("s"), text(l.state)}, {QStringLiteral("d"), l.days}});

    // Rows 1, 2 and 5 have a state that starts with this character.
    EXPECT_EQ(column(QStringLiteral("select * from t_leave where sendstate like '待%' order by id"),
                     QStringLiteral("sendstate")),
              (QStringList{text("待发送"), text("待审批"), text("待通过")}));
    // The bracketed [date] comes back under the plain name date.
    EXPECT_EQ(column(QStringLiteral("select department,name,[date],sendto,sendstate from t_leave where sendstate='待发送'"),
                     QStringLiteral("date")),
              QStringList{QStringLiteral("2024-01-01")});

    // A report wraps the page's statement: counts and sums over it, with a condition.
    const QString page = QStringLiteral("select top 100 * from t_leave where 1=1 order by id desc");
    // The page's statement keeps its own top and order by inside the brackets, while the report's
    // condition applies outside them.
    db::Query count(t.connection, QStringLiteral("select id from (") + page + QStringLiteral(") where kind='Leave'"));
    ASSERT_TRUE(count.Open()) << count.lastError().toStdString();
    EXPECT_EQ(count.RecordCount(), 3);
    EXPECT_EQ(column(QStringLiteral("select sum(days) as Countday from (") + page + QStringLiteral(") where kind='Leave'"),
                     QStringLiteral("Countday")),
              QStringList{QStringLiteral("4")});
    // The inner top limits the page's rows, not the report's.
    const QString newest = QStringLiteral("select top 2 * from t_leave order by id desc");
    // The two newest rows are both Leave, so no Overtime is found. Were the limit moved to the
    // outer select, both Overtime rows would be counted.
    db::Query overtime(t.connection,
                       QStringLiteral("select id from (") + newest + QStringLiteral(") where kind='Overtime'"));
    ASSERT_TRUE(overtime.Open());
    EXPECT_EQ(overtime.RecordCount(), 0);
    // Only the two newest rows are summed: 0.5 + 1 = 1.5, not the 4 of the whole table.
    EXPECT_EQ(column(QStringLiteral("select sum(days) as Countday from (") + newest
                         + QStringLiteral(") where kind='Leave'"),
                     QStringLiteral("Countday")),
              QStringList{QStringLiteral("1.5")});
    // All five rows make 8 days, doubled to 16. The text has no decimals although the days are
    // fractional.
    EXPECT_EQ(column(QStringLiteral("select count(*) as n, sum(days*2) as twice from t_leave"), QStringLiteral("twice")),
              QStringList{QStringLiteral("16")});

    // The sum is 1.5 * 4 + 2 * 3 = 12. The brackets mark count as a column here, not the function.
    insert(QStringLiteral("insert into T_things (title, price, [count]) values ('pen', 1.5, 4), ('ink', 2, 3)"), {});
    EXPECT_EQ(column(QStringLiteral(
                         "select sum(price*[count]) as sumMoney from (select top 20 * from T_things order by id desc)"),
                     QStringLiteral("sumMoney")),
              QStringList{QStringLiteral("12")});

    // A condition on id over a nested select.
    insert(QStringLiteral("delete from t_leave where id in (select id from t_leave where kind=:k)"),
           {{QStringLiteral("k"), QStringLiteral("overtime")}});
    // The bound 'overtime' also matches the stored 'Overtime', so both of those rows go and the
    // three Leave rows remain.
    EXPECT_EQ(column(QStringLiteral("select * from t_leave order by id desc"), QStringLiteral("kind")),
              (QStringList{QStringLiteral("Leave"), QStringLiteral("Leave"), QStringLiteral("Leave")}));
}

TEST_F(Dialect, UpperCaseAndBooleans)
{
    insert(QStringLiteral(
               "insert into doc (fname, kind) values ('a.mp3', 'Music'), ('b.Wma', 'Other'), ('c.txt', 'Music')"),
           {});
    // The pattern is in upper case, so ucase lets .mp3 and .Wma both match. The kind plays no
    // part: b.Wma is filed under Other, and c.txt stays out despite being Music.
    EXPECT_EQ(column(QStringLiteral("select * from doc where (ucase(fname) like '%.MP3' or ucase(fname) like '%.WMA')"),
                     QStringLiteral("fname")),
              (QStringList{QStringLiteral("a.mp3"), QStringLiteral("b.Wma")}));
    // The ß becomes two letters, SS, so ucase handles more than ASCII, which is where SQLite's
    // built-in upper() stops.
    EXPECT_EQ(column(QStringLiteral("select ucase('straße ok') as u"), QStringLiteral("u")),
              QStringList{QStringLiteral("STRASSE OK")});

    // Three different cases: a bound true or false, an explicit null in the row called 'default',
    // and, in the next insert, a row that leaves ENABLE out.
    insert(QStringLiteral("insert into awake (CONTENT, ENABLE) values ('on', :t), ('off', :f), ('default', null)"),
           {{QStringLiteral("t"), true}, {QStringLiteral("f"), false}});
    insert(QStringLiteral("insert into awake (CONTENT) values ('new row')"), {});
    EXPECT_EQ(column(QStringLiteral("select * from awake where enable=true"), QStringLiteral("CONTENT")),
              QStringList{QStringLiteral("on")});
    // The row without a given ENABLE counts as false through the column's default. The explicit
    // null is neither true nor false, so it appears in neither list.
    EXPECT_EQ(column(QStringLiteral("select * from awake where enable=false"), QStringLiteral("CONTENT")),
              (QStringList{QStringLiteral("off"), QStringLiteral("new row")}));
}
