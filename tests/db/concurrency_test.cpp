// Several threads on the one connection: each has its own handle and transactions, nothing is
// lost, and every thread sees the others' committed rows.

#include "TestDatabase.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <future>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

qint64 countOf(db::Connection &connection, const QString &sql, const QVariant &name = {})
{
    db::Query q(connection, sql);
    if (name.isValid())
        q.bind(QStringLiteral("name"), name);
    if (!q.Open() || q.IsEmpty())
        return -1;
    return q.asInt(q.fieldNames().first());
}

}  // namespace

TEST(Concurrency, EightThreadsInsertingAndReadingLoseNothing)
{
    TestDatabase t;
    ASSERT_TRUE(t.ok()) << t.error().toStdString();
    constexpr int threads = 8;
    constexpr int rowsEach = 60;
    std::barrier allWritten(threads);
    std::atomic<int> failures{0};
    std::vector<QString> errors(threads);
    std::vector<qint64> seenAtEnd(threads, 0);

    std::vector<std::thread> workers;
    for (int w = 0; w < threads; ++w) {
        workers.emplace_back([&, w] {
            const QString name = QStringLiteral("worker%1").arg(w);
            for (int i = 0; i < rowsEach; ++i) {
                // An upsert as the receivers do it: look the row up, then insert or update, in
                // one transaction so that no other writer comes between.
                {
                    db::Transaction transaction(t.connection);
                    db::Query find(t.connection,
                                   QStringLiteral("select id from T_leave where name=:name and MsgID=:msg"));
                    find.bind(QStringLiteral("name"), name);
                    find.bind(QStringLiteral("msg"), QString::number(i));
                    db::Query write(t.connection);
                    bool ok = transaction.ok() && find.Open();
                    if (ok && find.IsEmpty()) {
                        write.setSQL(
                            QStringLiteral("insert into T_leave (name, MsgID, sendstate) values (:name, :msg, '新')"));
                        write.bind(QStringLiteral("name"), name);
                        write.bind(QStringLiteral("msg"), QString::number(i));
                        ok = write.ExecSQL();
                    }
                    ok = ok && transaction.commit();
                    if (!ok) {
                        errors[w] = transaction.error() + find.lastError() + write.lastError();
                        ++failures;
                        return;
                    }
                }
                // Its own rows are there at once, whatever the others are doing.
                if (countOf(t.connection, QStringLiteral("select count(*) from T_leave where name=:name"), name)
                    != i + 1) {
                    errors[w] = QStringLiteral("own row %1 missing").arg(i);
                    ++failures;
                    return;
                }
            }
            allWritten.arrive_and_wait();
            // Every other thread has committed: all their rows are visible here.
            seenAtEnd[w] = countOf(t.connection, QStringLiteral("select count(*) from T_leave"));
        });
    }
    for (auto &w : workers)
        w.join();
    for (int w = 0; w < threads; ++w)
        EXPECT_TRUE(errors[w].isEmpty()) << "worker " << w << ": " << errors[w].toStdString();
    ASSERT_EQ(failures.load(), 0);
    for (int w = 0; w < threads; ++w)
        EXPECT_EQ(seenAtEnd[w], threads * rowsEach) << "worker " << w;
    EXPECT_EQ(countOf(t.connection, QStringLiteral("select count(distinct id) from T_leave")), threads * rowsEach);
    // A thread's handle ends with the thread: only this thread's is left.
    EXPECT_EQ(t.connection.handleCount(), 1);
}

TEST(Concurrency, ThreadsNeverShareATransaction)
{
    TestDatabase t;
    ASSERT_TRUE(t.ok()) << t.error().toStdString();
    std::promise<void> inserted, looked;
    std::promise<bool> committed;
    std::thread worker([&] {
        db::Transaction transaction(t.connection);
        db::Query q(t.connection, QStringLiteral("insert into T_user (NAME) values ('pending')"));
        q.ExecSQL();
        inserted.set_value();
        looked.get_future().wait();
        committed.set_value(transaction.commit());
    });
    inserted.get_future().wait();
    // The GUI thread's statements are not part of the worker's open transaction: the row is not
    // visible yet, and reading does not wait for the writer.
    EXPECT_EQ(countOf(t.connection, QStringLiteral("select count(*) from T_user")), 0);
    looked.set_value();
    EXPECT_TRUE(committed.get_future().get());
    worker.join();
    EXPECT_EQ(countOf(t.connection, QStringLiteral("select count(*) from T_user")), 1);

    // A transaction that is not committed leaves nothing.
    std::thread([&] {
        db::Transaction transaction(t.connection);
        db::Query(t.connection, QStringLiteral("insert into T_user (NAME) values ('rolled back')")).ExecSQL();
    }).join();
    EXPECT_EQ(countOf(t.connection, QStringLiteral("select count(*) from T_user")), 1);
}

TEST(Concurrency, CloseAndReopenGiveEveryThreadANewHandle)
{
    TestDatabase t;
    ASSERT_TRUE(t.ok()) << t.error().toStdString();
    ASSERT_TRUE(t.exec(QStringLiteral("insert into links (NAME) values ('a')")));
    std::promise<void> ready, go;
    std::promise<qint64> after;
    std::thread worker([&] {
        countOf(t.connection, QStringLiteral("select count(*) from links"));  // opens its handle
        ready.set_value();
        go.get_future().wait();
        after.set_value(countOf(t.connection, QStringLiteral("select count(*) from links")));
    });
    ready.get_future().wait();
    EXPECT_EQ(t.connection.handleCount(), 2);
    {
        // A thread holding a transaction cannot close the connection under itself.
        db::Transaction transaction(t.connection);
        EXPECT_FALSE(t.connection.close());
    }
    ASSERT_TRUE(t.connection.close());
    EXPECT_EQ(t.connection.handleCount(), 0);
    EXPECT_FALSE(t.exec(QStringLiteral("select 1")));
    ASSERT_TRUE(t.connection.open(t.path()));
    ASSERT_TRUE(t.exec(QStringLiteral("insert into links (NAME) values ('b')")));
    go.set_value();
    EXPECT_EQ(after.get_future().get(), 2);
    worker.join();
}

TEST(Concurrency, TheLogIsCheckpointedWhileTransactionsCommit)
{
    // The checkpoint that SQLite runs inside a commit runs after a Transaction's commit here:
    // it must still run, or the write-ahead log would grow with every row.
    TestDatabase t;
    ASSERT_TRUE(t.ok()) << t.error().toStdString();
    const QString name(8000, QLatin1Char('x'));
    for (int i = 0; i < 1500; ++i) {
        db::Transaction transaction(t.connection);
        db::Query insert(t.connection, QStringLiteral("insert into T_user (NAME) values (:name)"));
        insert.bind(QStringLiteral("name"), name + QString::number(i));
        ASSERT_TRUE(transaction.ok() && insert.ExecSQL() && transaction.commit()) << insert.lastError().toStdString();
    }
    EXPECT_EQ(countOf(t.connection, QStringLiteral("select count(*) from T_user")), 1500);
    // Unchecked, 1500 rows of 8 KB would leave a log of well over 12 MB.
    EXPECT_LT(QFileInfo(t.path() + QStringLiteral("-wal")).size(), 8 * 1024 * 1024);
}

// A transaction begun inside another is a part of it: undone alone when it is not committed,
// stored only with the outer one. Work handed in together from many threads is committed in
// one transaction, each work's rows undone alone when it gives up, and each thread returns
// only once the transaction that holds its work has committed.
TEST(Concurrency, PartsOfATransactionAndWorkCommittedTogether)
{
    TestDatabase t;
    ASSERT_TRUE(t.ok()) << t.error().toStdString();
    auto insert = [&t](const char *name) {
        return db::Query(t.connection,
                         QStringLiteral("insert into T_user (NAME) values ('%1')").arg(QLatin1StringView(name)))
            .ExecSQL();
    };
    {
        db::Transaction outer(t.connection);
        ASSERT_TRUE(outer.ok()) << outer.error().toStdString();
        ASSERT_TRUE(insert("a"));
        {
            db::Transaction undone(t.connection);
            ASSERT_TRUE(undone.ok()) << undone.error().toStdString();
            ASSERT_TRUE(insert("b"));
        }
        db::Transaction kept(t.connection);
        ASSERT_TRUE(kept.ok()) << kept.error().toStdString();
        ASSERT_TRUE(insert("c"));
        ASSERT_TRUE(kept.commit());
        // Nothing is stored before the outer commit.
        std::thread([&] { EXPECT_EQ(countOf(t.connection, QStringLiteral("select count(*) from T_user")), 0); }).join();
        ASSERT_TRUE(outer.commit());
    }
    EXPECT_EQ(t.rows(QStringLiteral("select NAME from T_user order by NAME")),
              (QStringList{QStringLiteral("a"), QStringLiteral("c")}));
    ASSERT_TRUE(t.exec(QStringLiteral("delete from T_user")));

    constexpr int Threads = 16;
    std::barrier start(Threads);
    std::vector<int> seen(Threads, -1);
    std::vector<std::thread> threads;
    for (int i = 0; i < Threads; ++i) {
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            const QByteArray name = "w" + QByteArray::number(i);
            // Every fifth gives up, and two throw after their insert: each is undone alone.
            const bool committed = t.connection.runTogether([&] {
                const bool inserted = insert(name.constData());
                if (i % 7 == 3)
                    throw std::runtime_error("work failed");
                return inserted && i % 5 != 0;
            });
            // Committed means visible to every other handle at once.
            seen[i] = committed ? int(countOf(t.connection, QStringLiteral("select count(*) from T_user where NAME='")
                                                                + QString::fromLatin1(name) + QLatin1Char('\'')))
                                : -2;
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    auto kept = [](int i) { return i % 5 != 0 && i % 7 != 3; };
    int keptCount = 0;
    for (int i = 0; i < Threads; ++i) {
        EXPECT_EQ(seen[i], kept(i) ? 1 : 0) << i;
        keptCount += kept(i) ? 1 : 0;
    }
    EXPECT_EQ(countOf(t.connection, QStringLiteral("select count(*) from T_user")), keptCount);
}
