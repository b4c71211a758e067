#pragma once
// The texts a colleague's SIP stack hands parlex, read without the stack: the source address of a
// request, and the applets' messages (the whiteboard's strokes, the remote-assistance offers).
// None of them trusts the text: what cannot be read gives nothing.

#include <QColor>
#include <QPoint>
#include <QString>

#include <optional>

// The address ("host:port") a SIP request came from, read from its topmost Via header as the
// receiving stack left it: the stack adds a "received" address when the packet's source differs
// from the host the sender wrote, and an "rport" port when the sender asked for one. A sender may
// write a "received" of its own, which the stack keeps when its host is the true source; so a
// Via with a "received" address other than its host names no address the request can be said to
// come from, and gives an empty text, as does one that cannot be read.
QString SourceOfVia(const QString &via);

// An applet's message on the wire: "<applet number>;<data>".
struct AppletMessage {
    int applet = 0;
    QString data;
};
std::optional<AppletMessage> ReadAppletMessage(const QString &body);

// A line of the whiteboard: "open", "clear", "line;#rrggbb;width;x1;y1;x2;y2" or
// "text;#rrggbb;x;y;text". Points are moved onto the canvas, the text is cut to its limit.
struct WhiteBoardMessage {
    enum class Kind { Open, Clear, Line, Text };
    // The canvas's size (CWhiteBoardCanvas).
    static constexpr int CanvasWidth = 480;
    static constexpr int CanvasHeight = 360;
    static constexpr int TextLimit = 200;
    Kind kind = Kind::Open;
    QColor colour;
    int width = 0;
    QPoint from;
    QPoint to;  // the text's place for a text
    QString text;
};
std::optional<WhiteBoardMessage> ReadWhiteBoardMessage(const QString &line);

// A line of remote assistance: "offer;<port>;<password>", "end" or "refuse".
struct AssistanceMessage {
    enum class Kind { Offer, End, Refuse };
    Kind kind = Kind::End;
    int port = 0;
    QString password;
};
std::optional<AssistanceMessage> ReadAssistanceMessage(const QString &line);
