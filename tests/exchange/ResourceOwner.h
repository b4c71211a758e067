#pragma once
// A workstation that shares files: its library over a real database file, the files in a folder
// of its own, and a command server on loopback that answers searches and downloads from them.

#include "client/exchange/PeerServer.h"
#include "client/exchange/SharedResources.h"
#include "platform/db/Query.h"
#include "tests/db/TestDatabase.h"

#include <QFile>
#include <QTemporaryDir>

namespace resource_test {

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A file's bytes, or "<missing>".
inline QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

struct Owner {
    explicit Owner(int piecePauseMs = 0)
        : server(table, PeerCheck(std::make_shared<NoColleagues>()), PeerCommandServer::Options{0, {}})
    {
        context.connection = &db.connection;
        context.hitPauseMs = 0;
        context.piecePauseMs = piecePauseMs;
        table.add("SearchResCMD", [this](PeerThread &t, const QString &l) { HandleSearchResCMD(t, l, context); });
        table.add("DownLoadCMD", [this](PeerThread &t, const QString &l) { HandleDownLoadCMD(t, l, context); });
        server.activate();
    }
    ~Owner() { server.deactivate(); }

    // A library row; its file gets `bytes` unless they are null.
    void share(const QString &title, const QString &kind, const QString &fname, const QByteArray &bytes,
               const QString &share = QStringLiteral("Shared"))
    {
        if (!bytes.isNull())
            writeFile(files.filePath(fname), bytes);
        db::Query q(db.connection, QStringLiteral("insert into doc (fname, path, kind, title, share, downcount) "
                                                  "values (:f, :p, :k, :t, :s, 0)"));
        q.bind(QStringLiteral("f"), fname);
        q.bind(QStringLiteral("p"), files.path());
        q.bind(QStringLiteral("k"), kind);
        q.bind(QStringLiteral("t"), title);
        q.bind(QStringLiteral("s"), share);
        q.ExecSQL();
    }
    qint64 downcount(const QString &title)
    {
        const QStringList r = db.rows(QStringLiteral("select downcount from doc where title='%1'").arg(title));
        return r.isEmpty() ? -1 : r[0].toLongLong();
    }

    TestDatabase db;
    QTemporaryDir files;
    ResourceOwner context;
    PeerDispatchTable table;
    PeerCommandServer server;
};

}  // namespace resource_test
