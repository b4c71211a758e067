#pragma once
// A record receiver as a peer meets it: the type's receiver behind a command server on loopback,
// over a real database file, spoken to with raw lines and bytes over a plain socket.

#include "../db/TestDatabase.h"

#include "client/exchange/PeerDispatch.h"
#include "client/exchange/PeerServer.h"
#include "client/records/RecordEngine.h"
#include "platform/ansi/Ansi.h"
#include "platform/net/TcpClient.h"
#include "tests/support/OpenPeerCheck.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace records_test {

class ReceiverFixture : public ::testing::Test {
protected:
    // The receiving workstation's user is `department` / `userName`.
    ReceiverFixture(const records::RecordType &type, QString department, QString userName)
        : type_(type), department_(std::move(department)), userName_(std::move(userName))
    {
    }

    void SetUp() override
    {
        ASSERT_TRUE(database.ok());
        table.add(type_.command.toLatin1(), [this](PeerThread &thread, const QString &line) {
            records::RecordContext c;
            c.connection = &database.connection;
            c.department = department_;
            c.userName = userName_;
            c.savePath = database.folder();
            c.localIP = localIP;
            c.identity = QLatin1Char('(') + department_ + QLatin1Char(')') + userName_;
            c.savePath = savePath();
            c.runHooksOnGuiThread = false;
            c.status = [this](const QString &text) {
                std::lock_guard lock(mutex_);
                statuses_ << text;
            };
            c.notify = [this](NotificationKind kind, const QString &who) {
                std::lock_guard lock(mutex_);
                notices_ << QString::number(int(kind)) + QLatin1Char(':') + who;
            };
            if (receive)
                receive(thread, line, c);
            else
                records::Receive(type_, thread, line, c);
        });
        server = std::make_unique<PeerCommandServer>(table, OpenPeerCheck(), PeerCommandServer::Options{0, {}});
        ASSERT_TRUE(server->activate());
    }

    // The server's threads end before the fixture's members they write to.
    void TearDown() override
    {
        if (server)
            server->deactivate();
    }

public:
    // Sends one line and then `body`, closes, and returns the reply line ("" when none came).
    QByteArray exchange(const QByteArray &line, const QByteArray &body = {})
    {
        net::TcpClient client;
        EXPECT_TRUE(client.connect(QStringLiteral("127.0.0.1"), server->port(), 5000));
        auto connection = client.connection();
        connection->writeLine(line);
        QByteArray reply;
        connection->readLine(reply, 3000);
        if (!body.isEmpty())
            connection->write(body);
        client.disconnect(3000);
        // The receiver stores after the sender's close: wait until its connection has ended.
        for (int i = 0; i < 300 && server->tcp().connectionCount() > 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return reply;
    }

    // Where received attachments are saved.
    QString savePath() const { return database.folder() + QStringLiteral("/received"); }

    QStringList statuses()
    {
        std::lock_guard lock(mutex_);
        return statuses_;
    }
    QStringList notices()
    {
        std::lock_guard lock(mutex_);
        return notices_;
    }

    TestDatabase database;
    // The receiving workstation's own address.
    QString localIP = QStringLiteral("10.0.0.9");
    PeerDispatchTable table;
    // A receiver of the type's own in place of the engine's (set before SetUp).
    std::function<void(PeerThread &, const QString &, const records::RecordContext &)> receive;
    std::unique_ptr<PeerCommandServer> server;

private:
    const records::RecordType &type_;
    QString department_;
    QString userName_;
    std::mutex mutex_;
    QStringList statuses_;
    QStringList notices_;
};

// One delivery and what the table holds after it.
struct Step {
    const char *what;
    const char *line;   // UTF-8; sent as GBK
    const char *body;   // UTF-8; sent as GBK
    const char *reply;  // "" for none
    QStringList rows;   // the table's rows after the step, as the test's select gives them
};

template <typename Fixture, typename Rows>
void runSteps(Fixture &fixture, const std::vector<Step> &steps, Rows rows)
{
    for (const Step &step : steps) {
        const QByteArray reply = fixture.exchange(ansi::encode(QString::fromUtf8(step.line)),
                                                  ansi::encode(QString::fromUtf8(step.body)));
        EXPECT_EQ(reply, QByteArray(step.reply)) << step.what;
        EXPECT_EQ(rows(), step.rows) << step.what;
    }
}

}  // namespace records_test
