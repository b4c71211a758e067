#pragma once
// The music player's playlist over the library's table `doc`: the rows whose upper-cased file name
// ends with one of the configured audio extensions, of any category, and the player's time text.
// No widgets.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace db {
class Query;
}

// The audio extensions of a setting like ".MP3;.WMA" (empty items left out).
QStringList AudioKinds(const QString &configured);

// Whether a file name's upper-cased extension with its dot equals one of the extensions exactly
// (so an extension configured in lower case never matches).
bool IsAudioFile(const QString &fileName, const QString &configured);

// The playlist statement with its parameters: one "upper(fname) like" pattern per extension, the
// extension bound, never part of the text; no extension gives no rows.
struct PlayListQuery {
    QString sql;
    QList<QPair<QString, QString>> parameters;
};
PlayListQuery BuildPlayListQuery(const QString &configured);

// Sets the query's statement and parameters; with `title` not empty, narrowed to the rows whose
// title contains it.
void SetPlayListStatement(db::Query &query, const PlayListQuery &playList, const QString &title = {});

// What a playlist file holds for the player: sound to decode, the list of an .m3u file, or the
// stub of an audio CD's track (.CDA), which holds no sound.
enum class TrackKind { Sound, List, CdStub };
TrackKind TrackKindOf(const QString &fileName);

// The tracks an .m3u file lists, in its order, as full paths: comment and empty lines left out,
// "\" read as "/", a relative entry taken from the list's own folder, a file:// address as its
// file; entries on the network are left out. UTF-8, else GBK. Empty when the file cannot be read.
QStringList M3uTracks(const QString &listFile);

// The reasons the status line gives for a track that does not play.
QString CdStubText(const QString &fileName);
QString EmptyListText(const QString &fileName);
QString UnplayableText(const QString &fileName, const QString &reason);

// The time text: position "/" length, each as hh:mm:ss of whole seconds (00:03:07/01:02:05).
QString PlayTimeText(qint64 positionMs, qint64 lengthMs);
