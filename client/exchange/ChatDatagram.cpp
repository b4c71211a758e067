/*
 * Converts chat lines between typed text, the GBK bytes of a datagram and the coloured pieces of
 * the log. An incoming payload passes through ReadChatDatagram, ShownChat and PeerChatEntry in
 * that order, and the first CR marks the end of the header throughout. Breaks are CR LF in the
 * typed part of a datagram but a single line feed in the log.
 */
#include "client/exchange/ChatDatagram.h"

#include "platform/ansi/Ansi.h"
#include "platform/locale/Locale.h"

#include <algorithm>

namespace {

const QChar CR = QLatin1Char('\r');

// The typed text with every line break as CR LF.
QString memoText(const QString &text)
{
    QString t = text;
    // The order matters: CR LF is reduced first, or its two characters would become two breaks. "a
    // CR LF b CR c" ends as "a CR LF b CR LF c".
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(CR, QLatin1Char('\n'));
    t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return t;
}

// The longest front of `text` whose GBK bytes fit in `room`, ending at a whole character.
QString fitting(const QString &text, qsizetype room)
{
    qsizetype used = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        // A surrogate pair is measured and taken as one character, so the cut cannot fall inside
        // it. With room for 5 bytes, "ab中文" gives "ab中": 4 bytes are used and the next character
        // needs 2.
        const qsizetype width = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const qsizetype bytes = ansi::byteLength(text.mid(i, width));
        if (used + bytes > room)
            break;
        used += bytes;
        i += width;
    }
    // A CR LF is never split.
    if (i > 0 && i < text.size() && text[i - 1] == CR && text[i] == QLatin1Char('\n'))
        --i;
    return text.left(i);
}

}  // namespace

QString ChatHeader(const QDateTime &when, const QString &department, const QString &userName)
{
    return QStringLiteral("  ") + locale_fmt::DateTimeToStr(when) + QStringLiteral("  (") + department
           + QStringLiteral(")") + userName + QStringLiteral(" said:");
}

QByteArray BuildChatDatagram(const QDateTime &when, const QString &department, const QString &userName,
                             const QString &text)
{
    const QByteArray head = ansi::encode(ChatHeader(when, department, userName) + CR);
    const QByteArray tail("\r\r");
    QByteArray body = ansi::encode(memoText(text));
    // Sizes are counted in encoded bytes, not characters. A head of 48 bytes and the tail of 2
    // leave 1998 for the body; the lower bound of 0 turns a negative room into an empty body.
    if (head.size() + body.size() + tail.size() > ChatDatagramLimit)
        body = ansi::encode(
            fitting(memoText(text), std::max<qsizetype>(0, ChatDatagramLimit - head.size() - tail.size())));
    return head + body + tail;
}

ReceivedChat ReadChatDatagram(const QByteArray &payload)
{
    ReceivedChat chat;
    chat.text = ansi::decode(payload);
    const qsizetype cr = chat.text.indexOf(CR);
    if (cr >= 0)
        chat.header = chat.text.left(cr);
    return chat;
}

ReceivedChat ShownChat(const ReceivedChat &chat, const QDateTime &arrived, const QString &department,
                       const QString &userName)
{
    ReceivedChat shown;
    shown.header = ChatHeader(arrived, department, userName);
    const qsizetype cr = chat.text.indexOf(CR);
    // mid(cr) keeps the CR itself, and a text without one gets it here. The result therefore
    // begins with shown.header followed by a CR, which PeerChatEntry relies on when it cuts by the
    // header's length.
    shown.text = shown.header + (cr >= 0 ? chat.text.mid(cr) : CR + chat.text);
    return shown;
}

QString ChatLogLine(const QString &text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(CR, QLatin1Char('\n'));
    return t + QLatin1Char('\n');
}

ChatLogEntry OwnChatEntry(const QDateTime &when, const QString &text)
{
    const QString header = QStringLiteral("  ") + locale_fmt::DateTimeToStr(when) + QStringLiteral("  I said:");
    // Both pieces end in extra breaks: the header's CR and the added line feed leave a blank line
    // before the text.
    return {{ChatLogLine(header + CR), ChatTone::OwnHeader}, {ChatLogLine(text + CR + CR), ChatTone::OwnText}};
}

ChatLogEntry PeerChatEntry(const ReceivedChat &chat)
{
    if (!chat.text.contains(CR))
        return {{ChatLogLine(chat.text), ChatTone::PeerText}};
    // The header piece has no break of its own; the CR that ends it opens the second piece. "H CR
    // hi CR CR" gives "H" and then a line feed, "hi" and three line feeds.
    return {{chat.header, ChatTone::PeerHeader}, {ChatLogLine(chat.text.mid(chat.header.size())), ChatTone::PeerText}};
}

ChatLogEntry ProbeFailedEntry(const QString &text)
{
    return PromptEntry(QStringLiteral("Prompted: the other side is not online, You just send the message \"") + text
                       + QStringLiteral("\" Send failed!") + CR + CR);
}

ChatLogEntry NotOnlineEntry()
{
    // Built directly rather than through PromptEntry, because this notice carries its own tone.
    return {{ChatLogLine(QStringLiteral("Prompted: the other side is not online, Send failed!") + CR + CR),
             ChatTone::NotOnline}};
}

ChatLogEntry PromptEntry(const QString &text)
{
    return {{ChatLogLine(text), ChatTone::Prompt}};
}
