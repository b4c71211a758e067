// The program's close while record send threads are inside their connect and reply waits: the
// close runs as start-up runs it (the close phases, then the data module released), the data
// module goes only after the threads that use its connection, and the close still ends.

#include "../support/SocketTestSupport.h"

#include "client/core/Globals.h"
#include "client/core/Lifecycle.h"
#include "client/core/TDataM.h"
#include "client/records/Evection.h"
#include "client/records/Expense.h"
#include "client/records/Leave.h"
#include "client/records/Plan.h"
#include "client/records/RecordEngine.h"
#include "platform/db/Query.h"
#include "platform/db/Schema.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace records;

namespace {

// A peer that takes one connection into its queue and never accepts it nor answers: the first
// sender waits for its reply, every later one in its connect (the full queue drops its SYN).
class StalledPeer {
public:
    StalledPeer()
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof addr;
        if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr *>(&addr), length) == 0 && ::listen(fd_, 0) == 0
            && ::getsockname(fd_, reinterpret_cast<sockaddr *>(&addr), &length) == 0)
            port_ = ntohs(addr.sin_port);
    }
    ~StalledPeer() { ::close(fd_); }
    quint16 port() const { return port_; }
    // A connection waits in the queue.
    bool holdsConnection() const
    {
        pollfd p{fd_, POLLIN, 0};
        return ::poll(&p, 1, 0) == 1;
    }

private:
    int fd_ = -1;
    quint16 port_ = 0;
};

}  // namespace

TEST(ProgramClose, TheDataModuleOutlivesTheSendThreadsThatAreWaitingOnAPeer)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tavdb.db"));
    QString error;
    ASSERT_TRUE(db::applySchema(path, QStringLiteral(TAV_SCHEMA_FILE), &error)) << error.toStdString();
    std::unique_ptr<TDataM> module = TDataM::Create(path, &error);
    ASSERT_TRUE(module) << error.toStdString();
    DataM = module.get();

    StalledPeer peer;
    ASSERT_NE(peer.port(), 0);
    // The program's own context (the data module's connection), with the peer's port and no
    // grids to reopen.
    SetContextProvider([port = peer.port()] {
        RecordContext context = ProgramContext();
        context.reopen = nullptr;
        context.count = nullptr;
        context.runHooksOnGuiThread = false;
        context.peerPort = [port](const QString &) { return port; };
        return context;
    });
    const std::vector<RecordType *> types = {&LeaveType(), &EvectionType(), &ExpenseType(), &PlanType()};
    for (RecordType *type : types) {
        db::Query insert(DataM->ADOConnection1, QStringLiteral("insert into ") + type->table
                                                    + QStringLiteral(" (sendstate, sendto, name, department) values "
                                                                     "('待发送', '127.0.0.1', '张三', '财务')"));
        ASSERT_TRUE(insert.ExecSQL()) << insert.lastError().toStdString();
        ASSERT_TRUE(StartSend(*type));
    }
    // One sender waits for its reply, the others in their connect.
    ASSERT_TRUE(socket_test::waitUntil([&] { return peer.holdsConnection(); }));
    ASSERT_EQ(RunningSendThreads(), int(types.size()));

    lifecycle::closeProgram(nullptr);
    EXPECT_FALSE(StartSend(LeaveType()));
    const auto begun = std::chrono::steady_clock::now();
    EXPECT_TRUE(TDataM::release(std::move(module)));
    EXPECT_EQ(RunningSendThreads(), 0);
    // Well within the bound of the module's wait for its users.
    EXPECT_LT(std::chrono::steady_clock::now() - begun, std::chrono::seconds(30));
    EXPECT_EQ(static_cast<TDataM *>(DataM), nullptr);
    SetContextProvider(nullptr);
}
