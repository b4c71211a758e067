// Test helper: one workstation's record exchange without its windows, the engine and receivers
// velbo runs, over an installation's database, for the end-to-end tests that kill a workstation
// at random moments many times over (a program with windows starts too slowly for that).
//
//   tav_peer serve DB IDENTITY IP
//       the command server on port 9235 with every record type's receiver; prints "listening"
//       once it takes connections, then serves until it is ended.
//   tav_peer stream DB IDENTITY IP TO COUNT
//       leave applications of IDENTITY for TO, "S1" to "S<COUNT>" by MsgID: each one not in the
//       table yet is queued and the send runs go over the queue after each; then the runs go on
//       until nothing is pending, and it prints "done". Started again, it goes on where it was.
//       Prints "run" before every run.
//   tav_peer office DB IDENTITY IP
//       a workstation of a company: the command server as in `serve`, but admitting only the
//       colleagues of the staff directory in DB, as velbo does; for every line "send" on its
//       standard input a send run of every record type in the send pump's order, over whatever
//       is queued in DB, then "sent". Ends at the end of its input.
//
// IDENTITY is "(department)name" in UTF-8.

#include "client/core/Globals.h"
#include "client/core/StaffDirectory.h"
#include "client/exchange/PeerDispatch.h"
#include "client/exchange/PeerServer.h"
#include "client/records/Duty.h"
#include "client/records/Leave.h"
#include "client/records/RecordEngine.h"
#include "client/records/RecordTypes.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "tests/support/OpenPeerCheck.h"

#include <QString>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unistd.h>

namespace {

db::Connection database;

records::RecordContext contextOf(const QString &identity, const QString &ip, const QString &folder)
{
    records::RecordContext c;
    c.connection = &database;
    c.identity = identity;
    c.department = identity.mid(1, identity.indexOf(QLatin1Char(')')) - 1);
    c.userName = identity.mid(identity.indexOf(QLatin1Char(')')) + 1);
    c.localIP = ip;
    c.savePath = folder;
    c.runHooksOnGuiThread = false;
    c.status = [](const QString &text) { std::fprintf(stderr, "status: %s\n", text.toUtf8().constData()); };
    return c;
}

void addReceivers(PeerDispatchTable &table, const records::RecordContext &context)
{
    for (records::RecordType *type : records::RecordTypes()) {
        if (type == &records::DutyType()) {
            table.add(type->command.toLatin1(), [context](PeerThread &thread, const QString &line) {
                records::ReceiveDuty(thread, line, context, records::DutySettings{});
            });
        } else {
            table.add(type->command.toLatin1(), [type, context](PeerThread &thread, const QString &line) {
                records::Receive(*type, thread, line, context);
            });
        }
    }
}

bool listen(PeerCommandServer &server)
{
    QString error;
    if (!server.activate(&error)) {
        std::fprintf(stderr, "tav_peer: %s\n", error.toUtf8().constData());
        return false;
    }
    std::printf("listening\n");
    std::fflush(stdout);
    return true;
}

int serve(const records::RecordContext &context)
{
    PeerDispatchTable table;
    addReceivers(table, context);
    PeerCommandServer server(table, OpenPeerCheck(), PeerCommandServer::Options{});
    if (!listen(server))
        return 1;
    for (;;)
        ::pause();
}

int office(const records::RecordContext &context)
{
    PeerDispatchTable table;
    addReceivers(table, context);
    // The directory is read afresh for every connection, as velbo's is.
    auto directory = std::make_shared<StaffPeerDirectory>([] {
        QList<StaffEntry> entries;
        ReadStaff(database, &entries);
        return entries;
    });
    PeerCommandServer server(table, std::move(directory), PeerCommandServer::Options{});
    if (!listen(server))
        return 1;
    char line[64];
    while (std::fgets(line, sizeof line, stdin)) {
        if (std::strcmp(line, "send\n") != 0) {
            std::fprintf(stderr, "tav_peer: unknown order %s", line);
            return 2;
        }
        for (records::RecordType *type : records::RecordTypes())
            records::RunSend(*type, context);
        std::printf("sent\n");
        std::fflush(stdout);
    }
    server.deactivate();
    return 0;
}

bool queued(const QString &msgid)
{
    db::Query q(database, QStringLiteral("select id from T_leave where MsgID=:m"));
    q.bind(QStringLiteral("m"), msgid);
    return q.Open() && !q.IsEmpty();
}

bool queue(const records::RecordContext &context, const QString &to, const QString &msgid)
{
    db::Query q(database, QStringLiteral("select * from T_leave where 1=2"));
    if (!q.Open())
        return false;
    q.Append();
    q.setValue(QStringLiteral("kind"), QStringLiteral("Leave"));
    q.setValue(QStringLiteral("department"), context.department);
    q.setValue(QStringLiteral("name"), context.userName);
    q.setValue(QStringLiteral("date"), QStringLiteral("2026-12-16"));
    q.setValue(QStringLiteral("days"), 1);
    q.setValue(QStringLiteral("state"), QStringLiteral("Request approval"));
    q.setValue(QStringLiteral("description"), QStringLiteral("申请 ") + msgid + QLatin1Char(' ') + QString(2000, u'假'));
    q.setValue(QStringLiteral("MsgID"), msgid);
    q.setValue(QStringLiteral("sendto"), to);
    q.setValue(QStringLiteral("sendstate"), records::StatePendingSend);
    return q.Post();
}

bool pending()
{
    db::Query q(database, QStringLiteral("select id from T_leave where ") + records::LeaveType().pendingCondition);
    return !q.Open() || !q.IsEmpty();
}

void run(const records::RecordContext &context)
{
    std::printf("run\n");
    std::fflush(stdout);
    records::RunSend(records::LeaveType(), context);
}

int stream(const records::RecordContext &context, const QString &to, int count)
{
    for (int i = 1; i <= count; ++i) {
        const QString msgid = QStringLiteral("S") + QString::number(i);
        if (queued(msgid))
            continue;
        if (!queue(context, to, msgid)) {
            std::fprintf(stderr, "tav_peer: %s could not be queued\n", msgid.toUtf8().constData());
            return 1;
        }
        run(context);
    }
    while (pending())
        run(context);
    std::printf("done\n");
    std::fflush(stdout);
    return 0;
}

}  // namespace

int main(int argc, char **argv)
{
    const bool serving = argc == 5 && std::strcmp(argv[1], "serve") == 0;
    const bool streaming = argc == 7 && std::strcmp(argv[1], "stream") == 0;
    const bool working = argc == 5 && std::strcmp(argv[1], "office") == 0;
    if (!serving && !streaming && !working) {
        std::fputs("usage: tav_peer serve DB IDENTITY IP | stream DB IDENTITY IP TO COUNT | office DB IDENTITY IP\n",
                   stderr);
        return 2;
    }
    const QString path = QString::fromUtf8(argv[2]);
    QString error;
    if (!database.open(path, &error)) {
        std::fprintf(stderr, "tav_peer: %s\n", error.toUtf8().constData());
        return 1;
    }
    LoggedIn = true;
    const QString folder = path.left(path.lastIndexOf(QLatin1Char('/'))) + QStringLiteral("/received");
    const records::RecordContext context = contextOf(QString::fromUtf8(argv[3]), QString::fromUtf8(argv[4]), folder);
    if (serving)
        return serve(context);
    if (working)
        return office(context);
    return stream(context, QString::fromUtf8(argv[5]), std::atoi(argv[6]));
}
