#pragma once
// The folders of the rows of table `mail`, in the order they were added.

#include "client/core/TDataM.h"
#include "platform/db/Query.h"

#include <QStringList>

inline QStringList MailKinds()
{
    db::Query rows(DataM->ADOConnection1, QStringLiteral("select kind from mail order by rowid"));
    rows.Open();
    QStringList out;
    for (rows.First(); !rows.Eof(); rows.Next())
        out << rows.asText(QStringLiteral("kind"));
    return out;
}
