/*
 * Small helpers for the rest of the client: cutting fields off a line, finding this machine's
 * address, deleting folder contents, saving pages and showing sizes. They keep no state between
 * calls. Most report failure by an empty text or false, while SizeText throws.
 */
#include "client/core/Helpers.h"

#include "client/core/Config.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <stdexcept>
#include <unistd.h>

// Moves the text before the first ";" into `field` and drops it from `line` with the separator:
// "a;b;c" gives "a" and leaves "b;c". Without a ";" the whole line is the field and `line` ends up
// empty, so "a" and "a;" give the same result.
void CutField(QString &line, QString &field)
{
    const qsizetype p = line.indexOf(QLatin1Char(';'));
    if (p < 0) {
        field = line;
        line.clear();
        return;
    }
    field = line.left(p);
    line.remove(0, p + 1);
}

QString CutField(QString &line)
{
    QString field;
    CutField(line, field);
    return field;
}

QString ComputerNameText()
{
    char buffer[256] = {};
    // One byte less than the buffer is offered, so the zeroed last byte ends the text even when
    // the name is cut.
    if (::gethostname(buffer, sizeof buffer - 1) != 0)
        return {};
    return QString::fromLocal8Bit(buffer);
}

// Returns the first IPv4 address the resolver gives, or an empty text. The lookup may block while
// a name server is asked.
QString HostToIP(const QString &host)
{
    if (host.isEmpty())
        return {};
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *result = nullptr;
    if (::getaddrinfo(host.toLocal8Bit().constData(), nullptr, &hints, &result) != 0 || !result)
        return {};
    char text[INET_ADDRSTRLEN] = {};
    const auto *in = reinterpret_cast<const sockaddr_in *>(result->ai_addr);
    ::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
    ::freeaddrinfo(result);
    return QString::fromLatin1(text);
}

namespace {

// 127.0.0.0/8, written in dotted form.
bool isLoopbackText(const QString &ip)
{
    in_addr a{};
    return ::inet_pton(AF_INET, ip.toLatin1().constData(), &a) == 1 && (ntohl(a.s_addr) >> 24) == 127;
}

}  // namespace

// Prefers the address of the computer's own name. A loopback result is of no use to other
// machines, so the interfaces are searched next; it is returned after all when they offer nothing
// better.
QString DetectLocalIP()
{
    QString byName = HostToIP(ComputerNameText());
    if (!byName.isEmpty() && !isLoopbackText(byName))
        return byName;
    // Else the first IPv4 address of an interface that is up and not the loopback one.
    ifaddrs *interfaces = nullptr;
    if (::getifaddrs(&interfaces) != 0)
        return byName;
    QString found;
    for (const ifaddrs *i = interfaces; i && found.isEmpty(); i = i->ifa_next) {
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || !(i->ifa_flags & IFF_UP)
            || (i->ifa_flags & IFF_LOOPBACK))
            continue;
        char text[INET_ADDRSTRLEN] = {};
        const auto *in = reinterpret_cast<const sockaddr_in *>(i->ifa_addr);
        if (::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text) && !isLoopbackText(QString::fromLatin1(text)))
            found = QString::fromLatin1(text);
    }
    ::freeifaddrs(interfaces);
    return found.isEmpty() ? byName : found;
}

// Empties the folder but leaves `dir` itself in place; only the folders below it are removed.
void DeleteDirectoryTree(const QString &dir)
{
    QDir d(dir);
    if (!d.exists())
        return;
    const auto entries = d.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        // A link to a folder is removed as a link, so nothing outside the tree is deleted. A real
        // folder must be emptied first, because rmdir takes only empty ones.
        if (entry.isDir() && !entry.isSymLink()) {
            DeleteDirectoryTree(entry.absoluteFilePath());
            d.rmdir(entry.fileName());
        } else {
            QFile::remove(entry.absoluteFilePath());
        }
    }
}

bool WriteHtmlFile(const QString &html, const QString &fileName)
{
    // The page shows a mail: it is the user's alone.
    return WritePrivateFile(fileName, QByteArrayLiteral("\xEF\xBB\xBF") + html.toUtf8());
}

// Text with a matching pair of one of these tags is saved as it stands; in other text CR LF
// becomes "<br>" so that the lines stay apart in a browser.
bool SaveTextAsHtml(const QString &text, const QString &fileName)
{
    const QString lower = text.toLower();
    auto both = [&lower](const char *open, const char *close) {
        return lower.contains(QLatin1String(open)) && lower.contains(QLatin1String(close));
    };
    const bool isPage = both("<head>", "</head>") || both("<html>", "</html>") || both("<table>", "</table>")
                        || both("<body>", "</body>");
    QString out = text;
    if (!isPage)
        out.replace(QStringLiteral("\r\n"), QStringLiteral("<br>"));
    return WriteHtmlFile(out, fileName);
}

// Picks the unit by powers of 1024: "1023" gives "1023Byte" and "1536" gives 1.50 with "KB". Text
// that isn't a whole number within int, so anything above 2147483647, throws
// std::invalid_argument, which callers must expect.
QString SizeText(const QString &size)
{
    bool ok = false;
    const int n = size.toInt(&ok);
    if (!ok)
        throw std::invalid_argument("'" + size.toStdString() + "' is not a valid integer value");
    if (n < 1024)
        return QString::number(n) + QStringLiteral("Byte");
    // The text is shown where it is made: the decimal separator is this machine's, with no grouping.
    QLocale shown;
    shown.setNumberOptions(QLocale::OmitGroupSeparator);
    auto twoDecimals = [&shown](double value, const char *unit) {
        return shown.toString(value, 'f', 2) + QLatin1String(unit);
    };
    if (n < 1048576)
        return twoDecimals(n / 1024.0, "KB");
    if (n < 1073741824)
        return twoDecimals(n / 1048576.0, "MB");
    return twoDecimals(n / 1073741824.0, "GB");
}
