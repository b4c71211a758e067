#pragma once
// Messages read and built with GMime: the code behind ParseMail, ParseAddressList and
// BuildOutgoingMail of the mail, which velbo reaches through the module.

#include "client/mail/MailCompose.h"
#include "client/mail/MailMessage.h"

namespace mime {

ParsedMail read(const QByteArray &raw);
std::vector<MailAddressEntry> parseAddressList(const QString &text);
BuiltMail build(const OutgoingMail &mail, const QString &envelopeFrom);

}  // namespace mime
