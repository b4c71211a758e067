/*
 * Turns text with ";" between its fields into contact records and display lines. ParseLinkmans
 * takes the fields off the front with NextField, which shortens the text as it goes, and packs
 * each triple with ContactRecord::make. The records keep GBK bytes, which are decoded when a text
 * is asked for.
 */
#include "conference/contacts/Contacts.h"

#include "platform/ansi/Ansi.h"

#include <cstring>

namespace {

template <std::size_t N>
void fill(char (&field)[N], const QByteArray &value)
{
    // Clears the whole array, so the bytes after a short value are zero as well.
    std::memset(field, 0, N);
    // Cut at a whole character, so that the zero always fits.
    const QByteArray cut = ansi::leftBytes(value, int(N) - 1);
    std::memcpy(field, cut.constData(), std::size_t(cut.size()));
}

template <std::size_t N>
QString text(const char (&field)[N])
{
    // strnlen stops at the field's width, so even a field without a zero is not read past its end.
    return ansi::decode(QByteArray(field, int(strnlen(field, N))));
}

}  // namespace

ContactRecord ContactRecord::make(const QByteArray &department, const QByteArray &name, const QByteArray &ip)
{
    ContactRecord r;
    fill(r.department, department);
    fill(r.name, name);
    fill(r.ip, ip);
    return r;
}

QString ContactRecord::departmentText() const
{
    return text(department);
}

QString ContactRecord::nameText() const
{
    return text(name);
}

QString ContactRecord::ipText() const
{
    return text(ip);
}

QByteArray NextField(QByteArray &text)
{
    // A plain byte search is enough in GBK: the second byte of a character is at least 0x40, above
    // ";" (0x3B).
    const qsizetype at = text.indexOf(';');
    // "Sales;Li" gives at = 5, returns "Sales" and leaves "Li". ";Li" gives at = 0 and is returned
    // whole, as is text with no ";" (at = -1).
    if (at <= 0) {
        QByteArray all = text;
        text.clear();
        return all;
    }
    QByteArray field = text.left(at);
    text.remove(0, at + 1);
    return field;
}

LinkmansContent ParseLinkmans(const char *view, std::size_t size)
{
    LinkmansContent out;
    if (!view)
        return out;
    QByteArray text(view, int(strnlen(view, size)));
    out.localDisplayName = ansi::decode(NextField(text));
    while (!text.isEmpty()) {
        const QByteArray department = NextField(text);
        if (department.isEmpty())
            break;
        const QByteArray name = NextField(text);
        if (name.isEmpty())
            break;
        const QByteArray ip = NextField(text);
        if (ip.isEmpty())
            break;
        out.contacts.push_back(ContactRecord::make(department, name, ip));
        // Built from the full fields, whereas the record may hold cut ones.
        out.entries << QLatin1Char('(') + ansi::decode(department) + QLatin1Char(')') + ansi::decode(name);
    }
    return out;
}
