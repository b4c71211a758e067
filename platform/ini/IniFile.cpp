/*
 * Reads and changes settings in a text of [section] headers and key=value lines. An IniSnapshot
 * loads the lines once and searches them on each call; the readers on IniFile build a new snapshot
 * per call, so they see the file as it is then. Writes load the lines, change them through
 * setLine() and replace the whole file atomically. The string variants convert with the ANSI
 * codec, while the raw ones pass the value's bytes through.
 */
#include "platform/ini/IniFile.h"

#include "platform/ansi/Ansi.h"
#include "platform/ini/AtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <QList>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QList<QByteArray> splitLines(const QByteArray &content)
{
    QList<QByteArray> lines = content.split('\n');
    // Content that ends with a line break splits into one empty piece too many, which is not a
    // line of the file.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QByteArray &line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    return lines;
}

bool readFile(const QString &path, QByteArray &content)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    content = f.readAll();
    return true;
}

// "[name]" with blanks allowed around; returns the name, or a null array for other lines.
QByteArray sectionName(const QByteArray &line)
{
    const QByteArray t = line.trimmed();
    if (t.size() >= 2 && t.startsWith('[') && t.endsWith(']'))
        return t.mid(1, t.size() - 2).trimmed();
    return QByteArray();
}

bool isAscii(const QByteArray &bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// An ASCII name reads the same in Latin-1 and in the ANSI code page: decoded only when it is not.
bool sameName(const QByteArray &a, const QString &b)
{
    return QString::fromLatin1(a).compare(b, Qt::CaseInsensitive) == 0
           || (!isAscii(a) && ansi::decode(a).compare(b, Qt::CaseInsensitive) == 0);
}

// Splits "key=value"; false for lines without "=" and comment lines.
bool keyValue(const QByteArray &line, QByteArray &key, QByteArray &value)
{
    const QByteArray t = line.trimmed();
    if (t.isEmpty() || t.startsWith(';'))
        return false;
    // Only the first = splits: a = b=c gives the key a and the value b=c with its leading blank,
    // which readRaw() trims.
    const qsizetype eq = line.indexOf('=');
    if (eq < 0)
        return false;
    key = line.left(eq).trimmed();
    value = line.mid(eq + 1);
    return true;
}

}  // namespace

IniFile::IniFile(QString path) : path_(std::move(path))
{
}

bool IniFile::exists() const
{
    return QFileInfo(path_).isFile();
}

QByteArray IniFile::readRaw(const QString &section, const QString &key, const QByteArray &fallback) const
{
    return IniSnapshot(*this).readRaw(section, key, fallback);
}

QString IniFile::readString(const QString &section, const QString &key, const QString &fallback) const
{
    return IniSnapshot(*this).readString(section, key, fallback);
}

IniSnapshot::IniSnapshot(const IniFile &file)
{
    QByteArray content;
    read_ = readFile(file.path(), content);
    lines_ = splitLines(content);
}

QByteArray IniSnapshot::readRaw(const QString &section, const QString &key, const QByteArray &fallback) const
{
    if (!read_)
        return fallback;
    bool inSection = false;
    for (const QByteArray &line : lines_) {
        const QByteArray name = sectionName(line);
        if (!name.isNull()) {
            // A header of another name ends the section; one of the same name later in the file
            // opens it again, and the first match wins.
            inSection = sameName(name, section);
            continue;
        }
        QByteArray k, v;
        if (inSection && keyValue(line, k, v) && sameName(k, key)) {
            v = v.trimmed();
            // One matching pair of quotes is taken off after the trim, so blanks inside quotes
            // survive. A lone quote or an unequal pair stays.
            if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
                v = v.mid(1, v.size() - 2);
            // A key with nothing after the = returns an empty value, not the fallback.
            return v;
        }
    }
    return fallback;
}

QString IniSnapshot::readString(const QString &section, const QString &key, const QString &fallback) const
{
    // Tells an absent key from an empty one; the leading zero byte sets the marker apart from a
    // value that reads missing.
    const QByteArray missing("\0missing", 8);
    const QByteArray raw = readRaw(section, key, missing);
    if (raw == missing)
        return fallback;
    return ansi::decode(raw);
}

namespace {

// Sets one key of one section in the lines (adding the section or the key as needed).
void setLine(QList<QByteArray> &lines, const QString &section, const QString &key, const QByteArray &value)
{
    const QByteArray newLine = ansi::encode(key) + '=' + value;

    qsizetype sectionStart = -1;  // index of the section header
    qsizetype sectionEnd = -1;    // index after the last non-blank line of the section
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray name = sectionName(lines[i]);
        if (!name.isNull()) {
            // Only the first section of this name is searched and changed; readRaw() meets it
            // first too.
            if (sectionStart >= 0)
                break;
            if (sameName(name, section)) {
                sectionStart = i;
                sectionEnd = i + 1;
            }
            continue;
        }
        if (sectionStart < 0)
            continue;
        QByteArray k, v;
        if (keyValue(lines[i], k, v) && sameName(k, key)) {
            lines[i] = newLine;
            // Neither -1 nor 0 and above, so both insertions below are passed over.
            sectionStart = -2;  // done
            break;
        }
        // Blank lines do not move the end, so a new key joins the others: with [A], x=1, a blank
        // line and [B] it is inserted at index 2, before the blank.
        if (!lines[i].trimmed().isEmpty())
            sectionEnd = i + 1;
    }
    if (sectionStart == -1) {
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            lines.append(QByteArray());
        lines.append('[' + ansi::encode(section) + ']');
        lines.append(newLine);
    } else if (sectionStart >= 0) {
        lines.insert(sectionEnd, newLine);
    }
}

}  // namespace

bool IniFile::writeRaw(const QString &section, const QString &key, const QByteArray &value)
{
    return writeValues(section, {{key, value}});
}

bool IniFile::writeValues(const QString &section, const QList<QPair<QString, QByteArray>> &values)
{
    if (section.isEmpty())
        return false;
    for (const auto &[key, value] : values) {
        // All pairs are checked before the file is touched, so a bad one leaves nothing half done.
        // A = in a key or a line break in a value would be read back as something else.
        if (key.isEmpty() || key.contains(QLatin1Char('=')) || value.contains('\n') || value.contains('\r'))
            return false;
    }
    QByteArray content;
    // A missing file starts empty; one that exists but cannot be read stops here, or the rewrite
    // would lose its content.
    if (QFileInfo::exists(path_) && !readFile(path_, content))
        return false;
    QList<QByteArray> lines = splitLines(content);
    for (const auto &[key, value] : values)
        setLine(lines, section, key, value);
    QByteArray out;
    for (const QByteArray &line : lines)
        out += line + "\r\n";
    // Whatever mode the old file had, the new one is readable and writable by its owner only.
    return ReplaceFileAtomically(path_, out, S_IRUSR | S_IWUSR);
}

bool IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    return writeRaw(section, key, ansi::encode(value));
}
