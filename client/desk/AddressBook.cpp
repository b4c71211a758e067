/*
 * Copies the rows of one query into a list of plain values, closing nothing itself.
 */
#include "client/desk/AddressBook.h"

#include "platform/db/Query.h"

QList<Contact> ReadAddressBook(db::Connection &connection)
{
    QList<Contact> contacts;
    db::Query q(connection, QStringLiteral("select * from linkman"));
    if (!q.Open())
        return contacts;
    for (q.First(); !q.Eof(); q.Next()) {
        // The initialisers are positional and must follow the field order of Contact; all are
        // text, so swapped ones would still compile.
        contacts.append(
            {q.asText(QStringLiteral("NAME")), q.asText(QStringLiteral("NAME2")), q.asText(QStringLiteral("KIND")),
             q.asText(QStringLiteral("TEL")), q.asText(QStringLiteral("MOBILE")), q.asText(QStringLiteral("QQ")),
             q.asText(QStringLiteral("EMAIL")), q.asText(QStringLiteral("ADDR")), q.asText(QStringLiteral("COMPANY"))});
    }
    return contacts;
}
