/*
 * Selects the music rows of `doc` by file extension and prepares what is needed to play or explain
 * one of them. The configured extension string feeds both the test of a single name and the SQL,
 * where BuildPlayListQuery makes the text and its parameters and SetPlayListStatement puts them on
 * a query. TrackKindOf tells lists and CD stubs from sound, and M3uTracks expands a list into
 * paths. The remaining functions format messages and times.
 */
#include "client/desk/Playlist.h"

#include "platform/ansi/Ansi.h"
#include "platform/db/Query.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QUrl>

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
        // A condition that is never true keeps the statement valid, and the title condition can
        // still be appended to it.
        playList.sql = QStringLiteral("select * from doc where 1=2");
        return playList;
    }
    QStringList conditions;
    for (qsizetype i = 0; i < kinds.size(); ++i) {
        const QString name = QStringLiteral("kind%1").arg(i);
        conditions << QStringLiteral("upper(fname) like :%1 escape '\\'").arg(name);
        QString literal = kinds.at(i);
        // Backslashes are doubled first; done later, this would also double the ones added before
        // "%" and "_". ".A_B" ends up as the pattern "%.A\_B", in which the underscore matches
        // just itself.
        literal.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
            .replace(QLatin1Char('%'), QLatin1String("\\%"))
            .replace(QLatin1Char('_'), QLatin1String("\\_"));
        playList.parameters.append({name, QLatin1Char('%') + literal});
    }
    // The parentheses matter once a title condition follows: "and" binds tighter than "or", so
    // without them the title would narrow the last extension alone.
    playList.sql = QStringLiteral("select * from doc where (") + conditions.join(QLatin1String(" or "))
                   + QLatin1Char(')');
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

TrackKind TrackKindOf(const QString &fileName)
{
    // The case of the name does not matter here, and any other suffix, or none, counts as sound.
    const QString suffix = QFileInfo(fileName).suffix().toUpper();
    if (suffix == QLatin1String("CDA"))
        return TrackKind::CdStub;
    if (suffix == QLatin1String("M3U") || suffix == QLatin1String("M3U8"))
        return TrackKind::List;
    return TrackKind::Sound;
}

QStringList M3uTracks(const QString &listFile)
{
    QFile file(listFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = ansi::decode(bytes);
    // A leading byte order mark would hide the "#" of a first line such as "#EXTM3U", which would
    // then be taken for a track.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    const QDir folder = QFileInfo(listFile).absoluteDir();
    QStringList tracks;
    for (QString line : text.split(QLatin1Char('\n'))) {
        // Trimming also removes the "\r" that splitting at "\n" leaves on Windows line ends.
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
            tracks << QUrl(line).toLocalFile();
            continue;
        }
        if (line.contains(QLatin1String("://")))
            continue;
        line.replace(QLatin1Char('\\'), QLatin1Char('/'));
        // An absolute entry ignores the folder. For a list in /music/lists, "../a.mp3" becomes
        // /music/a.mp3.
        tracks << QDir::cleanPath(folder.absoluteFilePath(line));
    }
    return tracks;
}

QString CdStubText(const QString &fileName)
{
    return QFileInfo(fileName).fileName() + QStringLiteral(" is only the stub of a CD track and holds no sound");
}

QString EmptyListText(const QString &fileName)
{
    return QFileInfo(fileName).fileName() + QStringLiteral(" lists no track to play");
}

QString UnplayableText(const QString &fileName, const QString &reason)
{
    return QFileInfo(fileName).fileName() + QStringLiteral(" can not be played: ") + reason;
}

namespace {

QString clockText(qint64 milliseconds)
{
    // A negative position or length shows as zero. 3725000 ms is 3725 s: 1 hour, 62 % 60 = 2
    // minutes, 5 seconds, so "01:02:05".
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
