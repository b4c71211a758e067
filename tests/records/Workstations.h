#pragma once
// Workstations for engine tests: each has its own database file and command server on loopback,
// and the engine sends between them over real sockets.

#include "../db/TestDatabase.h"

#include "client/core/Globals.h"
#include "client/exchange/PeerDispatch.h"
#include "client/exchange/PeerServer.h"
#include "client/records/Asset.h"
#include "client/records/Diary.h"
#include "client/records/Doc.h"
#include "client/records/Employee.h"
#include "client/records/Examine.h"
#include "client/records/Finance.h"
#include "client/records/Leave.h"
#include "client/records/Pay.h"
#include "client/records/Plan.h"
#include "client/records/Things.h"
#include "client/records/Appoint.h"
#include "client/records/RecordEngine.h"
#include "platform/net/TcpServer.h"
#include "tests/support/OpenPeerCheck.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <mutex>

namespace records_test {

using namespace records;

// One workstation: database, dispatch table, command server, and the context its engine runs in.
struct Workstation {
    Workstation(const QString &identity, const QString &ip) : identity(identity), ip(ip)
    {
        // "(" department ")" name
        department = identity.mid(1, identity.indexOf(QLatin1Char(')')) - 1);
        userName = identity.mid(identity.indexOf(QLatin1Char(')')) + 1);
        for (RecordType *type :
             {&LeaveType(), &PlanType(), &DiaryType(), &DocType(), &AssetType(), &ThingsType(), &UseThingsType(),
              &AppointType(), &EmployeeType(), &ExamineType(), &FinanceType(), &PayType()}) {
            table.add(type->command.toLatin1(), [this, type](PeerThread &thread, const QString &line) {
                Receive(*type, thread, line, context());
            });
        }
        server = std::make_unique<PeerCommandServer>(table, OpenPeerCheck(), PeerCommandServer::Options{0, {}});
    }
    // The server goes first: its threads write into the logs below and use the database.
    ~Workstation() { server.reset(); }
    Workstation(const Workstation &) = delete;
    Workstation &operator=(const Workstation &) = delete;
    bool start() { return database.ok() && server->activate(); }

    RecordContext context()
    {
        RecordContext c;
        c.connection = &database.connection;
        c.identity = identity;
        c.department = department;
        c.userName = userName;
        c.localIP = ip;
        c.savePath = database.folder();
        c.runHooksOnGuiThread = false;
        c.status = [this](const QString &text) {
            std::lock_guard lock(mutex);
            statusLog << text;
        };
        c.notify = [this](NotificationKind kind, const QString &who) {
            std::lock_guard lock(mutex);
            noticeLog << QString::number(int(kind)) + QLatin1Char(':') + who;
        };
        c.peerPort = [this](const QString &to) { return ports.count(to) ? ports.at(to) : quint16(1); };
        return c;
    }

    QString field(const QString &column, const QString &where = QStringLiteral("1=1"),
                  const QString &tableName = QStringLiteral("T_leave"))
    {
        db::Query q(database.connection,
                    QStringLiteral("select * from ") + tableName + QStringLiteral(" where ") + where);
        return q.Open() && !q.IsEmpty() ? q.asText(column) : QStringLiteral("<none>");
    }
    // What the engine's threads showed and announced so far. The receivers' threads add to
    // them, so they are read under the lock, as they are written.
    QStringList statusTexts()
    {
        std::lock_guard lock(mutex);
        return statusLog;
    }
    QStringList notices()
    {
        std::lock_guard lock(mutex);
        return noticeLog;
    }
    void clearStatuses()
    {
        std::lock_guard lock(mutex);
        statusLog.clear();
    }

    TestDatabase database;
    QString identity;
    QString department;
    QString userName;
    QString ip;
    PeerDispatchTable table;
    std::unique_ptr<PeerCommandServer> server;
    std::map<QString, quint16> ports;  // where this workstation's engine finds each address
    std::mutex mutex;
    QStringList statusLog;
    QStringList noticeLog;
};

// A closed port: nothing listens there.
inline quint16 deadPort()
{
    net::TcpServer probe([](net::TcpConnection &) {}, {});
    probe.start(0);
    const quint16 port = probe.port();
    probe.stop();
    return port;
}

// Three workstations that reach each other, and one address (127.0.0.4) where nobody listens.
class ThreeWorkstations : public ::testing::Test {
protected:
    void SetUp() override
    {
        AppClosing = false;
        for (Workstation *w : {&a, &b, &c})
            ASSERT_TRUE(w->start());
        for (Workstation *w : {&a, &b, &c})
            w->ports = {{a.ip, a.server->port()},
                        {b.ip, b.server->port()},
                        {c.ip, c.server->port()},
                        {QStringLiteral("127.0.0.4"), deadPort()}};
    }

    Workstation a{QStringLiteral("(财务)张三"), QStringLiteral("127.0.0.1")};
    Workstation b{QStringLiteral("(IT)Li"), QStringLiteral("127.0.0.2")};
    Workstation c{QStringLiteral("(HR)王五"), QStringLiteral("127.0.0.3")};
};

}  // namespace records_test
