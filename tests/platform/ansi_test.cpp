#include "platform/ansi/Ansi.h"

#include <gtest/gtest.h>

TEST(Ansi, EncodesGbkAndCountsBytes)
{
    EXPECT_EQ(ansi::encode(QStringLiteral("待审批")), QByteArray("\xB4\xFD\xC9\xF3\xC5\xFA"));
    EXPECT_EQ(ansi::byteLength(QStringLiteral("请假了")), 6);
    EXPECT_EQ(ansi::byteLength(QStringLiteral("abc;")), 4);
    EXPECT_EQ(ansi::byteLength(QString()), 0);
}

TEST(Ansi, UnencodableCharacterBecomesQuestionMark)
{
    // An emoji has no GBK form; the rest of the text survives.
    EXPECT_EQ(ansi::encode(QString::fromUtf8("a\xF0\x9F\x98\x80"
                                             "b")),
              QByteArray("a?b"));
}

TEST(Ansi, DecodesGb18030AndSurvivesBrokenInput)
{
    EXPECT_EQ(ansi::decode(QByteArray("\xD0\xC2")), QStringLiteral("新"));
    EXPECT_EQ(ansi::decode(ansi::encode(QStringLiteral("已发送 ok"))), QStringLiteral("已发送 ok"));
    // A lone lead byte at the end does not lose the text before it.
    EXPECT_TRUE(ansi::decode(QByteArray("ab\xD0")).startsWith(QStringLiteral("ab")));
    // The euro sign travels as the code page's one byte 0x80 and comes back as itself.
    EXPECT_EQ(ansi::encode(QStringLiteral("5€")), QByteArray("5\x80"));
    EXPECT_EQ(ansi::decode(ansi::encode(QStringLiteral("5€ 新"))), QStringLiteral("5€ 新"));
    EXPECT_EQ(ansi::cut(QStringLiteral("ab€c"), 3), QStringLiteral("ab€"));
}

TEST(Ansi, CutsAtWholeCharacters)
{
    struct Case {
        QString text;
        int limit;
        QString expected;
    };
    const Case cases[] = {
        {QStringLiteral("abcdefghijkl"), 10, QStringLiteral("abcdefghij")},
        {QStringLiteral("王小明同学你好"), 10, QStringLiteral("王小明同学")},
        // The sixth character would need bytes 10 and 11: it goes whole.
        {QStringLiteral("a王小明同学"), 10, QStringLiteral("a王小明同")},
        {QStringLiteral("ab王"), 3, QStringLiteral("ab")},
        {QStringLiteral("短"), 10, QStringLiteral("短")},
        {QString(), 10, QString()},
    };
    for (const Case &c : cases) {
        const QString cutText = ansi::cut(c.text, c.limit);
        EXPECT_EQ(cutText, c.expected) << c.text.toStdString();
        EXPECT_LE(ansi::byteLength(cutText), c.limit) << c.text.toStdString();
    }
    // On raw bytes: a lead byte whose trail would not fit is left out with it.
    EXPECT_EQ(ansi::leftBytes(QByteArray("a\xCD\xF5\xD0\xA1"), 4), QByteArray("a\xCD\xF5"));
    EXPECT_EQ(ansi::leftBytes(QByteArray("a\xCD\xF5"), 2), QByteArray("a"));
}
