#include "client/desk/Playlist.h"

#include "platform/db/Query.h"

#include <algorithm>

QStringList AudioKinds(const QString &configured)
{
    return configured.split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

bool IsAudioFile(const QString &fileName, const QString &configured)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return false;
    return AudioKinds(configured).contains(fileName.mid(dot).toUpper());
}

PlayListQuery BuildPlayListQuery(const QString &configured)
{
    const QStringList kinds = AudioKinds(configured);
    PlayListQuery playList;
    if (kinds.isEmpty()) {
        playList.sql = QStringLiteral("select * from doc where 1=2");
        return playList;
    }
    QStringList conditions;
    for (qsizetype i = 0; i < kinds.size(); ++i) {
        const QString name = QStringLiteral("kind%1").arg(i);
        conditions << QStringLiteral("upper(fname) like :%1 escape '\\'").arg(name);
        QString literal = kinds.at(i);
        literal.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
            .replace(QLatin1Char('%'), QLatin1String("\\%"))
            .replace(QLatin1Char('_'), QLatin1String("\\_"));
        playList.parameters.append({name, QLatin1Char('%') + literal});
    }
    playList.sql = QStringLiteral("select * from doc where (") + conditions.join(QLatin1String(" or ")) +
                   QLatin1Char(')');
    return playList;
}

void SetPlayListStatement(db::Query &query, const PlayListQuery &playList, const QString &title)
{
    query.setSQL(title.isEmpty() ? playList.sql : playList.sql + QStringLiteral(" and upper(title) like :title"));
    if (!title.isEmpty())
        query.bind(QStringLiteral("title"), QLatin1Char('%') + title + QLatin1Char('%'));
    for (const auto &[name, pattern] : playList.parameters)
        query.bind(name, pattern);
}

namespace {

QString clockText(qint64 milliseconds)
{
    const qint64 seconds = std::max<qint64>(0, milliseconds) / 1000;
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace

QString PlayTimeText(qint64 positionMs, qint64 lengthMs)
{
    return clockText(positionMs) + QLatin1Char('/') + clockText(lengthMs);
}
