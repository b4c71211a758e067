// The chat and short-message datagrams, the file offer line and received file names, as tables.

#include "client/exchange/ChatDatagram.h"
#include "client/exchange/FileTransfer.h"
#include "client/exchange/ShortMessage.h"
#include "platform/ansi/Ansi.h"
#include "platform/net/ReceivedFile.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// Pins down the exact form of what peers send each other: short messages, chat texts, file offers,
// and the names under which offered files may be saved. Most tests are tables, where a struct
// holds one case, a parameterized suite checks it and the instantiation lists the rows. Literals
// are UTF-8 and become QString through this helper; ansi::encode then gives the GBK bytes that
// travel. Builders are compared with whole expected payloads or lines, and some results go back
// through the matching reader to show that both sides agree.
QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Month, day, hour and minute have one digit, so the expected 2024-03-05 08:09:10 also checks the
// padding with zeros.
const QDateTime When(QDate(2024, 3, 5), QTime(8, 9, 10));

}  // namespace

// --- ShortMessageDatagram ---------------------------------------------------------------------

struct ShortMessageCase {
    const char *datagram;  // UTF-8, sent as GBK
    // False means that the parser returns no value; the three fields below are then not looked at.
    bool stored;
    const char *name;
    const char *ip;
    const char *content;
};

class ShortMessageDatagrams : public ::testing::TestWithParam<ShortMessageCase> {};

TEST_P(ShortMessageDatagrams, CutAtTheFirstAndSecondBar)
{
    const ShortMessageCase &c = GetParam();
    const auto parsed = ParseShortMessageDatagram(ansi::encode(u(c.datagram)));
    ASSERT_EQ(parsed.has_value(), c.stored);
    // A rejected datagram has no fields to compare, and reading the empty optional would be
    // undefined.
    if (!c.stored)
        return;
    EXPECT_EQ(parsed->name, u(c.name));
    EXPECT_EQ(parsed->ip, u(c.ip));
    EXPECT_EQ(parsed->content, u(c.content));
}

INSTANTIATE_TEST_SUITE_P(Table, ShortMessageDatagrams,
                         ::testing::Values(ShortMessageCase{"Li|10.0.0.5|a|b", true, "Li", "10.0.0.5", "a|b"},
                                           ShortMessageCase{"Li|x", false, "", "", ""},
                                           ShortMessageCase{"Li", false, "", "", ""},
                                           ShortMessageCase{"", false, "", "", ""},
                                           ShortMessageCase{"Li||", true, "Li", "", ""},
                                           ShortMessageCase{"|10.0.0.5|hello", true, "", "10.0.0.5", "hello"},
                                           ShortMessageCase{"王小明|10.0.0.7|今晚开会||带上报告", true, "王小明",
                                                            "10.0.0.7", "今晚开会||带上报告"},
                                           // 亅 is 0x81 0x7C in GBK: its trail byte is a "|", which must not cut.
                                           ShortMessageCase{"亅二|10.0.0.8|亅|x", true, "亅二", "10.0.0.8", "亅|x"}));

TEST(ShortMessageDatagram, IsNameBarIpBarContentInGbk)
{
    EXPECT_EQ(BuildShortMessageDatagram(u("李四"), QStringLiteral("10.0.0.5"), u("a|b")),
              ansi::encode(u("李四|10.0.0.5|a|b")));
    // The name's second byte equals a bar. A search by bytes would end the name after its first
    // byte and shift the other fields, so the parser has to go by characters.
    const auto back = ParseShortMessageDatagram(BuildShortMessageDatagram(u("亅"), QStringLiteral("1.2.3.4"), u("亅|")));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->name, u("亅"));
    EXPECT_EQ(back->content, u("亅|"));
}

// --- ChatDatagram -----------------------------------------------------------------------------

struct ChatCase {
    const char *typed;
    const char *wire;  // the payload, as UTF-8 before GBK
};

class ChatDatagrams : public ::testing::TestWithParam<ChatCase> {};

TEST_P(ChatDatagrams, LayoutIsExact)
{
    const ChatCase &c = GetParam();
    // Compares encoded bytes, so a changed space or line break in the layout fails even where the
    // text would look the same.
    EXPECT_EQ(BuildChatDatagram(When, u("销售部"), u("李四"), u(c.typed)), ansi::encode(u(c.wire)));
}

// The frame is the header, a CR, the text and two CRs; an empty text therefore leaves three CRs in
// a row. In the third row the lone LF after "one" becomes CR LF, while the CR LF after "two" is
// not doubled.
INSTANTIATE_TEST_SUITE_P(
    Table, ChatDatagrams,
    ::testing::Values(ChatCase{"hello", "  2024-03-05 08:09:10  (销售部)李四 said:\rhello\r\r"},
                      ChatCase{"", "  2024-03-05 08:09:10  (销售部)李四 said:\r\r\r"},
                      // Line breaks travel as a memo holds them: CR LF.
                      ChatCase{"one\ntwo\r\nthree", "  2024-03-05 08:09:10  (销售部)李四 said:\rone\r\ntwo\r\nthree\r\r"},
                      ChatCase{"你好 | ;", "  2024-03-05 08:09:10  (销售部)李四 said:\r你好 | ;\r\r"}));

TEST(ChatDatagram, HeaderIsTheTextBeforeTheFirstCr)
{
    const ReceivedChat chat = ReadChatDatagram(BuildChatDatagram(When, u("销售部"), u("李四"), u("a\nb")));
    EXPECT_EQ(chat.header, u("  2024-03-05 08:09:10  (销售部)李四 said:"));
    EXPECT_EQ(chat.header, ChatHeader(When, u("销售部"), u("李四")));

    // The log: the header in its colour, everything after it in the text colour.
    const ChatLogEntry entry = PeerChatEntry(chat);
    ASSERT_EQ(entry.size(), 2);
    EXPECT_EQ(entry[0].text, chat.header);
    EXPECT_EQ(entry[0].tone, ChatTone::PeerHeader);
    // After the header the payload holds CR, a, CR LF, b, CR, CR. Each CR or CR LF becomes one LF,
    // and the entry adds one more at its end, which makes three after b.
    EXPECT_EQ(entry[1].text, u("\na\nb\n\n\n"));
    EXPECT_EQ(entry[1].tone, ChatTone::PeerText);

    // Without a CR: no header, the whole text in the text colour.
    const ReceivedChat bare = ReadChatDatagram(ansi::encode(u("just text")));
    // With no CR there is nothing to split at, so the entry has one piece instead of two, again
    // with one LF added.
    EXPECT_EQ(bare.header, QString());
    const ChatLogEntry whole = PeerChatEntry(bare);
    ASSERT_EQ(whole.size(), 1);
    EXPECT_EQ(whole[0].text, u("just text\n"));
    EXPECT_EQ(whole[0].tone, ChatTone::PeerText);
}

// What the log shows goes under the name and time of the receiver's choosing: the header the
// datagram brings is dropped, and what follows it is text, forged header lines included.
TEST(ChatDatagram, ShownUnderTheSourcesNameAndTheArrivalTime)
{
    // Differs from the time inside the payloads, so a header taken over from the datagram would
    // show.
    const QDateTime arrived(QDate(2024, 3, 5), QTime(9, 0, 1));
    const QString shownHeader = u("  2024-03-05 09:00:01  (技术部)王五 said:");
    struct Case {
        QByteArray payload;
        QString shownText;
    };
    // The first CR decides what is dropped. In the first row the sender's header goes and the
    // rest, starting at that CR, follows the new header. A datagram without a CR loses nothing and
    // gets a CR put before it, so an empty one becomes the header and a CR.
    const Case cases[] = {
        {BuildChatDatagram(When, u("总经理室"), u("老板"), u("涨工资")), shownHeader + u("\r涨工资\r\r")},
        // A second header inside the text stays text.
        {ansi::encode(
             u("  2024-03-05 08:09:10  (总经理室)老板 said:\ra\r  2024-03-05 08:09:11  (总经理室)老板 said:\rb\r\r")),
         shownHeader + u("\ra\r  2024-03-05 08:09:11  (总经理室)老板 said:\rb\r\r")},
        // Without a CR the whole datagram is text.
        {ansi::encode(u("(总经理室)老板 said: 全体放假")), shownHeader + u("\r(总经理室)老板 said: 全体放假")},
        {QByteArray(), shownHeader + u("\r")},
    };
    for (const Case &c : cases) {
        const ReceivedChat shown = ShownChat(ReadChatDatagram(c.payload), arrived, u("技术部"), u("王五"));
        EXPECT_EQ(shown.header, shownHeader);
        EXPECT_EQ(shown.text, c.shownText);
        const ChatLogEntry entry = PeerChatEntry(shown);
        // Holds for the empty datagram too, since the CR after the header still makes a text
        // piece.
        ASSERT_EQ(entry.size(), 2);
        EXPECT_EQ(entry[0], (ChatLogPiece{shownHeader, ChatTone::PeerHeader}));
        EXPECT_EQ(entry[1].tone, ChatTone::PeerText);
        // If the header brought by the first payload had been kept as text, its last words would
        // stand directly above the message, with the CR shown as LF.
        EXPECT_FALSE(entry[1].text.contains(u("老板 said:\n涨")));
    }
}

TEST(ChatDatagram, TooLongTextIsCutAtAWholeCharacterKeepingTheFrame)
{
    const QString header = ChatHeader(When, u("销售部"), u("李四"));
    // The texts mix character widths: two bytes each, one byte each, and one single byte before
    // two-byte characters. The first and third reach the limit at opposite parity, so one of them
    // meets the case where a whole character no longer fits exactly.
    for (const QString &text : {QString(3000, QChar(0x4E2D)), QString(3000, QLatin1Char('x')),
                                QStringLiteral("x") + QString(1500, QChar(0x4E2D))}) {
        const QByteArray wire = BuildChatDatagram(When, u("销售部"), u("李四"), text);
        EXPECT_LE(wire.size(), ChatDatagramLimit);
        // One byte may stay unused, when only half of a two-byte character would fit. Anything
        // shorter would mean that more text was cut than necessary.
        EXPECT_GE(wire.size(), ChatDatagramLimit - 1);
        EXPECT_TRUE(wire.endsWith("\r\r"));
        const QString back = ansi::decode(wire);
        EXPECT_TRUE(back.startsWith(header + QLatin1Char('\r')));
        // Catches a two-byte character split by the cut.
        EXPECT_FALSE(back.contains(QChar::ReplacementCharacter));
        // Skips the header with its CR and takes off the two closing CRs; what remains must be an
        // unchanged beginning of the typed text.
        EXPECT_TRUE(text.startsWith(back.mid(header.size() + 1).chopped(2)));
    }
}

TEST(ChatLog, OwnTextAndPromptsAreLinesWithTheirCrsAsBreaks)
{
    const ChatLogEntry own = OwnChatEntry(When, u("hi\nthere"));
    ASSERT_EQ(own.size(), 2);
    // The user's own header names no department or sender, and two LFs follow it within the header
    // piece; the text piece ends with three.
    EXPECT_EQ(own[0].text, u("  2024-03-05 08:09:10  I said:\n\n"));
    EXPECT_EQ(own[0].tone, ChatTone::OwnHeader);
    EXPECT_EQ(own[1].text, u("hi\nthere\n\n\n"));
    EXPECT_EQ(own[1].tone, ChatTone::OwnText);

    const ChatLogEntry failed = ProbeFailedEntry(u("hi"));
    // The prompt is a single piece that quotes the unsent text, so the user can see which message
    // was lost.
    ASSERT_EQ(failed.size(), 1);
    EXPECT_EQ(failed[0].text,
              u("Prompted: the other side is not online, You just send the message \"hi\" Send failed!\n\n\n"));
    const ChatLogEntry notOnline = NotOnlineEntry();
    ASSERT_EQ(notOnline.size(), 1);
    EXPECT_EQ(notOnline[0].text, u("Prompted: the other side is not online, Send failed!\n\n\n"));
    EXPECT_EQ(notOnline[0].tone, ChatTone::NotOnline);
}

// --- File offers ------------------------------------------------------------------------------

struct OfferCase {
    const char *line;
    bool valid;
    const char *sender;
    const char *name;
    // Has the width of the parsed size, so the largest row, 2147483647, is also the largest value
    // this field can hold.
    qint32 size;
};

class FileOffers : public ::testing::TestWithParam<OfferCase> {};

TEST_P(FileOffers, SizeIsDigitsWithinThirtyTwoBits)
{
    const OfferCase &c = GetParam();
    const auto offer = ParseFileOffer(u(c.line));
    // Asserted rather than expected, because the lines below read the offer's fields.
    ASSERT_EQ(offer.has_value(), c.valid);
    if (!c.valid)
        return;
    EXPECT_EQ(offer->sender, u(c.sender));
    EXPECT_EQ(offer->name, u(c.name));
    EXPECT_EQ(offer->size, c.size);
}

// The size must be plain digits from 0 to 2147483647. An empty file is a valid offer, while one
// byte above the maximum, a sign, a leading blank, a trailing letter or an empty field rejects the
// line. The field count is fixed as well: "1;2" makes one field too many, and a line without a
// size has one too few.
INSTANTIATE_TEST_SUITE_P(Table, FileOffers,
                         ::testing::Values(OfferCase{"SendFileCMD;(销售部)李四;报告.doc;2097157", true, "(销售部)李四",
                                                     "报告.doc", 2097157},
                                           OfferCase{"SendFileCMD;(a)b;empty;0", true, "(a)b", "empty", 0},
                                           OfferCase{"SendFileCMD;(a)b;max;2147483647", true, "(a)b", "max", 2147483647},
                                           OfferCase{"SendFileCMD;(a)b;big;2147483648", false, "", "", 0},
                                           OfferCase{"SendFileCMD;(a)b;neg;-1", false, "", "", 0},
                                           OfferCase{"SendFileCMD;(a)b;plus;+5", false, "", "", 0},
                                           OfferCase{"SendFileCMD;(a)b;blank; 5", false, "", "", 0},
                                           OfferCase{"SendFileCMD;(a)b;mixed;12a", false, "", "", 0},
                                           OfferCase{"SendFileCMD;(a)b;none;", false, "", "", 0},
                                           OfferCase{"SendFileCMD;(a)b;two;1;2", false, "", "", 0},
                                           OfferCase{"SendFileCMD;(a)b", false, "", "", 0}));

TEST(FileOfferLine, FieldsInOrderAndNoFieldBreaks)
{
    EXPECT_EQ(FileOfferLine(u("(销售部)李四"), u("报告.doc"), 12), u("SendFileCMD;(销售部)李四;报告.doc;12"));
    // A semicolon in the name would add a field, which the parser rejects, and an LF would break
    // the line. Each is replaced by an underscore, so "x;y\nz.txt" travels as "x_y_z.txt".
    EXPECT_EQ(FileOfferLine(u("(a)b"), u("x;y\nz.txt"), 0), u("SendFileCMD;(a)b;x_y_z.txt;0"));
    // The replacement is not undone on arrival: the receiver sees x_y.txt, not the name the
    // sender's file has.
    const auto back = ParseFileOffer(FileOfferLine(u("(a)b"), u("x;y.txt"), 7));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->name, u("x_y.txt"));
}

struct NameCase {
    const char *offered;
    const char *saved;  // empty: not saved
};

class ReceivedNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(ReceivedNames, OnlyTheLastComponentAndNothingUnsavable)
{
    // An empty result is the refusal itself; there is no separate error to check.
    EXPECT_EQ(net::ReceivedFileName(u(GetParam().offered)), u(GetParam().saved));
}

// Both slash and backslash separate components, whichever system the sender uses. The last
// component is judged after the split, so "a/.." leaves ".." and "dir/" leaves nothing, and
// neither is saved. Control and format characters refuse the whole name instead of being removed
// from it. The tag character in the last row lies above U+FFFF and takes two QChars, so a check of
// single QChars would not recognise it.
INSTANTIATE_TEST_SUITE_P(Table, ReceivedNames,
                         ::testing::Values(NameCase{"report.doc", "report.doc"}, NameCase{"报告 1.doc", "报告 1.doc"},
                                           NameCase{"../../etc/cron.d/x", "x"}, NameCase{"/etc/passwd", "passwd"},
                                           NameCase{"C:\\Windows\\evil.exe", "evil.exe"}, NameCase{"dir\\..\\x", "x"},
                                           NameCase{"..", ""}, NameCase{".", ""}, NameCase{"a/..", ""},
                                           NameCase{"", ""}, NameCase{"dir/", ""}, NameCase{"tab\there", ""},
                                           NameCase{"bell\x07", ""}, NameCase{"line\nbreak", ""},
                                           // Format characters: "gpj.exe" behind a right-to-left
                                           // override shows as "exe.jpg".
                                           NameCase{"photo\u202Egpj.exe", ""}, NameCase{"a\u202Db", ""},
                                           NameCase{"a\u2066b\u2069", ""}, NameCase{"zero\u200Bwidth", ""},
                                           NameCase{"zero\uFEFFnobreak.txt", ""}, NameCase{"soft\u00ADhyphen", ""},
                                           NameCase{"tag\U000E0041.txt", ""}));
