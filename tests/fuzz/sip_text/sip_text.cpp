// What a colleague's SIP stack hands parlex: the Via header a request's source is read from, and
// an applet's message with the whiteboard's and remote assistance's lines inside it.

#include "support/Support.h"

#include "conference/rtc/SipText.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(InputBytes(data, size));
    (void)SourceOfVia(text);
    const std::optional<AppletMessage> applet = ReadAppletMessage(text);
    const QString line = applet ? applet->data : text;
    if (const std::optional<WhiteBoardMessage> m = ReadWhiteBoardMessage(line)) {
        if (m->from.x() < 0 || m->from.x() >= WhiteBoardMessage::CanvasWidth || m->to.y() < 0
            || m->to.y() >= WhiteBoardMessage::CanvasHeight || m->text.size() > WhiteBoardMessage::TextLimit)
            std::abort();
    }
    if (const std::optional<AssistanceMessage> m = ReadAssistanceMessage(line)) {
        if (m->kind == AssistanceMessage::Kind::Offer && (m->port <= 0 || m->port > 65535))
            std::abort();
    }
    return 0;
}
