/*
 * Turns an outgoing mail into an envelope and a finished message, and splits address text into
 * name and address pairs. build parses the address fields, collects the recipients, reads the
 * attachment, then fills a GMime message and writes it to memory. A mail without recipients or
 * with an attachment that cannot be opened returns early with a reason, before any message object
 * is made. GMime objects are reference counted: a container takes its own reference, so the local
 * one is released after adding.
 */
#include "client/net/Mime.h"

#include "client/net/GMimeSupport.h"

#include <QFile>
#include <QFileInfo>

namespace {

// Flattens the list in order: a group adds its members in its own place, by recursion, and its
// group name is dropped. The entries are borrowed from the list and are not released here.
void addEntries(InternetAddressList *list, std::vector<MailAddressEntry> *out)
{
    const int count = internet_address_list_length(list);
    for (int i = 0; i < count; ++i) {
        InternetAddress *entry = internet_address_list_get_address(list, i);
        if (INTERNET_ADDRESS_IS_GROUP(entry)) {
            addEntries(internet_address_group_get_members(INTERNET_ADDRESS_GROUP(entry)), out);
            continue;
        }
        if (!INTERNET_ADDRESS_IS_MAILBOX(entry))
            continue;
        const char *address = internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(entry));
        // A mailbox without an address cannot be delivered to, so it is left out.
        if (!address || !*address)
            continue;
        const char *name = internet_address_get_name(entry);
        out->push_back({HeaderSafeText(QString::fromUtf8(name ? name : "")), HeaderSafeText(QString::fromUtf8(address))});
    }
}

void fillList(InternetAddressList *list, const std::vector<MailAddressEntry> &entries)
{
    for (const MailAddressEntry &entry : entries) {
        const QByteArray name = entry.name.toUtf8();
        const QByteArray address = entry.address.toUtf8();
        // An empty name is passed as null, which means an address with no display name.
        InternetAddress *mailbox = internet_address_mailbox_new(name.isEmpty() ? nullptr : name.constData(),
                                                                address.constData());
        internet_address_list_add(list, mailbox);
        // The list holds its own reference by now; keeping this one would leak the mailbox.
        g_object_unref(mailbox);
    }
}

// The caller owns the returned part. The charset has to match the bytes, which are UTF-8.
GMimeObject *textPart(const QString &text)
{
    GMimeTextPart *part = g_mime_text_part_new_with_subtype("plain");
    const QByteArray utf8 = text.toUtf8();
    g_mime_text_part_set_text(part, utf8.constData());
    g_mime_text_part_set_charset(part, "utf-8");
    // Chooses a transfer encoding that keeps the body within 7 bits. It examines the content, so
    // the text must be set first.
    g_mime_object_encode(GMIME_OBJECT(part), GMIME_ENCODING_CONSTRAINT_7BIT);
    return GMIME_OBJECT(part);
}

GMimeObject *filePart(const QString &name, const QByteArray &bytes)
{
    GMimePart *part = g_mime_part_new_with_type("application", "octet-stream");
    gmime::Ptr<GMimeStream> stream(
        g_mime_stream_mem_new_with_buffer(bytes.constData(), static_cast<size_t>(bytes.size())));
    // DEFAULT marks these bytes as not yet encoded; the BASE64 set on the part below is applied
    // when the message is written.
    gmime::Ptr<GMimeDataWrapper> content(
        g_mime_data_wrapper_new_with_stream(stream.get(), GMIME_CONTENT_ENCODING_DEFAULT));
    g_mime_part_set_content(part, content.get());
    g_mime_part_set_filename(part, HeaderSafeText(name).toUtf8().constData());
    g_mime_part_set_content_encoding(part, GMIME_CONTENT_ENCODING_BASE64);
    return GMIME_OBJECT(part);
}

}  // namespace

namespace mime {

// Sets GMime up itself, as it can be called without build. Text that yields no address gives an
// empty vector.
std::vector<MailAddressEntry> parseAddressList(const QString &text)
{
    gmime::init();
    std::vector<MailAddressEntry> entries;
    const QByteArray utf8 = HeaderSafeText(text).toUtf8();
    gmime::Ptr<InternetAddressList> list(internet_address_list_parse(nullptr, utf8.constData()));
    if (list)
        addEntries(list.get(), &entries);
    return entries;
}

BuiltMail build(const OutgoingMail &mail, const QString &envelopeFrom)
{
    gmime::init();
    BuiltMail built;
    const std::vector<MailAddressEntry> from = parseAddressList(mail.from);
    const std::vector<MailAddressEntry> to = parseAddressList(mail.to);
    const std::vector<MailAddressEntry> cc = parseAddressList(mail.cc);
    for (const auto *list : {&to, &cc}) {
        for (const MailAddressEntry &entry : *list)
            built.recipients << entry.address.toUtf8();
    }
    // Checked before the attachment, so a mail lacking both recipients and a readable file reports
    // the recipients.
    if (built.recipients.isEmpty()) {
        built.reason = QStringLiteral("No recipient");
        return built;
    }
    // The given envelope sender wins, then the first parsed From address; with neither, the sender
    // stays empty.
    built.mailFrom = envelopeFrom.isEmpty() ? (from.empty() ? QByteArray() : from.front().address.toUtf8())
                                            : HeaderSafeText(envelopeFrom).toUtf8();

    QByteArray attachment;
    if (!mail.attach.isEmpty()) {
        QFile file(mail.attach);
        if (!file.open(QIODevice::ReadOnly)) {
            built.reason = QStringLiteral("Attachment not found: ") + mail.attach;
            return built;
        }
        attachment = file.readAll();
    }

    gmime::Ptr<GMimeMessage> message(g_mime_message_new(TRUE));
    // These lists belong to the message and are filled in place. Replies are directed to the same
    // addresses as From.
    fillList(g_mime_message_get_from(message.get()), from);
    fillList(g_mime_message_get_reply_to(message.get()), from);
    fillList(g_mime_message_get_to(message.get()), to);
    fillList(g_mime_message_get_cc(message.get()), cc);
    g_mime_message_set_subject(message.get(), HeaderSafeText(mail.subject).toUtf8().constData(), "utf-8");
    GDateTime *now = g_date_time_new_now_local();
    g_mime_message_set_date(message.get(), now);
    g_date_time_unref(now);
    // Without an "@" lastIndexOf gives -1, so mid(0) takes the whole sender: "ann" stays "ann". An
    // empty sender falls back to localhost.
    QByteArray domain = built.mailFrom.mid(built.mailFrom.lastIndexOf('@') + 1);
    if (domain.isEmpty())
        domain = "localhost";
    gmime::Text id(g_mime_utils_generate_message_id(domain.constData()));
    g_mime_message_set_message_id(message.get(), id.get());

    gmime::Ptr<GMimeObject> body(textPart(WireLines(mail.content)));
    if (mail.attach.isEmpty()) {
        g_mime_message_set_mime_part(message.get(), body.get());
    } else {
        gmime::Ptr<GMimeMultipart> mixed(g_mime_multipart_new_with_subtype("mixed"));
        g_mime_multipart_add(mixed.get(), body.get());
        // Only the last path component goes out: docs/plan.pdf is sent as plan.pdf. The file
        // follows the text because parts keep the order in which they are added.
        gmime::Ptr<GMimeObject> file(filePart(QFileInfo(mail.attach).fileName(), attachment));
        g_mime_multipart_add(mixed.get(), file.get());
        g_mime_message_set_mime_part(message.get(), GMIME_OBJECT(mixed.get()));
    }

    GMimeFormatOptions *options = g_mime_format_options_new();
    // SMTP expects lines ended by CR LF, whatever the platform uses.
    g_mime_format_options_set_newline_format(options, GMIME_NEWLINE_FORMAT_DOS);
    // Lets file names outside ASCII travel in the header parameters.
    g_mime_format_options_set_param_encoding_method(options, GMIME_PARAM_ENCODING_METHOD_RFC2231);
    gmime::Ptr<GMimeStream> out(g_mime_stream_mem_new());
    g_mime_object_write_to_stream(GMIME_OBJECT(message.get()), options, out.get());
    // The options are not a GObject, so the Ptr owner cannot free them.
    g_mime_format_options_free(options);
    GByteArray *bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(out.get()));
    // The array belongs to the stream, so the bytes are copied before the stream goes away on
    // return.
    built.message = QByteArray(reinterpret_cast<const char *>(bytes->data), static_cast<qsizetype>(bytes->len));
    built.ok = true;
    return built;
}

}  // namespace mime
