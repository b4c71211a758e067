#pragma once
// The owner's side of shared resources: the library rows marked "Shared" are what colleagues
// find ("SearchResCMD") and download ("DownLoadCMD"). A requested title is only ever matched
// against the library; the file served is the one the row names, and only when it exists and is
// a regular file of a size the format carries. A row whose file is missing is found all the
// same, with the size 0.

#include "client/exchange/PeerDispatch.h"

#include <QString>

#include <functional>
#include <optional>

namespace db {
class Connection;
}

// A decimal count as a peer sends it: ASCII digits only, at most 18 of them.
bool IsDecimalCount(const QString &text);
// The pacing of the exchanges: a sleep of `ms` (nothing for 0).
void PacingPause(int ms);

// The file of a library row: its folder and name joined by one "/" (rows hold their folder with
// or without a closing separator).
QString DocFilePath(const QString &path, const QString &fname);

// "RpSearchRes;Ret=1;" + title + ";" + size + ";" + kind + ";" + downcount.
QString SearchResultLine(const QString &title, qint64 size, const QString &kind, qint64 downcount);
inline const QString SearchAnswerEnd = QStringLiteral("RpSearchRes;Ret=0");
inline const QString DownloadRefused = QStringLiteral("RpDownLoad;Ret=0");
inline const QString DownloadAccepted = QStringLiteral("RpDownLoad;Ret=1;");

// "SearchResCMD;" + asker + ";" + kind + ";" + keyword (the keyword is the rest of the line).
struct SearchRequest {
    QString asker;
    QString kind;
    QString keyword;
};
SearchRequest ParseSearchRequest(const QString &line);
QString SearchRequestLine(const QString &asker, const QString &kind, const QString &keyword);

// "DownLoadCMD;" + asker + ";" + title + ";" + kind + ";" + start piece. Nothing when the start
// piece is not ASCII digits (a line without it starts at piece 0).
struct DownloadRequest {
    QString asker;
    QString title;
    QString kind;
    qint64 start = 0;
};
std::optional<DownloadRequest> ParseDownloadRequest(const QString &line);
QString DownloadRequestLine(const QString &asker, const QString &title, const QString &kind, qint64 start);

struct ResourceOwner {
    db::Connection *connection = nullptr;
    // Status-bar texts (called on the connection's thread).
    std::function<void(const QString &)> status;
    // The owner's pacing: after each hit line, and after the size reply and each whole piece.
    int hitPauseMs = 300;
    int piecePauseMs = 100;
};

// The dispatcher's handlers (dispatch orders 2 and 3), on the connection's thread.
void HandleSearchResCMD(PeerThread &AThread, const QString &Line, const ResourceOwner &owner);
void HandleDownLoadCMD(PeerThread &AThread, const QString &Line, const ResourceOwner &owner);
// Makes both live in the program's dispatch table, holding the owner's settings by value (a
// connection thread may outlive the window), and takes them out again.
void RegisterResourceCommands(const ResourceOwner &owner);
void UnregisterResourceCommands();
