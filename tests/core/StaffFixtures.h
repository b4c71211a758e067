#pragma once
// Shared by the staff directory's tests: a directory and its address-book file written out by
// hand in GBK, colleagues put straight into T_user, and the chooser's result as text.

#include "client/core/StaffDirectory.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

inline AddressBook twoDepartments()
{
    return {{QStringLiteral("销售部"), QStringLiteral("技术部")},
            {{QStringLiteral("王小明"), QStringLiteral("销售部"), QStringLiteral("192.168.0.5")},
             {QStringLiteral("李四"), QStringLiteral("技术部"), QStringLiteral("192.168.0.6")}}};
}

inline const QByteArray TwoDepartmentsFile = QByteArrayLiteral("2\r\n"
                                                               "\xCF\xFA\xCA\xDB\xB2\xBF\r\n"  // 销售部
                                                               "\xBC\xBC\xCA\xF5\xB2\xBF\r\n"  // 技术部
                                                               "\xCD\xF5\xD0\xA1\xC3\xF7\r\n"  // 王小明
                                                               "\xCF\xFA\xCA\xDB\xB2\xBF\r\n"
                                                               "192.168.0.5\r\n"
                                                               "\xC0\xEE\xCB\xC4\r\n"  // 李四
                                                               "\xBC\xBC\xCA\xF5\xB2\xBF\r\n"
                                                               "192.168.0.6\r\n");

// Appends one colleague to T_user; the reason in `error` when it fails.
inline bool insertColleague(db::Connection &connection, const QString &name, const QString &department,
                            const QString &ip, QString *error = nullptr)
{
    db::Query q(connection, QStringLiteral("insert into t_user (NAME, DEPARTMENT, IP) values (:n, :d, :i)"));
    q.bind(QStringLiteral("n"), name);
    q.bind(QStringLiteral("d"), department);
    q.bind(QStringLiteral("i"), ip);
    if (q.ExecSQL())
        return true;
    if (error)
        *error = q.lastError();
    return false;
}

// The first `count` entries of Recipients as "name|IP|department".
inline QStringList recipientTexts(int count)
{
    QStringList out;
    for (int i = 0; i < count && i < int(Recipients.size()); ++i)
        out << Recipients[std::size_t(i)].Name + QLatin1Char('|') + Recipients[std::size_t(i)].IP + QLatin1Char('|')
                   + Recipients[std::size_t(i)].Department;
    return out;
}
