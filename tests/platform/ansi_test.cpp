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
    EXPECT_EQ(ansi::encode(QString::fromUtf8("a\xF0\x9F\x98\x80" "b")), QByteArray("a?b"));
}

TEST(Ansi, DecodesGb18030AndSurvivesBrokenInput)
{
    EXPECT_EQ(ansi::decode(QByteArray("\xD0\xC2")), QStringLiteral("新"));
    EXPECT_EQ(ansi::decode(ansi::encode(QStringLiteral("已发送 ok"))), QStringLiteral("已发送 ok"));
    // A lone lead byte at the end does not lose the text before it.
    EXPECT_TRUE(ansi::decode(QByteArray("ab\xD0")).startsWith(QStringLiteral("ab")));
}
