#pragma once
// The chat line on the wire and in the log.
//
// A ChatDatagram is one UDP datagram of GBK text, exactly: two blanks, the date and time, two
// blanks, "(", the department, ")", the user name, " said:", CR, the text as typed, CR, CR. No
// terminator and no other framing; the part before the first CR is the header. Line breaks of the
// typed text travel as CR LF, as a memo holds them.
//
// The log is built from pieces of text, each with the tone that gives its colour; the forms turn
// tones into colours and insert the pieces as plain text.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

// UDP port of the chat, on both ends.
inline constexpr quint16 ChatPort = 8267;

// The most a chat datagram carries (the receiver reads no more).
inline constexpr int ChatDatagramLimit = 2048;

// "  " + date and time + "  (" + department + ")" + user + " said:"
QString ChatHeader(const QDateTime &when, const QString &department, const QString &userName);

// The datagram of a typed text. A text whose datagram would pass the limit is cut at a whole
// character so that the header and the closing CR CR still arrive.
QByteArray BuildChatDatagram(const QDateTime &when, const QString &department, const QString &userName,
                             const QString &text);

// The most lines the chat log keeps: the oldest go first, so that a flood of datagrams cannot
// grow it without end.
inline constexpr int ChatLogLineLimit = 5000;

struct ReceivedChat {
    QString text;    // the whole datagram decoded
    QString header;  // the text before the first CR; empty when there is no CR
};
ReceivedChat ReadChatDatagram(const QByteArray &payload);

// What the log shows of a received datagram: a header made on arrival from who sits at the
// datagram's source address (`department`, `userName`) and the local arrival time, then the
// datagram's text after its own header (the whole text when it has no CR), as text only. The
// sender's own header names whoever the sender likes and is not shown.
ReceivedChat ShownChat(const ReceivedChat &chat, const QDateTime &arrived, const QString &department,
                       const QString &userName);

// Log pieces and their colours: own header 0,128,192; own text 0,0,233; received header 0,148,148;
// received text 0,0,255; the receiver's "not online" notice 255,0,0; prompts in the log's colour.
enum class ChatTone { OwnHeader, OwnText, PeerHeader, PeerText, NotOnline, Prompt };

struct ChatLogPiece {
    QString text;
    ChatTone tone;
    bool operator==(const ChatLogPiece &) const = default;
};
using ChatLogEntry = QList<ChatLogPiece>;

// One appended log line: the text with its CRs as line breaks, then a line break.
QString ChatLogLine(const QString &text);

// What the sender's log shows of its own text: the line "  " + time + "  I said:" + CR, then the
// line text + CR + CR.
ChatLogEntry OwnChatEntry(const QDateTime &when, const QString &text);
// A received datagram as one line: the header in the header colour, the rest in the text colour.
ChatLogEntry PeerChatEntry(const ReceivedChat &chat);
// The probe found nobody listening on the contact's command port; no datagram was sent.
ChatLogEntry ProbeFailedEntry(const QString &text);
// The contact's chat port answered a datagram with "port unreachable".
ChatLogEntry NotOnlineEntry();
// A prompt of the file transfer: one line in the log's colour.
ChatLogEntry PromptEntry(const QString &text);
