// The counter routines over a counting source of the test: texts, order, failures, that
// overlapping runs end with the newest counts, and that a data module outlives the counting.

#include "client/core/Globals.h"
#include "client/exchange/Counters.h"
#include "platform/thread/GuiThread.h"
#include "tests/support/ProgramFolder.h"

#include <QtTest>

#include <atomic>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

// Runs the counter routines against a source supplied by the test and collects what reaches the
// display in a map keyed by table name. A typical test installs its source, starts a run or
// updates the leave counter directly, waits for the counter threads, and then lets the event loop
// deliver results still queued for the GUI thread. The map has no lock because the display writes
// it on the GUI thread alone, while sources also run on worker threads and keep their state in
// atomics or behind a mutex.
class CountersTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        AppClosing = false;
        shown.clear();
        // A failed QVERIFY here leaves only the lambda: the test is marked as failed and the count
        // is not stored.
        setCounterDisplay([this](const CounterTable &table, CounterCounts counts) {
            QVERIFY(gui_thread::isGuiThread());
            shown[QString::fromUtf8(table.table)] = counts;
        });
    }

    void cleanup()
    {
        // The order matters. Once the threads have ended no new result can be queued, so
        // processEvents then delivers the leftovers while this test's display is still set, and
        // nothing lands in the next test's map.
        QVERIFY(WaitForCounterThreads(std::chrono::seconds(30)));
        QCoreApplication::processEvents();
        setCounterDisplay(nullptr);
        setCounterSource(nullptr);
        AppClosing = false;
    }

    void labelTexts()
    {
        const CounterTable &leave = counterTable(Counter::Leave);
        QCOMPARE(counterPageText({2, 1}), QStringLiteral("2 received,   1 in the queue"));
        QCOMPARE(counterPageInitialText(), QStringLiteral("0 received,   0 in the queue"));
        QCOMPARE(counterSurfaceText(leave, 2), QStringLiteral("2 Overtime / Leave"));
        // Spacing is part of the comparison: the counted text has one space after its number, the
        // initial text two.
        QCOMPARE(counterSurfaceInitialText(counterTable(Counter::Plan)), QStringLiteral("0  Work Plan"));
    }

    void aRunCountsEveryTableInOrder()
    {
        std::mutex m;
        QStringList order;
        setCounterSource([&](const CounterTable &table) {
            std::lock_guard lock(m);
            order << QString::fromUtf8(table.table);
            // The received count is the table's position in the run, so the display can be checked
            // against the order: the thirteenth table must show 13.
            return std::optional<CounterCounts>(CounterCounts{int(order.size()), 0});
        });
        StartCounterUpdate();
        QVERIFY(WaitForCounterThreads(std::chrono::seconds(30)));
        const QStringList expected = {"t_plan",    "t_diary", "t_duty",       "t_leave",   "t_evection",
                                      "t_expense", "t_asset", "t_use_things", "t_appoint", "t_doc",
                                      "t_finance", "t_pay",   "t_Employee"};
        QCOMPARE(order, expected);
        // The threads have ended, but their results still need the event loop, which this macro
        // keeps running while it waits.
        QTRY_COMPARE_WITH_TIMEOUT(int(shown.size()), 13, 30000);
        QCOMPARE(shown[QStringLiteral("t_Employee")].received, 13);
        // No counter for purchases and evaluations.
        QVERIFY(!shown.count(QStringLiteral("t_things")) && !shown.count(QStringLiteral("T_Examine")));
    }

    void aFailedCountLeavesItsLabelsAndTheRunGoesOn()
    {
        // Covers both ways a count can fail, an empty optional and an exception. Neither may end
        // the run or reach the display.
        setCounterSource([](const CounterTable &table) -> std::optional<CounterCounts> {
            const QString name = QString::fromUtf8(table.table);
            if (name == QStringLiteral("t_leave"))
                return std::nullopt;  // the query failed
            if (name == QStringLiteral("t_doc"))
                throw std::runtime_error("database is locked");
            return CounterCounts{1, 1};
        });
        StartCounterUpdate();
        QVERIFY(WaitForCounterThreads(std::chrono::seconds(30)));
        // Thirteen tables less the two failing ones. t_Employee comes last in the order, so its
        // presence shows that the run went on past both failures.
        QTRY_COMPARE_WITH_TIMEOUT(int(shown.size()), 11, 30000);
        QVERIFY(!shown.count(QStringLiteral("t_leave")));
        QVERIFY(!shown.count(QStringLiteral("t_doc")));
        QVERIFY(shown.count(QStringLiteral("t_Employee")));
    }

    void anOlderResultThatArrivesLastIsDropped()
    {
        // A worker's run counts first, but its result is still queued when a later run on the
        // GUI thread (a page opening an arrival) shows newer counts.
        std::atomic<int> received{1};
        setCounterSource([&](const CounterTable &) {
            return std::optional<CounterCounts>(CounterCounts{received, 0});
        });
        // Joining at once without running the event loop leaves the worker's count of 1 queued,
        // which makes it the late result.
        std::thread([] { UpdateLeaveCounter(); }).join();
        received = 5;
        UpdateLeaveCounter();
        // No events have been processed yet, so an update made on the GUI thread must show its
        // count before it returns.
        QCOMPARE(shown[QStringLiteral("t_leave")].received, 5);
        QCoreApplication::processEvents();  // the older result arrives now
        QCOMPARE(shown[QStringLiteral("t_leave")].received, 5);
    }

    void overlappingRunsEndWithTheNewestCounts()
    {
        // Every count sees a newer state than the one before it.
        std::atomic<int> state{0};
        std::map<QString, int> newest;
        std::mutex m;
        setCounterSource([&](const CounterTable &table) {
            // One sequence serves all tables, so a larger number means a later count, and newest
            // keeps the number last recorded for each table.
            const int now = ++state;
            std::lock_guard lock(m);
            newest[QString::fromUtf8(table.table)] = now;
            return std::optional<CounterCounts>(CounterCounts{now, now});
        });
        std::vector<std::thread> senders;
        for (int i = 0; i < 6; ++i) {
            // Six full runs overlap with six threads of 20 leave updates each, so t_leave is the
            // most contended table.
            StartCounterUpdate();
            senders.emplace_back([] {
                for (int j = 0; j < 20; ++j)
                    UpdateLeaveCounter();  // a send thread's run end
            });
        }
        for (auto &t : senders)
            t.join();
        for (int j = 0; j < 5; ++j)
            UpdateLeaveCounter();
        // Waiting comes before processEvents, so that one pass over the queue delivers every
        // remaining result before the comparison.
        QVERIFY(WaitForCounterThreads(std::chrono::seconds(60)));
        QCoreApplication::processEvents();
        QCOMPARE(int(shown.size()), 13);
        for (const auto &[table, value] : newest)
            QCOMPARE(shown[table].received, value);
    }

    void nothingStartsOnceTheProgramCloses()
    {
        std::atomic<int> calls{0};
        setCounterSource([&](const CounterTable &) {
            ++calls;
            return std::optional<CounterCounts>(CounterCounts{});
        });
        // Set before the start, so the source must not be called even once.
        AppClosing = true;
        StartCounterUpdate();
        QVERIFY(WaitForCounterThreads(std::chrono::seconds(30)));
        QCOMPARE(calls.load(), 0);
    }

    // The data module's owner lets it go while a counter thread still counts (a window activated
    // late in a close): it goes only once the thread has ended.
    void aDataModuleGoesOnlyAfterTheCountersThatQueryIt()
    {
        auto folder = std::make_unique<TestProgramFolder>();
        QString error;
        QVERIFY2(folder->open(&error), qPrintable(error));
        std::atomic<bool> closing{false};
        std::atomic<bool> gone{false};
        std::atomic<bool> goneWhileCounting{false};
        std::atomic<int> calls{0};
        setCounterSource([&](const CounterTable &) {
            // Only the first count blocks. It holds its thread inside the source until the close
            // has begun, then watches up to two seconds for the module to disappear.
            if (calls++ == 0) {
                while (!closing)
                    std::this_thread::yield();
                // Without the wait the module is gone at once; with it, never while this runs.
                const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
                while (!gone && std::chrono::steady_clock::now() < until)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                goneWhileCounting = gone.load();
            }
            return std::optional<CounterCounts>(CounterCounts{});
        });
        StartCounterUpdate();
        // The close may begin only when a count is under way, otherwise there would be nothing for
        // the module to wait for.
        QTRY_VERIFY(calls.load() > 0);
        std::thread closer([&] {
            // Must come before the reset: the reset waits for the counter thread, and that thread
            // spins until closing is set, so the reverse order would hang.
            closing = true;
            folder.reset();
            // Reached only after the reset has returned, so gone means that the module's
            // destruction is complete.
            gone = true;
        });
        closer.join();
        QVERIFY(WaitForCounterThreads(std::chrono::seconds(30)));
        QVERIFY(!goneWhileCounting);
        // The run was not cut short by the close: each table was still counted once.
        QCOMPARE(calls.load(), int(counterTables().size()));
    }

private:
    // Reading with [] adds a zero entry for a missing table, so checks that a table was not shown
    // use count() instead.
    std::map<QString, CounterCounts> shown;
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Called on the main thread before any test, since the display checks isGuiThread there.
    gui_thread::init();
    CountersTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "counters_test.moc"
