// The command server's side of one connection from a peer: the early check of the line as its
// bytes arrive, the dispatch by command word, and each record command's real receiver over a
// database file: the line's fields, the announced lengths, the body and the attachment trailer.
// The input is everything the peer sends, then it closes.

#include "support/Support.h"

#include "client/exchange/PeerDispatch.h"
#include "client/records/RecordEngine.h"
#include "client/records/RecordTypes.h"
#include "platform/db/Connection.h"
#include "platform/db/Schema.h"
#include "platform/net/TcpConnection.h"

#include <unistd.h>

#include <memory>

namespace {

struct Receiver {
    db::Connection connection;
    PeerDispatchTable table;
    std::unique_ptr<PeerCheck> check;
    records::RecordContext context;

    Receiver()
    {
        const QString path = ScratchFolder() + QStringLiteral("/tavdb.db");
        QString error;
        if (!db::applySchema(path, QStringLiteral(TAV_SCHEMA_FILE), &error) || !connection.open(path, &error))
            qFatal("the database cannot be made: %s", qPrintable(error));
        // Every address is this machine's and every sender the local user: nothing is refused
        // before the receivers read the line.
        check = std::make_unique<PeerCheck>(
            nullptr, [](const QString &) { return true; }, [](const QString &) { return true; });
        context.connection = &connection;
        context.identity = QStringLiteral("(Office)Wang");
        context.department = QStringLiteral("Office");
        context.userName = QStringLiteral("Wang");
        context.localIP = QStringLiteral("192.168.0.9");
        context.savePath = ScratchFolder() + QStringLiteral("/received");
        context.runHooksOnGuiThread = false;
        context.status = [](const QString &) {};
        context.notify = [](NotificationKind, const QString &) {};
        for (records::RecordType *type : records::RecordTypes()) {
            const records::RecordType &t = *type;
            table.add(t.command.toLatin1(), [this, &t](PeerThread &thread, const QString &line) {
                records::Receive(t, thread, line, context);
            });
        }
        // The commands that are not records: the line is taken and the connection ends.
        for (const PeerCommandEntry &entry : PeerCommandTable) {
            if (!entry.recordCommand)
                table.add(entry.word, [](PeerThread &thread, const QString &) { thread.connection().close(); });
        }
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Made once and never destroyed: the database connection must not outlive the thread-local
    // handles of the thread that closes it, which go first at exit.
    static Receiver &receiver = *new Receiver;
    int far = -1;
    const int near = PeerSends(data, size, &far);
    if (near < 0)
        return 0;
    {
        // Short limits: the input has arrived whole before the first read.
        net::TcpConnection connection(near, 2000);
        PeerTimeLimits limits;
        limits.lineMs = 2000;
        limits.bodyGraceMs = 2000;
        ServePeerConnection(connection, receiver.table, *receiver.check, limits);
    }
    ::close(far);
    return 0;
}
