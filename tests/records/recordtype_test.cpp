/*
 * Checks the one-line text form of a record: the build functions turn a row into an application or
 * signature line, and ParseRecordLine must recover identity, action, fields and lengths from it. A
 * line is command, identity, action word and then the descriptor's values, separated by ";", which
 * is why a value holding that character needs treatment of its own. Each test works on its own
 * copy of the sample descriptor, so a change to it stays inside that test. The one shared state is
 * Qt's default locale, which the number test changes and puts back.
 */
#include "client/records/RecordType.h"

#include <QLocale>
#include <QScopeGuard>
#include <gtest/gtest.h>

using namespace records;

namespace {

// A descriptor shaped like the leave application: columns, the approver lists, the reply address
// and one long text.
RecordType sampleType()
{
    RecordType t;
    t.table = QStringLiteral("T_leave");
    t.command = QStringLiteral("SendLeave");
    using K = LineField::Kind;
    // This order is the order on the line. Moving an entry shifts the values in the literal lines
    // of the tests below.
    t.fields = {{K::Column, QStringLiteral("kind")},       {K::Column, QStringLiteral("name")},
                {K::List, QStringLiteral("checked")},      {K::List, QStringLiteral("checker")},
                {K::Column, QStringLiteral("MsgID")},      {K::LocalIP, {}},
                {K::Length, QStringLiteral("description")}};
    // A signature line carries just these values, in this order, after the action word.
    t.signKey = {QStringLiteral("name"), QStringLiteral("MsgID")};
    return t;
}

}  // namespace

TEST(RecordLine, ApplicationLineRoundTrips)
{
    const RecordType t = sampleType();
    FieldValues row;
    // Set as "KIND" here and "msgid" below, yet found for the columns "kind" and "MsgID": column
    // names match without regard to case.
    row.set(QStringLiteral("KIND"), QStringLiteral("Leave"));
    row.set(QStringLiteral("name"), QStringLiteral("张三"));
    row.set(QStringLiteral("checked"), QString());
    row.set(QStringLiteral("checker"), QStringLiteral("(IT)Li;(HR)Wang"));
    row.set(QStringLiteral("msgid"), QStringLiteral("2026-12-1612345"));
    const QString line = BuildApplicationLine(t, row, QStringLiteral("(财务)张三"), QStringLiteral("10.9.0.1"),
                                              {QStringLiteral("6")});
    // Inside a list the ";" between approvers becomes "|", and parsing turns it back. The empty
    // "checked" still takes its place, seen as ";;", so the fields after it keep their positions.
    EXPECT_EQ(line, QStringLiteral("SendLeave;(财务)张三;发送;Leave;张三;;(IT)Li|(HR)Wang;2026-12-1612345;10.9.0.1;6"));

    ParseError error;
    const auto parsed = ParseRecordLine(t, line, &error);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->identity, QStringLiteral("(财务)张三"));
    EXPECT_EQ(parsed->action, ActionSend);
    EXPECT_EQ(parsed->fields.value(QStringLiteral("checker")), QStringLiteral("(IT)Li;(HR)Wang"));
    // The LocalIP entry has no column name in the descriptor; the parser files its value under
    // "Replyto".
    EXPECT_EQ(parsed->fields.value(QStringLiteral("Replyto")), QStringLiteral("10.9.0.1"));
    EXPECT_EQ(parsed->fields.value(QStringLiteral("MsgID")), QStringLiteral("2026-12-1612345"));
    ASSERT_EQ(parsed->lengths.size(), 1u);
    EXPECT_EQ(parsed->lengths[0], 6);
}

TEST(RecordLine, TextValuesCannotShiftFields)
{
    const RecordType t = sampleType();
    FieldValues row;
    row.set(QStringLiteral("kind"), QStringLiteral("Leave;x\r\ny"));
    const QString line = BuildApplicationLine(t, row, QStringLiteral("(IT)Li"), QStringLiteral("1.2.3.4"),
                                              {QStringLiteral("0")});
    const auto parsed = ParseRecordLine(t, line);
    ASSERT_TRUE(parsed.has_value());
    // The ";" arrives full-width and the CR LF pair as one space. Unlike the "|" of a list, this
    // change is not undone by parsing. The intact reply address below proves that no later field
    // moved.
    EXPECT_EQ(parsed->fields.value(QStringLiteral("kind")), QStringLiteral("Leave；x y"));
    EXPECT_EQ(parsed->fields.value(QStringLiteral("Replyto")), QStringLiteral("1.2.3.4"));
}

TEST(RecordLine, NumbersTravelWithAPointWhateverTheLocale)
{
    RecordType t = sampleType();
    t.numericColumns = {QStringLiteral("days")};
    // Spelled "Days" here and "days" in numericColumns; the two must still match for the
    // conversion to happen.
    t.fields.insert(t.fields.begin(), {LineField::Kind::Column, QStringLiteral("Days")});
    // Runs on every way out, including the early return of a failed ASSERT_TRUE, so later tests
    // don't inherit the German locale.
    const auto restore = qScopeGuard([before = QLocale()] { QLocale::setDefault(before); });
    struct Case {
        QLocale locale;
        const char *typed, *sent;
    };
    // Under the German locale "12,50" is read as 12.5 and sent with a point and without the
    // trailing zero; "12.5" is accepted there too.
    const Case cases[] = {
        {QLocale::c(), "12.50", "12.5"},
        {QLocale::c(), "3", "3"},
        {QLocale::c(), "-0.25", "-0.25"},
        {QLocale(QLocale::German), "12,50", "12.5"},
        {QLocale(QLocale::German), "12.5", "12.5"},
        // what is no number goes as it was typed, for the receiver to refuse
        {QLocale(QLocale::German), "1.000,5", "1.000,5"},
        {QLocale::c(), "12,50", "12,50"},
        {QLocale::c(), "", ""},
    };
    for (const Case &c : cases) {
        QLocale::setDefault(c.locale);
        FieldValues row;
        row.set(QStringLiteral("days"), QString::fromLatin1(c.typed));
        // No address and no lengths are passed, although the descriptor has a Length field; the
        // built line must parse all the same.
        const auto parsed = ParseRecordLine(t, BuildApplicationLine(t, row, QStringLiteral("(IT)Li"), {}, {}));
        ASSERT_TRUE(parsed.has_value()) << c.typed;
        EXPECT_EQ(parsed->fields.value(QStringLiteral("days")), QString::fromLatin1(c.sent))
            << c.typed << " " << c.locale.name().toStdString();
    }
}

TEST(RecordLine, SignatureAndBadLines)
{
    const RecordType t = sampleType();
    FieldValues row;
    row.set(QStringLiteral("name"), QStringLiteral("张三"));
    row.set(QStringLiteral("MsgID"), QStringLiteral("m1"));
    const QString sign = BuildSignatureLine(t, row, QStringLiteral("(IT)Li"));
    EXPECT_EQ(sign, QStringLiteral("SendLeave;(IT)Li;审批;张三;m1"));
    const auto parsed = ParseRecordLine(t, sign);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->action, ActionSign);
    EXPECT_EQ(parsed->fields.value(QStringLiteral("MsgID")), QStringLiteral("m1"));

    struct Case {
        const char *line;
        ParseError error;
    };
    // The action is judged first, then the length: text, a negative number and an empty value are
    // refused, and so is a line that ends before its length field.
    const Case bad[] = {
        {"SendLeave;(IT)Li;删除;a;b", ParseError::UnknownAction},
        {"SendLeave;(IT)Li;;a;b", ParseError::UnknownAction},
        {"SendLeave;(IT)Li;发送;Leave;n;;;m;1.2.3.4;abc", ParseError::BadLength},
        {"SendLeave;(IT)Li;发送;Leave;n;;;m;1.2.3.4;-1", ParseError::BadLength},
        {"SendLeave;(IT)Li;发送;Leave;n;;;m;1.2.3.4;", ParseError::BadLength},
        {"SendLeave;(IT)Li;发送;Leave", ParseError::BadLength},
    };
    for (const Case &c : bad) {
        // Reset for each line, so that a code left by the case before can't satisfy the check.
        ParseError error = ParseError::None;
        EXPECT_FALSE(ParseRecordLine(t, QString::fromUtf8(c.line), &error).has_value()) << c.line;
        EXPECT_EQ(error, c.error) << c.line;
    }
}

TEST(RecordLine, AnyOtherActionSignsWhenTheTypeSaysSo)
{
    RecordType t = sampleType();
    t.signKey = {QStringLiteral("MsgID")};
    t.anyOtherActionSigns = true;
    // With the flag set, even "删除" and an empty action, both refused in the test above, count as
    // signatures. The surplus "rest" after the key value does no harm.
    for (const char *action : {"审批", "删除", ""}) {
        const auto parsed = ParseRecordLine(t, QStringLiteral("SendLeave;(IT)Li;") + QString::fromUtf8(action)
                                                   + QStringLiteral(";m7;rest"));
        ASSERT_TRUE(parsed.has_value()) << action;
        EXPECT_EQ(parsed->action, ActionSign) << action;
        EXPECT_EQ(parsed->fields.value(QStringLiteral("MsgID")), QStringLiteral("m7")) << action;
    }
    // "发送" stays an application.
    const auto application = ParseRecordLine(t, QStringLiteral("SendLeave;(IT)Li;发送;Leave;n;;;m;1.2.3.4;0"));
    ASSERT_TRUE(application.has_value());
    EXPECT_EQ(application->action, ActionSend);
}
