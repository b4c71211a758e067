/*
 * Moves the staff directory between the database, the address-book file and the recipient array.
 * ReadStaff serves both the staff list alone and ReadAddressBook, and StaffRows turns the rows
 * into members. Decoding and reading fill the caller's object only once everything has succeeded,
 * so a failure leaves it as it was. Recipients and RecipientCount are process-wide and have no
 * lock, so their users must keep to one thread at a time.
 */
#include "client/core/StaffDirectory.h"

#include "platform/ansi/Ansi.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"

std::vector<TRecipient> Recipients;
int RecipientCount = 0;

namespace {

// The lines of a text as a Windows string list reads them: CR LF, LF or CR end a line, and a
// line end at the very end adds no empty line.
QStringList splitLines(const QString &text)
{
    // "A", CR LF, CR, "B" gives three lines: "A", an empty one and "B".
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        lines << text.mid(start, i - start);
        // Steps over the LF of a pair, which would otherwise count as a second line end and add an
        // empty line.
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines << text.mid(start);
    return lines;
}

bool isAsciiDigits(const QString &text, int maxDigits)
{
    // The length limit keeps the callers' toInt in range: nine digits make 999999999 at most,
    // which fits a 32-bit int.
    if (text.isEmpty() || text.size() > maxDigits)
        return false;
    // Compared with '0' and '9' directly because QChar::isDigit also accepts the digits of other
    // scripts.
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

}  // namespace

bool IsDottedIPv4(const QString &ip)
{
    const QStringList parts = ip.split(QLatin1Char('.'));
    // split keeps empty parts, so "1..2.3" has four parts and is refused by the digit check, while
    // "1.2.3" fails here.
    if (parts.size() != 4)
        return false;
    for (const QString &part : parts) {
        if (!isAsciiDigits(part, 3))
            return false;
        // A lone "0" is valid but "01" is not, so each address has a single spelling and can be
        // compared as text.
        if (part.size() > 1 && part.front() == QLatin1Char('0'))
            return false;
        if (part.toInt() > 255)
            return false;
    }
    return true;
}

bool IsDirectoryText(const QString &text)
{
    for (const QChar c : text) {
        if (c == QLatin1Char(';') || c == QLatin1Char('|') || c == QLatin1Char('\r') || c == QLatin1Char('\n')
            || c == QChar(0))
            return false;
    }
    return true;
}

QByteArray EncodeAddressBook(const AddressBook &book)
{
    QStringList lines;
    // The count has to come first: the decoder has no other way to tell where the departments end
    // and the colleagues begin.
    lines << QString::number(book.departments.size());
    lines << book.departments;
    for (const StaffMember &m : book.staff)
        lines << m.name << m.department << m.ip;
    QByteArray file;
    for (const QString &line : lines)
        file += ansi::encode(line) + QByteArrayLiteral("\r\n");
    return file;
}

bool DecodeAddressBook(const QByteArray &file, AddressBook *book)
{
    const QStringList lines = splitLines(ansi::decode(file));
    if (lines.isEmpty() || !isAsciiDigits(lines.front(), 9))
        return false;
    const qsizetype departments = lines.front().toInt();
    // Keeps lines[i] below in range: a count of 3 with only 2 lines after it is refused, while 3
    // with 3 lines is a directory without colleagues.
    if (departments > lines.size() - 1)
        return false;
    AddressBook read;
    for (qsizetype i = 1; i <= departments; ++i) {
        if (!IsDirectoryText(lines[i]))
            return false;
        read.departments << lines[i];
    }
    // With 2 departments the first colleague starts at index 3 and the next at 6. Only the last
    // group can be incomplete, hence the bounds tests on its second and third lines.
    for (qsizetype i = departments + 1; i < lines.size(); i += 3) {
        StaffMember m;
        m.name = lines[i];
        m.department = i + 1 < lines.size() ? lines[i + 1] : QString();
        m.ip = i + 2 < lines.size() ? lines[i + 2] : QString();
        if (!IsDirectoryText(m.name) || !IsDirectoryText(m.department) || !(m.ip.isEmpty() || IsDottedIPv4(m.ip)))
            return false;
        read.staff << m;
    }
    *book = std::move(read);
    return true;
}

QList<StaffMember> StaffRows(const db::Query &users)
{
    // Looked up by name because "select *" leaves the column order to the table.
    const int name = users.fieldIndex(QStringLiteral("NAME"));
    const int department = users.fieldIndex(QStringLiteral("DEPARTMENT"));
    const int ip = users.fieldIndex(QStringLiteral("IP"));
    const auto text = [&users](int row, int column) { return db::Query::displayText(users.valueAt(row, column)); };
    QList<StaffMember> staff;
    for (int row = 0; row < users.RecordCount(); ++row)
        staff << StaffMember{text(row, name), text(row, department), text(row, ip)};
    return staff;
}

bool ReadStaff(db::Connection &connection, QList<StaffMember> *staff, QString *error)
{
    db::Query users(connection, QStringLiteral("select * from t_user"));
    if (!users.Open()) {
        if (error)
            *error = users.lastError();
        return false;
    }
    *staff = StaffRows(users);
    return true;
}

bool ReadAddressBook(db::Connection &connection, AddressBook *book, QString *error)
{
    db::Query departments(connection, QStringLiteral("select * from t_department"));
    if (!departments.Open()) {
        if (error)
            *error = departments.lastError();
        return false;
    }
    // Collected aside, so departments already read do not reach the caller when the staff query
    // fails.
    AddressBook read;
    const int name = departments.fieldIndex(QStringLiteral("NAME"));
    for (int row = 0; row < departments.RecordCount(); ++row)
        read.departments << db::Query::displayText(departments.valueAt(row, name));
    if (!ReadStaff(connection, &read.staff, error))
        return false;
    *book = std::move(read);
    return true;
}

bool AppendAddressBook(db::Connection &connection, const AddressBook &book, QString *error)
{
    const auto failed = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    // Each failure below returns before commit, so rows inserted up to then are never committed.
    // The transaction must therefore outlive both loops.
    db::Transaction transaction(connection);
    if (!transaction.ok())
        return failed(transaction.error());
    db::Query department(connection, QStringLiteral("insert into t_department (NAME) values (:name)"));
    for (const QString &name : book.departments) {
        // One query serves all rows; each pass binds every parameter anew, so no value carries
        // over from the row before.
        department.bind(QStringLiteral("name"), name);
        if (!department.ExecSQL())
            return failed(department.lastError());
    }
    db::Query user(connection,
                   QStringLiteral("insert into t_user (NAME, DEPARTMENT, IP) values (:name, :department, :ip)"));
    for (const StaffMember &m : book.staff) {
        user.bind(QStringLiteral("name"), m.name);
        user.bind(QStringLiteral("department"), m.department);
        user.bind(QStringLiteral("ip"), m.ip);
        if (!user.ExecSQL())
            return failed(user.lastError());
    }
    if (!transaction.commit())
        return failed(transaction.error());
    return true;
}

QString CheckerEntry(const QString &department, const QString &name)
{
    return QLatin1Char('(') + department + QLatin1Char(')') + name + QLatin1Char(';');
}

int FillRecipients(const QList<StaffMember> &chosen, QString *checkerText)
{
    checkerText->clear();
    // Also shrinks an array that an earlier choice had lengthened. Choosing 250 colleagues grows
    // it to 200 at the 101st and to 300 at the 201st, and 250 is returned.
    Recipients.resize(RecipientsStep);
    int count = 0;
    for (const StaffMember &m : chosen) {
        if (count == int(Recipients.size()))
            Recipients.resize(Recipients.size() + RecipientsStep);
        // Taken after the resize, which may move the entries and leave an earlier reference
        // dangling.
        TRecipient &r = Recipients[std::size_t(count)];
        r.Name = ansi::cut(m.name, RecipientNameBytes);
        r.IP = ansi::cut(m.ip, RecipientIPBytes);
        r.Department = m.department;
        *checkerText += CheckerEntry(m.department, m.name);
        ++count;
    }
    // RecipientCount is not touched here; a caller that relies on it must set it from this result.
    return count;
}
