// The reader's field rule and record widths of the "linkmans" block.

#include "conference/contacts/Contacts.h"
#include "platform/ansi/Ansi.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

LinkmansContent parse(const QString &text)
{
    const QByteArray bytes = ansi::encode(text);
    // QByteArray keeps a zero byte behind its data, so the size plus one stays readable and hands
    // the parser a terminated block. An empty text still makes a block of one byte.
    return ParseLinkmans(bytes.constData(), std::size_t(bytes.size()) + 1);
}

}  // namespace

// The field is returned and the argument is shortened to what follows the semicolon. A leading
// semicolon gives no empty field but takes everything: after "a;;b" has given "a", the next call
// on ";b" would return ";b" and leave nothing.
TEST(NextField, TakesTheTextBeforeTheFirstSemicolon)
{
    struct Case {
        const char *text, *field, *rest;
    } cases[] = {
        {"a;b;c", "a", "b;c"}, {"abc", "abc", ""}, {";b;c", ";b;c", ""},  // beginning with ";": the whole text
        {"", "", ""},          {"a;", "a", ""},    {"a;;b", "a", ";b"},
    };
    for (const auto &c : cases) {
        // A fresh copy for each case, because the call changes it and the remainder is checked
        // afterwards.
        QByteArray text(c.text);
        EXPECT_EQ(NextField(text), QByteArray(c.field)) << c.text;
        EXPECT_EQ(text, QByteArray(c.rest)) << c.text;
    }
}

TEST(ParseLinkmans, FollowsTheReadersRule)
{
    struct Case {
        const char *name;
        QString text;
        QString identity;
        QStringList entries;
    } cases[] = {
        {"two colleagues",
         QStringLiteral("(销售部)张三;销售部;李四;192.168.0.5;Sales;Wang;192.168.0.6"),
         QStringLiteral("(销售部)张三"),
         {QStringLiteral("(销售部)李四"), QStringLiteral("(Sales)Wang")}},
        {"empty block", QString(), QString(), {}},
        {"identity only", QStringLiteral("(Sales)Zhang"), QStringLiteral("(Sales)Zhang"), {}},
        {"no semicolon at all", QStringLiteral("just one text"), QStringLiteral("just one text"), {}},
        {"second department empty",
         QStringLiteral("I;Sales;Li;1.1.1.1;;Sales;Wang;2.2.2.2"),
         QStringLiteral("I"),
         {QStringLiteral("(Sales)Li")}},
        {"empty name", QStringLiteral("I;Sales;;1.1.1.1"), QStringLiteral("I"), {}},
        {"triple cut short",
         QStringLiteral("I;Sales;Li;1.1.1.1;R&D;Wang"),
         QStringLiteral("I"),
         {QStringLiteral("(Sales)Li")}},
        {"trailing semicolon", QStringLiteral("I;Sales;Li;1.1.1.1;"), QStringLiteral("I"), {QStringLiteral("(Sales)Li")}},
    };
    for (const auto &c : cases) {
        const LinkmansContent got = parse(c.text);
        EXPECT_EQ(got.localDisplayName, c.identity) << c.name;
        EXPECT_EQ(got.entries, c.entries) << c.name;
        // Records and list entries stay in step, one record for each entry, so an index into one
        // fits the other.
        EXPECT_EQ(got.contacts.size(), std::size_t(c.entries.size())) << c.name;
    }
    const LinkmansContent two = parse(QStringLiteral("I;销售部;李四;192.168.0.5;Sales;Wang;192.168.0.6"));
    EXPECT_EQ(two.contacts[0].departmentText(), QStringLiteral("销售部"));
    EXPECT_EQ(two.contacts[0].nameText(), QStringLiteral("李四"));
    EXPECT_EQ(two.contacts[1].ipText(), QStringLiteral("192.168.0.6"));
}

TEST(ParseLinkmans, CutsLongValuesInTheRecordOnly)
{
    const QString department(40, QLatin1Char('D'));
    const QString name(25, QLatin1Char('N'));
    const QString ip = QStringLiteral("192.168.100.100:5060-x");  // 22 bytes
    const LinkmansContent got = parse(QStringLiteral("I;%1;%2;%3").arg(department, name, ip));
    // Asserted rather than expected, since the lines below index the first record.
    ASSERT_EQ(got.contacts.size(), 1u);
    EXPECT_EQ(got.contacts[0].departmentText(), department.left(29));
    EXPECT_EQ(got.contacts[0].nameText(), name.left(19));
    EXPECT_EQ(got.contacts[0].ipText(), ip.left(19));
    // The list shows the whole value.
    EXPECT_EQ(got.entries[0], QStringLiteral("(%1)%2").arg(department, name));
}

TEST(ParseLinkmans, NeverSplitsADoubleByteCharacter)
{
    // 15 Chinese characters are 30 GBK bytes: 14 of them (28 bytes) fit in the 29 that are kept.
    const QString department = QString(15, QChar(0x90E8));  // 部
    const LinkmansContent got = parse(QStringLiteral("I;%1;N;1.2.3.4").arg(department));
    ASSERT_EQ(got.contacts.size(), 1u);
    EXPECT_EQ(got.contacts[0].departmentText(), department.left(14));
    // Bytes 0 to 27 hold the fourteen characters. The zero stands where the first half of the
    // fifteenth would have gone.
    EXPECT_EQ(got.contacts[0].department[28], '\0');
}

TEST(ParseLinkmans, StopsAtTheBlocksEndWithoutAZero)
{
    QByteArray block(64, 'x');
    // Copies 13 characters without the literal's own zero, so 51 x bytes follow the address
    // directly.
    std::memcpy(block.data(), "I;S;N;1.2.3.4", 13);
    // No zero byte anywhere: the reader stops at the size it was given.
    const LinkmansContent got = ParseLinkmans(block.constData(), std::size_t(block.size()));
    ASSERT_EQ(got.contacts.size(), 1u);
    EXPECT_EQ(got.contacts[0].ipText(), QStringLiteral("1.2.3.4xxxxxxxxxxxxx").left(19));
}
