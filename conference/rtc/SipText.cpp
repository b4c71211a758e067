/*
 * Turns text that arrives over SIP into checked values: the source of a Via header as "host:port",
 * and the applet, whiteboard and assistance messages. Each reader is a pure function of its
 * argument and refuses malformed input as a whole, with an empty string or nullopt, so callers
 * never get a half-filled result. ReadAppletMessage splits off the applet number and leaves the
 * rest uninterpreted.
 */
#include "conference/rtc/SipText.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

QString SourceOfVia(const QString &via)
{
    // "SIP/2.0/UDP host[:port][;name[=value]]..."
    static const QRegularExpression blank(QStringLiteral("\\s+"));
    const QString value = via.trimmed();
    const qsizetype gap = value.indexOf(blank);
    if (gap < 0)
        return {};
    const QStringList parts = value.mid(gap).trimmed().split(QLatin1Char(';'));
    const QString sentBy = parts.front().trimmed();
    const qsizetype colon = sentBy.indexOf(QLatin1Char(':'));
    const QString host = colon < 0 ? sentBy : sentBy.left(colon);
    // Without a port in the header SIP's default 5060 stands; a non-empty rport replaces either
    // one below, so "host:5060;rport=5062" gives 5062.
    QString port = colon < 0 ? QStringLiteral("5060") : sentBy.mid(colon + 1);
    QString received;
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString name = parts[i].section(QLatin1Char('='), 0, 0).trimmed().toLower();
        const QString v = parts[i].section(QLatin1Char('='), 1).trimmed();
        if (name == QLatin1String("received"))
            received = v;
        else if (name == QLatin1String("rport") && !v.isEmpty())
            port = v;
    }
    // Tested after the loop because parameters come in any order; a received address that
    // contradicts the stated host leaves the source unknown.
    if (!received.isEmpty() && received != host)
        return {};
    // Addresses are dotted IPv4 here, and a port is a number of 1 to 65535.
    QHostAddress address;
    bool portOk = false;
    const uint number = port.toUInt(&portOk);
    // Comparing with toString() admits only the canonical spelling, so one host cannot appear
    // under two different strings.
    if (!address.setAddress(host) || address.protocol() != QAbstractSocket::IPv4Protocol || address.toString() != host
        || !portOk || number == 0 || number > 65535)
        return {};
    return host + QLatin1Char(':') + QString::number(number);
}

std::optional<AppletMessage> ReadAppletMessage(const QString &body)
{
    const qsizetype cut = body.indexOf(QLatin1Char(';'));
    // Zero is refused too: a leading semicolon means there is no applet number.
    if (cut <= 0)
        return std::nullopt;
    bool ok = false;
    const int applet = body.left(cut).toInt(&ok);
    if (!ok)
        return std::nullopt;
    return AppletMessage{applet, body.mid(cut + 1)};
}

namespace {

QPoint onCanvas(int x, int y)
{
    // The far edge is exclusive: x equal to CanvasWidth becomes CanvasWidth - 1, and -3 becomes 0.
    return {std::clamp(x, 0, WhiteBoardMessage::CanvasWidth - 1), std::clamp(y, 0, WhiteBoardMessage::CanvasHeight - 1)};
}

}  // namespace

std::optional<WhiteBoardMessage> ReadWhiteBoardMessage(const QString &line)
{
    WhiteBoardMessage m;
    if (line == QLatin1String("open"))
        return m;
    const QStringList f = line.split(QLatin1Char(';'));
    if (f.value(0) == QLatin1String("clear")) {
        m.kind = WhiteBoardMessage::Kind::Clear;
        return m;
    }
    // value() yields an empty string for a missing field, which is no valid colour, so short lines
    // end here.
    m.colour = QColor(f.value(1));
    if (!m.colour.isValid())
        return std::nullopt;
    bool ok = true;
    // A missing or non-numeric field clears ok for good; the single test at the end then rejects
    // the message.
    auto number = [&](int i) {
        bool good = false;
        const int v = f.value(i).toInt(&good);
        ok = ok && good;
        return v;
    };
    if (f.value(0) == QLatin1String("line") && f.size() == 7) {
        m.kind = WhiteBoardMessage::Kind::Line;
        m.width = number(2);
        m.from = onCanvas(number(3), number(4));
        m.to = onCanvas(number(5), number(6));
    } else if (f.value(0) == QLatin1String("text") && f.size() >= 5) {
        m.kind = WhiteBoardMessage::Kind::Text;
        m.to = onCanvas(number(2), number(3));
        // Text may itself contain semicolons, hence the open-ended field count: "text;red;5;9;a;b"
        // gives "a;b".
        m.text = line.section(QLatin1Char(';'), 4).left(WhiteBoardMessage::TextLimit);
    } else {
        return std::nullopt;
    }
    if (!ok)
        return std::nullopt;
    return m;
}

std::optional<AssistanceMessage> ReadAssistanceMessage(const QString &line)
{
    const QStringList f = line.split(QLatin1Char(';'));
    if (f.value(0) == QLatin1String("end"))
        return AssistanceMessage{};
    if (f.value(0) == QLatin1String("refuse"))
        return AssistanceMessage{AssistanceMessage::Kind::Refuse, 0, {}};
    bool ok = false;
    const int port = f.value(1).toInt(&ok);
    // Exactly three fields, so the last one cannot contain a semicolon, though it may be empty.
    if (f.value(0) != QLatin1String("offer") || f.size() != 3 || !ok || port <= 0 || port > 65535)
        return std::nullopt;
    return AssistanceMessage{AssistanceMessage::Kind::Offer, port, f.value(2)};
}
