/*
 * Answers colleagues' search and download requests from the library table `doc`, and holds the
 * line formats that both sides use. A request line is parsed into a struct, matched against rows
 * marked "Shared", and answered on the same connection: hit lines and an end line for a search, a
 * size reply followed by the file's pieces for a download. The handlers are reached through the
 * dispatch table once RegisterResourceCommands has run. Pauses between lines and pieces keep one
 * exchange from running at full speed.
 */
#include "client/exchange/SharedResources.h"

#include "client/core/Globals.h"
#include "client/core/Helpers.h"
#include "client/exchange/PeerWire.h"
#include "platform/db/Query.h"
#include "platform/locale/Locale.h"

#include <QFile>
#include <QFileInfo>
#include <QTime>

#include <chrono>
#include <limits>
#include <thread>

namespace {

// A value that can travel as one field of a line.
bool fieldSafe(const QString &text)
{
    // A ";" in a title would shift the fields after it when the asker cuts the line, and a line
    // break would end the line early.
    return !text.contains(QLatin1Char(';')) && !text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n'));
}

// The size of a file that may be served: a regular file below 2 GiB; -1 otherwise.
qint64 servableSize(const QString &path)
{
    const QFileInfo info(path);
    // The largest size let through is 2147483647 bytes, so the casts to qint32 in
    // HandleDownLoadCMD lose nothing.
    if (!info.isFile() || info.size() > std::numeric_limits<qint32>::max())
        return -1;
    return info.size();
}

QString now()
{
    return locale_fmt::TimeToStr(QTime::currentTime());
}

}  // namespace

bool IsDecimalCount(const QString &text)
{
    // Eighteen digits give at most 999999999999999999, which fits a qint64, so toLongLong cannot
    // overflow after this test; some numbers of 19 digits would not fit.
    if (text.isEmpty() || text.size() > 18)
        return false;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

void PacingPause(int ms)
{
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

QString DocFilePath(const QString &path, const QString &fname)
{
    // Drops one closing separator of either kind before adding "/": "C:\Docs\" and "a.txt" give
    // "C:\Docs/a.txt".
    if (path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\')))
        return path.left(path.size() - 1) + QLatin1Char('/') + fname;
    return path + QLatin1Char('/') + fname;
}

QString SearchResultLine(const QString &title, qint64 size, const QString &kind, qint64 downcount)
{
    return QStringLiteral("RpSearchRes;Ret=1;") + title + QLatin1Char(';') + QString::number(size) + QLatin1Char(';')
           + kind + QLatin1Char(';') + QString::number(downcount);
}

SearchRequest ParseSearchRequest(const QString &line)
{
    QString rest = line;
    CutField(rest);
    SearchRequest r;
    r.asker = CutField(rest);
    r.kind = CutField(rest);
    // Taken uncut, so a keyword may hold ";": "SearchResCMD;Ann;Book;a;b" gives the keyword "a;b".
    r.keyword = rest;
    return r;
}

QString SearchRequestLine(const QString &asker, const QString &kind, const QString &keyword)
{
    return PeerCommandLine::join({QStringLiteral("SearchResCMD"), asker, kind, keyword});
}

std::optional<DownloadRequest> ParseDownloadRequest(const QString &line)
{
    QString rest = line;
    CutField(rest);
    DownloadRequest r;
    r.asker = CutField(rest);
    r.title = CutField(rest);
    r.kind = CutField(rest);
    // A missing start piece leaves the default 0, while "12x" or "-1" makes the whole request
    // invalid, since the sign is not a digit either.
    if (rest.isEmpty())
        return r;
    if (!IsDecimalCount(rest))
        return std::nullopt;
    r.start = rest.toLongLong();
    return r;
}

QString DownloadRequestLine(const QString &asker, const QString &title, const QString &kind, qint64 start)
{
    return PeerCommandLine::join({QStringLiteral("DownLoadCMD"), asker, title, kind, QString::number(start)});
}

void HandleSearchResCMD(PeerThread &AThread, const QString &Line, const ResourceOwner &owner)
{
    const SearchRequest request = ParseSearchRequest(Line);
    if (owner.status)
        owner.status(now() + QStringLiteral("  ") + request.asker
                     + QStringLiteral(" in search of your shared resources!"));
    db::Query q(*owner.connection);
    QString sql = QStringLiteral("select title, fname, path, kind, downcount from doc where share='Shared'");
    // An empty kind or "All" adds no condition. The placeholders are bound further down only if
    // their condition was added, so keep the two places in step.
    if (!request.kind.isEmpty() && request.kind != QLatin1String("All"))
        sql += QStringLiteral(" and kind like :kind");
    if (!request.keyword.isEmpty())
        sql += QStringLiteral(" and title like :keyword");
    q.setSQL(sql + QStringLiteral(" order by rowid"));
    if (sql.contains(QLatin1String(":kind")))
        q.bind(QStringLiteral("kind"), QLatin1Char('%') + request.kind + QLatin1Char('%'));
    if (sql.contains(QLatin1String(":keyword")))
        q.bind(QStringLiteral("keyword"), QLatin1Char('%') + request.keyword + QLatin1Char('%'));
    // If the query fails, the asker gets just the end line, the same answer as for no match.
    if (q.Open()) {
        for (q.First(); !q.Eof() && !AppClosing; q.Next()) {
            const QString title = q.asText(QStringLiteral("title"));
            const QString kind = q.asText(QStringLiteral("kind"));
            const QString path = DocFilePath(q.asText(QStringLiteral("path")), q.asText(QStringLiteral("fname")));
            // A row whose file is missing is still found, with the size 0 (its download is then
            // refused). A row that names something other than a servable file, or whose title or
            // kind cannot travel as a field, could never be downloaded: it is not offered.
            const qint64 size = QFileInfo::exists(path) ? servableSize(path) : 0;
            if (size < 0 || !fieldSafe(title) || !fieldSafe(kind))
                continue;
            // A failed write means the connection is of no more use, so the end line is not tried
            // either.
            if (!AThread.writeLine(SearchResultLine(title, size, kind, q.asInt(QStringLiteral("downcount")))))
                return;
            PacingPause(owner.hitPauseMs);
        }
    }
    AThread.writeLine(SearchAnswerEnd);
}

void HandleDownLoadCMD(PeerThread &AThread, const QString &Line, const ResourceOwner &owner)
{
    const auto request = ParseDownloadRequest(Line);
    if (!request) {
        AThread.writeLine(DownloadRefused);
        return;
    }
    db::Query q(*owner.connection, QStringLiteral("select rowid as rid, fname, path from doc where share='Shared' "
                                                  "and title=:title and kind=:kind order by rowid"));
    q.bind(QStringLiteral("title"), request->title);
    q.bind(QStringLiteral("kind"), request->kind);
    // When several shared rows have the same title and kind, the one with the lowest rowid is
    // served.
    if (!q.Open() || q.IsEmpty()) {
        AThread.writeLine(DownloadRefused);
        return;
    }
    const QString path = DocFilePath(q.asText(QStringLiteral("path")), q.asText(QStringLiteral("fname")));
    // Every request counts, also one for a file that turns out to be missing; one statement, so
    // that concurrent downloads lose no count.
    db::Query count(*owner.connection,
                    QStringLiteral("update doc set downcount = coalesce(downcount, 0) + 1 where rowid=:rid"));
    count.bind(QStringLiteral("rid"), q.asInt(QStringLiteral("rid")));
    count.ExecSQL();

    const qint64 size = servableSize(path);
    // Catches a missing file as well, since isFile() is false for it; the download has been
    // counted by then.
    if (size < 0) {
        AThread.writeLine(DownloadRefused);
        return;
    }
    if (owner.status)
        owner.status(now() + QStringLiteral("  ") + request->asker
                     + QStringLiteral(" in the download to your shared resources: ") + path);
    QFile file(path);
    // A start equal to the piece count passes, so an asker who already holds every piece is
    // accepted; only a larger start is refused. This must be settled before the size reply,
    // because raw pieces follow that line and a refusal could no longer be sent.
    if (!file.open(QIODevice::ReadOnly) || FileChunkStream::pieceCount(qint32(size)) < request->start) {
        AThread.writeLine(DownloadRefused);
        return;
    }
    const qint64 total = FileChunkStream::pieceCount(qint32(size));
    if (!AThread.writeLine(DownloadAccepted + QString::number(size)))
        return;
    PacingPause(owner.piecePauseMs);
    // Returning false from the callback stops the sending when the program closes. No pause
    // follows once `piece` reaches `total`, as nothing is left to hold back.
    FileChunkStream::send(AThread.connection(), file, qint32(size), request->start, [&](qint64 piece, qint64) {
        if (AppClosing)
            return false;
        if (piece < total)
            PacingPause(owner.piecePauseMs);
        return true;
    });
}

void RegisterResourceCommands(const ResourceOwner &owner)
{
    // The copied settings hold the database connection as a plain pointer, so the connection
    // itself must outlive the handlers that use it.
    PeerCommands().add("SearchResCMD",
                       [owner](PeerThread &AThread, const QString &Line) { HandleSearchResCMD(AThread, Line, owner); });
    PeerCommands().add("DownLoadCMD",
                       [owner](PeerThread &AThread, const QString &Line) { HandleDownLoadCMD(AThread, Line, owner); });
}

void UnregisterResourceCommands()
{
    PeerCommands().remove("SearchResCMD");
    PeerCommands().remove("DownLoadCMD");
}
