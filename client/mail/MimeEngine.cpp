/*
 * Hands mail parsing and building to the engine in the transfer module, fetched anew on each call;
 * without it, parsing gives default results and building a result with a reason.
 */
#include "client/mail/MimeEngine.h"

#include "client/core/ProgramModule.h"

namespace {

MimeEngine *mime()
{
    // qobject_cast gives null for a null object as well as for one without this interface, so
    // callers need only one test.
    return qobject_cast<MimeEngine *>(ProgramModule(QStringLiteral("libvelbo_net.so")));
}

}  // namespace

ParsedMail ParseMail(const QByteArray &raw)
{
    MimeEngine *engine = mime();
    return engine ? engine->parseMail(raw) : ParsedMail();
}

std::vector<MailAddressEntry> ParseAddressList(const QString &text)
{
    MimeEngine *engine = mime();
    return engine ? engine->parseAddressList(text) : std::vector<MailAddressEntry>();
}

BuiltMail BuildOutgoingMail(const OutgoingMail &mail, const QString &envelopeFrom)
{
    MimeEngine *engine = mime();
    if (engine)
        return engine->buildOutgoingMail(mail, envelopeFrom);
    BuiltMail built;
    built.reason = QStringLiteral("The transfer module cannot be loaded");
    return built;
}
