#pragma once
// The address book of the local user's outside contacts (table `linkman`), for the windows that
// offer them: the appointment page's "Object" and the mail windows' recipients.

#include <QList>
#include <QString>

namespace db {
class Connection;
}

struct Contact {
    QString name;     // NAME, "First Name"
    QString name2;    // NAME2, "Last Name"
    QString kind;     // KIND
    QString tel;      // TEL
    QString mobile;   // MOBILE
    QString qq;       // QQ, "MSN"
    QString email;    // EMAIL
    QString addr;     // ADDR
    QString company;  // COMPANY
};

// Every contact, in the table's own order; empty when the table cannot be read. Callable from
// any thread (each thread reads through its own handle of the connection).
QList<Contact> ReadAddressBook(db::Connection &connection);
