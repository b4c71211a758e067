#pragma once
// The company staff directory: departments (T_department) and colleagues (T_user), the rules a
// directory entry must keep, and the address-book file through which a directory is passed from
// one workstation to the others.
//
// Every peer exchange is addressed through the directory: a name or department holding ";" or
// "|" or a line break would split every peer line, record field and the "linkmans" block it goes
// into, and an IP address must be the dotted text that peers are compared with. So the directory
// refuses such entries, both when they are typed and when a file is imported.
//
// The address-book file is GBK text, one value per line, every line ended by CR LF:
//     N                       the number of departments
//     N department names      in table order
//     name, department, IP    three lines per colleague, in table order

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

namespace db {
class Connection;
class Query;
}  // namespace db

// One colleague as the directory holds it.
struct StaffMember {
    QString name;
    QString department;
    QString ip;

    bool operator==(const StaffMember &) const = default;
};

// A whole directory, each list in table order.
struct AddressBook {
    QStringList departments;
    QList<StaffMember> staff;

    bool operator==(const AddressBook &) const = default;
};

// The message of every file that cannot be imported.
inline const QString ImportFormatMessage = QStringLiteral("Import file format is not right!");

// Four decimal numbers 0..255 joined by ".", without blanks, signs or leading zeros (the form in
// which every peer's address is written and compared).
bool IsDottedIPv4(const QString &ip);

// A name or department may hold anything but ";", "|", CR, LF and NUL.
bool IsDirectoryText(const QString &text);

// The address-book file of a directory: GBK, CR LF after every line.
QByteArray EncodeAddressBook(const AddressBook &book);

// Reads an address-book file. The whole file is checked before anything is taken from it, so an
// import is all or nothing: false (the file's format is not right) when the first line is not a
// count of departments, when fewer department lines follow than it announces, or when any name
// or department breaks IsDirectoryText or any IP address given is not dotted IPv4. A last
// colleague cut short by the end of the file keeps an empty department and IP address.
bool DecodeAddressBook(const QByteArray &file, AddressBook *book);

// The colleagues of an open select over T_user ("select * from t_user"), in its row order.
QList<StaffMember> StaffRows(const db::Query &users);

// T_user in table order. False with the reason in `error` when it cannot be read.
bool ReadStaff(db::Connection &connection, QList<StaffMember> *staff, QString *error = nullptr);

// Both tables of the database, in table order ("select * from t_user" order). False with the
// reason in `error` when a table cannot be read.
bool ReadAddressBook(db::Connection &connection, AddressBook *book, QString *error = nullptr);

// Appends every department and then every colleague of `book`, in order, in one transaction:
// either all rows are added or none. Nothing is removed and nothing is looked for duplicates.
bool AppendAddressBook(db::Connection &connection, const AddressBook &book, QString *error = nullptr);

// --- The recipient chooser's result ------------------------------------------------------------
//
// TfrmFriend (forms/TfrmFriend.h) fills these on "OK"; callers read them on the GUI thread right
// after the chooser returned, before any send thread starts.

// One chosen colleague: the name cut to 10 GBK bytes and the IP address cut to 20, at whole
// characters, and the department. Each comes from the same directory row.
struct TRecipient {
    QString Name;
    QString IP;
    QString Department;
};

inline constexpr int RecipientNameBytes = 10;
inline constexpr int RecipientIPBytes = 20;
// Recipients grows in steps of this many entries.
inline constexpr int RecipientsStep = 100;

// The process-wide array the chooser fills. Only the first TfrmFriend::SelectedCount entries are
// valid after an "OK"; entries behind them are left from earlier use.
extern std::vector<TRecipient> Recipients;

// The number of valid Recipients entries for the short-message form, which sets it from the
// chooser's SelectedCount.
extern int RecipientCount;

// The approver-list entry of one colleague: "(" department ")" name ";".
QString CheckerEntry(const QString &department, const QString &name);

// Copies the chosen colleagues, in order, into the first entries of Recipients and returns how
// many: Recipients is first set to 100 entries and lengthened by 100 whenever it is full.
// `checkerText` receives the CheckerEntry of each, with the whole name.
int FillRecipients(const QList<StaffMember> &chosen, QString *checkerText);
