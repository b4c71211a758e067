/*
 * Sends one mail separately to each address of a stored list, and keeps the settings, body and
 * address list in files. RunMassMail connects, reads the list once and walks it with
 * MassMailIndex, reconnecting when the session is gone. The settings file is shared between
 * threads, so its reads and writes happen under settingsMutex. A server seen to offer TLS is
 * remembered there, and each later connect asks for that host again.
 */
#include "client/mail/MassMail.h"

#include "client/core/Config.h"
#include "client/core/Globals.h"
#include "client/mail/MailCompose.h"
#include "client/mail/SmtpClient.h"
#include "platform/ansi/Ansi.h"

#include <QFile>

#include <mutex>

// The position of the next address. A run does not reset it, so a new run goes on where the last
// one stopped; only a successful import sets it to 0.
std::atomic<int> MassMailIndex{0};
// Cleared when a run starts, so a stop requested before that has no effect; the run looks at it
// between mails.
std::atomic<bool> MassMailStop{false};

namespace {

// `ok` tells an unreadable file from an empty one, as both give no lines. Only one empty last line
// is dropped: "a\r\n\r\n" gives "a" and an empty line.
QStringList readLines(const QString &path, bool *ok)
{
    QFile file(path);
    *ok = file.open(QIODevice::ReadOnly);
    if (!*ok)
        return {};
    QStringList lines = ansi::decode(file.readAll()).split(QLatin1Char('\n'));
    for (QString &line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    // The last line's CR LF leaves nothing after it.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QByteArray crlfLines(const QStringList &lines)
{
    QByteArray out;
    for (const QString &line : lines)
        out += ansi::encode(line) + "\r\n";
    return out;
}

// MassMailTlsHost locks settingsMutex, which is not recursive, so this must not be called with the
// mutex held.
SmtpClient::Settings smtpSettings(const MassMailSettings &settings, int port, int connectTimeoutMs)
{
    return SmtpAccountSettings(settings.host, port, settings.address, settings.password, connectTimeoutMs,
                               MailTlsRequired(MassMailTlsHost(), settings.host));
}

// The settings file is written by "Save Configuration" on the GUI thread and by a run that
// remembers a TLS host on its worker: one at a time, each reading what the other wrote.
std::mutex settingsMutex;
// The TLS host of this session while no settings file holds it, and the file it is for.
QString unsavedTlsHost;
// The remembered host counts only while the settings path is still this one. Both variables are
// guarded by settingsMutex.
QString unsavedTlsHostFile;

// Counted from 0: the host follows the six lines SaveMassMailSettings writes first.
constexpr int TlsHostLine = 6;

// The lines of the settings file without their CR LF; nothing when it cannot be read.
std::optional<QList<QByteArray>> settingsLines()
{
    // The lines stay raw bytes, so that rememberTls can write back those it does not change
    // without decoding them.
    QFile file(MassMailSettingsPath());
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QList<QByteArray> lines = file.readAll().split('\n');
    for (QByteArray &line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The caller holds settingsMutex. A host in the file wins over the one kept for the session.
QString tlsHostLocked()
{
    const auto lines = settingsLines();
    // value() gives an empty entry when the file has fewer than seven lines.
    const QString stored = lines ? ansi::decode(lines->value(TlsHostLine)).trimmed() : QString();
    return stored.isEmpty() && unsavedTlsHostFile == MassMailSettingsPath() ? unsavedTlsHost : stored;
}

// Remembers that `host` offered TLS: in the settings file when there is one (its other lines as
// they are), else for this session, and the next save writes it.
void rememberTls(const QString &host)
{
    // Held from the read to the write, so that a save on the other thread cannot fall between them
    // and be overwritten.
    std::lock_guard lock(settingsMutex);
    if (MailTlsRequired(tlsHostLocked(), host))
        return;
    // Set before the file is tried, so that the host is remembered even when there is no file to
    // read.
    unsavedTlsHost = host.trimmed();
    unsavedTlsHostFile = MassMailSettingsPath();
    auto lines = settingsLines();
    if (!lines)
        return;
    // A file of three lines gets four empty ones, which makes index 6 valid.
    while (lines->size() <= TlsHostLine)
        lines->append(QByteArray());
    (*lines)[TlsHostLine] = ansi::encode(unsavedTlsHost);
    QByteArray content;
    for (const QByteArray &line : *lines)
        content += line + "\r\n";
    WritePrivateFile(MassMailSettingsPath(), content);
}

}  // namespace

QString MassMailSettingsPath()
{
    return AppDir + QStringLiteral("Data/mailconfig");
}

QString MassMailBodyPath()
{
    return MassMailSettingsPath() + QStringLiteral(".dat");
}

QString MassMailAddressListPath()
{
    return AppDir + QStringLiteral("Data/mails.dat");
}

// The order of the lines is the file format: LoadMassMailSettings reads them back by index, so
// both must change together.
bool SaveMassMailSettings(const MassMailSettings &s)
{
    std::lock_guard lock(settingsMutex);
    QByteArray content;
    for (const QByteArray &line : {ansi::encode(s.address), ScrambleMailPassword(ansi::encode(s.password)),
                                   ansi::encode(s.host), ansi::encode(s.attach), ansi::encode(s.subject),
                                   s.anonymous ? QByteArrayLiteral("Anonymous") : QByteArrayLiteral("no")})
        content += line + "\r\n";
    // Read before the file is replaced below, or the host stored in it would be lost.
    const QString tlsHost = tlsHostLocked();
    if (!tlsHost.isEmpty())
        content += ansi::encode(tlsHost) + "\r\n";
    QString body = s.body;
    // crlfLines adds its own CR LF, so a CR left in the text would be doubled.
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return WritePrivateFile(MassMailSettingsPath(), content)
           && WritePrivateFile(MassMailBodyPath(), crlfLines(body.split(QLatin1Char('\n'))));
}

std::optional<LoadedMassMailSettings> LoadMassMailSettings()
{
    std::optional<QList<QByteArray>> read;
    {
        // The lock covers only the reading of the settings file; the rest works on a copy.
        std::lock_guard lock(settingsMutex);
        read = settingsLines();
    }
    if (!read)
        return std::nullopt;
    QList<QByteArray> &lines = *read;
    // Pads a short file, so that the fixed indexes below are valid and missing values come out
    // empty.
    while (lines.size() < 6)
        lines.append(QByteArray());
    LoadedMassMailSettings loaded;
    MassMailSettings &s = loaded.settings;
    s.address = ansi::decode(lines[0]);
    // The same function scrambles and restores, so it has to be its own inverse, and it must see
    // the raw bytes before they are decoded.
    s.password = ansi::decode(ScrambleMailPassword(lines[1]));
    s.host = ansi::decode(lines[2]);
    s.attach = ansi::decode(lines[3]);
    s.subject = ansi::decode(lines[4]);
    s.anonymous = lines[5] == "Anonymous";
    bool ok = false;
    s.body = readLines(MassMailBodyPath(), &ok).join(QLatin1Char('\n'));
    // A missing body file does not fail the load: the body is empty and the caller is told.
    loaded.bodyMissing = !ok;
    return loaded;
}

// Tests only the length and the place of the first "@": "a@b" has it at 1 and is kept, "@b" has it
// at 0 and is dropped, as is a line of 50 characters. Duplicates stay.
QStringList FilterMassMailAddresses(const QStringList &lines)
{
    QStringList kept;
    for (const QString &line : lines) {
        if (line.size() >= 1 && line.size() <= 49 && line.indexOf(QLatin1Char('@')) >= 1)
            kept << line;
    }
    return kept;
}

// For callers that do not hold settingsMutex; code that does uses tlsHostLocked.
QString MassMailTlsHost()
{
    std::lock_guard lock(settingsMutex);
    return tlsHostLocked();
}

bool ImportMassMailAddresses(const QString &path)
{
    bool ok = false;
    const QStringList lines = readLines(path, &ok);
    if (!ok || !WritePrivateFile(MassMailAddressListPath(), crlfLines(FilterMassMailAddresses(lines))))
        return false;
    // Reset only once the new list is written, so a failed import keeps the position in the old
    // list.
    MassMailIndex = 0;
    return true;
}

std::optional<QStringList> ReadMassMailAddresses()
{
    bool ok = false;
    QStringList lines = readLines(MassMailAddressListPath(), &ok);
    if (!ok)
        return std::nullopt;
    return lines;
}

MassMailResult RunMassMail(const MassMailSettings &settings, int port, MassMailListener &listener)
{
    MassMailResult result;
    MassMailStop = false;
    listener.clearLog();
    // Counts the lines since the log was last cleared, not those of the whole run.
    int logged = 0;
    auto log = [&](const QString &line) {
        listener.log(line);
        ++logged;
    };

    log(QStringLiteral(">E-mail server is connected ......"));
    SmtpClient client;
    if (!client.connect(smtpSettings(settings, port, 5000))) {
        log(QStringLiteral(">E-mail server connection failure!"));
        if (client.ruleBroken())
            log(QStringLiteral(">") + client.lastError());
        return result;
    }
    // A server that has offered TLS gets no plain session from then on.
    if (client.secure())
        rememberTls(settings.host);

    // The envelope always names the account: a bare "hi" is no address a server takes.
    OutgoingMail mail;
    mail.from = settings.anonymous ? QStringLiteral("hi <") + settings.address + QLatin1Char('>') : settings.address;
    mail.subject = settings.subject;
    mail.content = settings.body;
    if (!settings.attach.isEmpty() && QFile::exists(settings.attach))
        mail.attach = settings.attach;

    // Read once, so a change to the file does not alter this run's addresses. An unreadable list
    // counts as empty, and the run then ends with nothing sent.
    const QStringList addresses = ReadMassMailAddresses().value_or(QStringList());
    log(QStringLiteral(">Connected, start sending......"));
    const int count = int(addresses.size());
    bool retried = false;
    while (MassMailIndex < count && !listener.stopping() && !MassMailStop) {
        // Both a lost connection and the deliberate disconnect at the end of the loop are repaired
        // here. Five failed tries include 15 seconds of pauses and end the run.
        if (!client.connected()) {
            log(QStringLiteral(">Disconnect, reconnect mail server .............."));
            bool back = false;
            for (int attempt = 0; attempt < 5 && !back; ++attempt) {
                back = client.connect(smtpSettings(settings, port, 10000));
                if (!back)
                    listener.pause(3000);
            }
            if (!back) {
                log(QStringLiteral(">Re-connect mail server failure"));
                break;
            }
            log(QStringLiteral(">Re-establish the connection"));
        }
        // Advanced before the send, so an address counts as used whatever the outcome, unless the
        // retry below takes it back.
        const int index = MassMailIndex++;
        mail.to = addresses.value(index);
        // A mail that cannot be built is never sent, but goes on below as an ordinary failure with
        // its reason.
        const BuiltMail built = BuildOutgoingMail(mail, settings.address);
        const SmtpClient::Sent outcome = built.ok ? client.send(built.mailFrom, built.recipients, built.message)
                                                  : SmtpClient::Sent{false, built.reason, false};
        // `retried` allows one repeat for each address: a second loss in a row is counted as a
        // failure, so the loop cannot hang on one recipient.
        if (outcome.connectionLost && !retried) {
            // The server hung up between two mails: the same address again, on a new connection.
            retried = true;
            --MassMailIndex;
            continue;
        }
        retried = false;
        const bool sent = outcome.ok;
        if (sent)
            ++result.successes;
        else
            ++result.failures;
        const QString counters = QStringLiteral(">Send success: ") + QString::number(result.successes)
                                 + QStringLiteral(", Send failure: ") + QString::number(result.failures);
        log(counters);
        if (sent) {
            // Clears a long log so that it does not grow with the list; this happens only after a
            // successful mail.
            if (logged > 1000) {
                listener.clearLog();
                logged = 0;
            }
            listener.pause(100);
            continue;
        }
        // After a failure the next five addresses are passed over.
        MassMailIndex += 5;
        // A failure at index 7 had already moved MassMailIndex to 8 and now leaves it at 13, so 8
        // to 12 are skipped; with 12 addresses the run ends here.
        if (MassMailIndex >= count)
            break;
        // The failures are those of the whole run, so from the eleventh on each further one closes
        // the session, and the next round connects anew.
        if (result.failures > 10)
            client.disconnect();
    }
    log(QStringLiteral(">Finish!"));
    client.disconnect();
    return result;
}
