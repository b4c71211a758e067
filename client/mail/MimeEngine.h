#pragma once
// What the mail asks of the transfer module (lib/libvelbo_net.so in the program folder): reading
// and building messages with GMime, whose libraries (and GPGME's beneath them) are then mapped at
// the first mail received or sent, not at every start.

#include "client/mail/MailCompose.h"
#include "client/mail/MailMessage.h"

#include <QtPlugin>

class MimeEngine {
public:
    virtual ~MimeEngine() = default;
    virtual ParsedMail parseMail(const QByteArray &raw) = 0;
    virtual std::vector<MailAddressEntry> parseAddressList(const QString &text) = 0;
    virtual BuiltMail buildOutgoingMail(const OutgoingMail &mail, const QString &envelopeFrom) = 0;
};

#define MimeEngine_iid "org.quorvel.tavrel.MimeEngine/1"
Q_DECLARE_INTERFACE(MimeEngine, MimeEngine_iid)
