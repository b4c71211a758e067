/*
 * Takes a raw mail apart into decoded header fields and a flat list of parts. Reader parses the
 * bytes with GMime, fills the header fields, then walks the tree of parts, sorting leaves into
 * text and attachments. Header values are fetched in their raw form, and all but the Message-ID go
 * through RewriteEncodedWordsForParser before GMime decodes them. Text without a named charset, or
 * in a GB one, is decoded by ansi::decode.
 */
#include "client/net/Mime.h"

#include "client/mail/MimeDecode.h"
#include "platform/ansi/Ansi.h"

#include "client/net/GMimeSupport.h"

namespace {

void initGMime()
{
    gmime::init();
}

template <typename T>
using GObjectPtr = gmime::Ptr<T>;
using GText = gmime::Text;

QString fromGText(const GText &text)
{
    return text ? QString::fromUtf8(text.get()) : QString();
}

// Bytes in the named charset as text.
QString textFromCharset(const QByteArray &bytes, const QByteArray &charset)
{
    if (charset.isEmpty() || IsGbCharset(charset))
        return ansi::decode(bytes);
    // Charset names have several spellings, so the canonical one is compared, ignoring case. UTF-8
    // then needs no converter.
    const char *canonical = g_mime_charset_iconv_name(charset.constData());
    if (canonical && g_ascii_strcasecmp(canonical, "UTF-8") == 0)
        return QString::fromUtf8(bytes);
    GObjectPtr<GMimeFilter> filter(g_mime_filter_charset_new(charset.constData(), "UTF-8"));
    // No filter means the charset is unknown to the converter; the text is then read as ANSI
    // instead of being lost.
    if (!filter)
        return ansi::decode(bytes);
    GObjectPtr<GMimeStream> memory(g_mime_stream_mem_new());
    GObjectPtr<GMimeStream> filtered(g_mime_stream_filter_new(memory.get()));
    g_mime_stream_filter_add(GMIME_STREAM_FILTER(filtered.get()), filter.get());
    g_mime_stream_write(filtered.get(), bytes.constData(), static_cast<size_t>(bytes.size()));
    // The converter may still hold the end of the text, so it must be flushed before the array is
    // read. The converted bytes land in memory, the stream underneath.
    g_mime_stream_flush(filtered.get());
    GByteArray *array = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(memory.get()));
    return QString::fromUtf8(reinterpret_cast<const char *>(array->data), static_cast<qsizetype>(array->len));
}

// Returns a copy, so the result outlives the stream. The stream must be a memory stream.
QByteArray streamBytes(GMimeStream *stream)
{
    GByteArray *array = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(stream));
    return QByteArray(reinterpret_cast<const char *>(array->data), static_cast<qsizetype>(array->len));
}

// Holds the parser options that parsing and header decoding share. It owns them, so copying is
// forbidden: two readers would free the same options.
class Reader {
public:
    Reader()
    {
        options_ = g_mime_parser_options_new();
        // Loose mode also accepts encoded words and parameters that break the standards' strict
        // form.
        g_mime_parser_options_set_rfc2047_compliance_mode(options_, GMIME_RFC_COMPLIANCE_LOOSE);
        g_mime_parser_options_set_parameter_compliance_mode(options_, GMIME_RFC_COMPLIANCE_LOOSE);
        // Header bytes that arrive unencoded are ANSI text.
        const char *fallback[] = {"GB18030", nullptr};
        g_mime_parser_options_set_fallback_charsets(options_, fallback);
    }
    ~Reader() { g_mime_parser_options_free(options_); }
    Reader(const Reader &) = delete;
    Reader &operator=(const Reader &) = delete;

    // If no message can be constructed, the result is a default ParsedMail, with no separate
    // error. A missing header likewise leaves its field empty.
    ParsedMail read(const QByteArray &raw)
    {
        ParsedMail mail;
        GObjectPtr<GMimeStream> stream(
            g_mime_stream_mem_new_with_buffer(raw.constData(), static_cast<size_t>(raw.size())));
        GObjectPtr<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
        GObjectPtr<GMimeMessage> message(g_mime_parser_construct_message(parser.get(), options_));
        if (!message)
            return mail;
        GMimeObject *object = GMIME_OBJECT(message.get());
        mail.messageId = QString::fromUtf8(unfolded(object, "Message-ID").trimmed());
        mail.from = addresses(object, "From");
        mail.to = addresses(object, "To");
        mail.cc = addresses(object, "Cc");
        mail.subject = text(object, "Subject");
        // The date is borrowed from the message and not released. Seconds since the epoch keep the
        // instant, while the sender's zone offset is dropped.
        if (GDateTime *date = g_mime_message_get_date(message.get()))
            mail.date = QDateTime::fromSecsSinceEpoch(g_date_time_to_unix(date));
        if (GMimeObject *top = g_mime_message_get_mime_part(message.get())) {
            if (GMIME_IS_MULTIPART(top)) {
                // Text ahead of the first boundary belongs to no part, so it would be lost if it
                // were not kept as the body. It carries no charset, hence the ANSI decoding.
                // Nested multiparts are not examined for it.
                if (const char *prologue = g_mime_multipart_get_prologue(GMIME_MULTIPART(top)))
                    mail.body = ansi::decode(prologue);
            }
            walk(top, mail);
        }
        return mail;
    }

private:
    // The first field of that name, unfolded, still encoded.
    static QByteArray unfolded(GMimeObject *object, const char *name)
    {
        GMimeHeader *header = g_mime_header_list_get_header(g_mime_object_get_header_list(object), name);
        if (!header)
            return {};
        const char *raw = g_mime_header_get_raw_value(header);
        if (!raw)
            return {};
        // Unfolding joins a header that spans several lines and returns a new string, freed here
        // once QByteArray has copied it.
        const GText value(g_mime_utils_header_unfold(raw));
        return QByteArray(value.get());
    }

    QString text(GMimeObject *object, const char *name) const
    {
        const QByteArray value = RewriteEncodedWordsForParser(unfolded(object, name)).trimmed();
        if (value.isEmpty())
            return {};
        // Trimmed again after decoding, because an encoded word can itself contain spaces at its
        // ends.
        return fromGText(GText(g_mime_utils_header_decode_text(options_, value.constData()))).trimmed();
    }

    QString addresses(GMimeObject *object, const char *name) const
    {
        const QByteArray value = RewriteEncodedWordsForParser(unfolded(object, name)).trimmed();
        if (value.isEmpty())
            return {};
        GObjectPtr<InternetAddressList> list(internet_address_list_parse(options_, value.constData()));
        // A field that yields no address is shown as plain decoded text, so its content still
        // reaches the reader.
        if (!list || internet_address_list_length(list.get()) == 0)
            return text(object, name);
        // FALSE leaves names unencoded, giving readable text rather than header syntax with
        // encoded words.
        return fromGText(GText(internet_address_list_to_string(list.get(), nullptr, FALSE)));
    }

    // A parameter of a structured header field (Content-Disposition, Content-Type), decoded.
    template <typename Parsed>
    QString parameter(GMimeObject *object, const char *name, Parsed *(*parse)(GMimeParserOptions *, const char *),
                      const char *(*get)(Parsed *, const char *), const char *key) const
    {
        // Parses the raw header again instead of asking the part, so that the rewriting comes
        // before GMime's decoding.
        const QByteArray value = RewriteEncodedWordsForParser(unfolded(object, name));
        if (value.trimmed().isEmpty())
            return {};
        GObjectPtr<Parsed> parsed(parse(options_, value.constData()));
        // The text belongs to parsed and is converted before that is released.
        const char *text = parsed ? get(parsed.get(), key) : nullptr;
        return text ? QString::fromUtf8(text) : QString();
    }

    // The Content-Disposition name wins. A part with a bare "attachment" there and name="a.pdf" in
    // Content-Type is called a.pdf; with neither, the name is empty.
    QString fileName(GMimeObject *object) const
    {
        QString name = parameter(object, "Content-Disposition", g_mime_content_disposition_parse,
                                 g_mime_content_disposition_get_parameter, "filename");
        if (!name.isEmpty())
            return name;
        return parameter(object, "Content-Type", g_mime_content_type_parse, g_mime_content_type_get_parameter, "name");
    }

    // A part without the header gives null and counts as unmarked, as does one marked inline.
    static bool markedAsAttachment(GMimeObject *object)
    {
        const char *disposition = g_mime_object_get_disposition(object);
        return disposition && g_ascii_strcasecmp(disposition, GMIME_DISPOSITION_ATTACHMENT) == 0;
    }

    // Goes depth first and adds leaves in message order; a multipart adds no entry itself. A mixed
    // mail holding an alternative of plain and HTML text, then a PDF, gives three parts: plain,
    // HTML, PDF.
    void walk(GMimeObject *object, ParsedMail &mail) const
    {
        if (GMIME_IS_MULTIPART(object)) {
            GMimeMultipart *multipart = GMIME_MULTIPART(object);
            const int count = g_mime_multipart_get_count(multipart);
            for (int i = 0; i < count; ++i)
                walk(g_mime_multipart_get_part(multipart, i), mail);
            return;
        }
        MailPart part;
        if (GMIME_IS_MESSAGE_PART(object)) {
            // A forwarded message travels as a file of its own.
            part.attachment = true;
            part.fileName = fileName(object);
            // The inner message is written out whole, with its headers. If it is absent, the part
            // is still listed, with empty data.
            if (GMimeMessage *inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object))) {
                GObjectPtr<GMimeStream> memory(g_mime_stream_mem_new());
                g_mime_object_write_to_stream(GMIME_OBJECT(inner), nullptr, memory.get());
                part.data = streamBytes(memory.get());
            }
            mail.parts.push_back(std::move(part));
            return;
        }
        if (!GMIME_IS_PART(object))
            return;
        part.fileName = fileName(object);
        const bool isText = g_mime_content_type_is_type(g_mime_object_get_content_type(object), "text", "*");
        // Only unnamed, unmarked text is shown as text. Plain text named notes.txt is an
        // attachment, and so is an inline image without a name.
        part.attachment = !isText || !part.fileName.isEmpty() || markedAsAttachment(object);
        QByteArray bytes;
        if (GMimeDataWrapper *content = g_mime_part_get_content(GMIME_PART(object))) {
            GObjectPtr<GMimeStream> memory(g_mime_stream_mem_new());
            // Writing through the wrapper undoes the transfer encoding, such as base64, so bytes
            // holds the real content.
            g_mime_data_wrapper_write_to_stream(content, memory.get());
            bytes = streamBytes(memory.get());
        }
        if (part.attachment) {
            part.data = bytes;
        } else {
            const char *charset = g_mime_object_get_content_type_parameter(object, "charset");
            // A missing charset parameter is null and becomes an empty QByteArray, which
            // textFromCharset reads as ANSI. Attachments skip this step and keep their bytes
            // unchanged.
            part.text = textFromCharset(bytes, QByteArray(charset));
        }
        mail.parts.push_back(std::move(part));
    }

    GMimeParserOptions *options_ = nullptr;
};

}  // namespace

namespace mime {

ParsedMail read(const QByteArray &raw)
{
    // Must come before the Reader, whose constructor already calls GMime.
    initGMime();
    Reader reader;
    return reader.read(raw);
}

}  // namespace mime
