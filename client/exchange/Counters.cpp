#include "client/exchange/Counters.h"

#include "client/core/Globals.h"
#include "client/core/TDataM.h"
#include "platform/db/Query.h"
#include "platform/thread/GuiThread.h"
#include "platform/thread/WorkerGroup.h"

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>

namespace {

constexpr std::array<CounterTable, CounterCount> Tables = {{
    {Counter::Plan, "t_plan", " Work Plan", "TPlanMsg", "LabelTPlan", "LabelTPlan", "Panel24"},
    {Counter::Diary, "t_diary", " Work Log", "Label211", "Label192", "Label192", "Panel25"},
    {Counter::Duty, "t_duty", " Attendance", "Label212", "Label195", "Label195", "Panel18"},
    {Counter::Leave, "t_leave", " Overtime / Leave", "Label215", "Label194", "Label194", "Panel19"},
    {Counter::Evection, "t_evection", " Evection", "Label216", "Label197", "Label197", "Panel20"},
    {Counter::Expense, "t_expense", " Expense / Loan", "Label217", "Label196", "Label196", "Panel21"},
    {Counter::Asset, "t_asset", " Asset", "Label225", "Label198", "Label198", "Panel23"},
    {Counter::UseThings, "t_use_things", " Office supplies", "Label229", "Label237", "Label3", "Panel37"},
    {Counter::Appoint, "t_appoint", " Meeting", "Label236", "Label200", "Label200", "Panel38"},
    {Counter::Doc, "t_doc", " Documents", "Label244", "Label201", "Label201", "Panel39"},
    {Counter::Finance, "t_finance", " Finance", "Label245", "Label239", "Label1", "Panel40"},
    {Counter::Pay, "t_pay", " Salary", "Label250", "Label240", "Label2", "Panel41"},
    {Counter::Employee, "t_Employee", " Employees", "Label258", "Label238", "Label4", "Panel42"},
}};

std::mutex sourceMutex;
CounterSource source;

// Per table: the lock under which a generation and its count are taken, and the generation.
struct Generation {
    std::mutex mutex;
    std::uint64_t next = 0;
};
std::array<Generation, Tables.size()> generations;
// The newest generation shown per table; GUI thread only.
std::array<std::uint64_t, Tables.size()> shownGeneration{};
CounterDisplay display;

// The counter threads. Made once and never destroyed: a thread still counting after the
// close's wait ends with the process.
workers::Group &counterThreads()
{
    static workers::Group &group = workers::Group::forProcess();
    return group;
}

// Each row stands at the place its counter names.
constexpr bool rowsInPlace()
{
    for (std::size_t i = 0; i < Tables.size(); ++i) {
        if (std::size_t(Tables[i].id) != i)
            return false;
    }
    return true;
}
static_assert(rowsInPlace(), "the counter rows follow the order of Counter");

// Rows of the table whose sendstate is exactly `state`, with a query of this thread's own.
std::optional<int> countRows(TDataM &data, const CounterTable &table, const QString &state)
{
    db::Query query(data.ADOConnection1, QStringLiteral("select count(*) as n from ") + QLatin1String(table.table)
                                             + QStringLiteral(" where sendstate=:state"));
    query.bind(QStringLiteral("state"), state);
    if (!query.Open())
        return std::nullopt;
    return int(query.asInt(QStringLiteral("n")));
}

std::optional<CounterCounts> countInDatabase(const CounterTable &table)
{
    // Read once: the data module's owner may clear it meanwhile, and the module itself waits
    // for this thread before it goes (see StartCounterUpdate).
    TDataM *data = DataM;
    if (!data)
        return std::nullopt;
    // Only "待发送" is the queue: rows waiting for an approval request or answer, and the
    // attendance states, are not counted.
    const auto queued = countRows(*data, table, QStringLiteral("待发送"));
    const auto received = countRows(*data, table, QStringLiteral("新"));
    if (!queued || !received)
        return std::nullopt;
    return CounterCounts{*received, *queued};
}

std::optional<CounterCounts> count(const CounterTable &table)
{
    CounterSource current;
    {
        std::lock_guard lock(sourceMutex);
        current = source;
    }
    return current ? current(table) : countInDatabase(table);
}

}  // namespace

std::span<const CounterTable> counterTables()
{
    return Tables;
}

const CounterTable &counterTable(Counter counter)
{
    return Tables[std::size_t(counter)];
}

QString counterPageText(CounterCounts counts)
{
    return QString::number(counts.received) + QStringLiteral(" received,   ") + QString::number(counts.queued)
           + QStringLiteral(" in the queue");
}

QString counterSurfaceText(const CounterTable &table, int received)
{
    return QString::number(received) + QString::fromUtf8(table.word);
}

QString counterPageInitialText()
{
    return counterPageText({});
}

QString counterSurfaceInitialText(const CounterTable &table)
{
    return QStringLiteral("0 ") + QString::fromUtf8(table.word);
}

void UpdateCounter(const CounterTable &table)
{
    const std::size_t index = std::size_t(table.id);
    std::uint64_t generation = 0;
    std::optional<CounterCounts> counts;
    {
        Generation &g = generations[index];
        std::lock_guard lock(g.mutex);
        generation = ++g.next;
        try {
            counts = count(table);
        } catch (...) {
            counts.reset();
        }
    }
    // A failed count leaves the labels as they were.
    if (!counts)
        return;
    auto show = [index, generation, counts = *counts] {
        if (generation <= shownGeneration[index])
            return;
        shownGeneration[index] = generation;
        if (display)
            display(Tables[index], counts);
    };
    // Queued, not waited for: a counter thread never blocks on the GUI thread, so the GUI thread
    // can wait for the counter threads at shutdown.
    if (gui_thread::isGuiThread())
        show();
    else
        gui_thread::post(std::move(show));
}

void UpdateCounter(Counter counter)
{
    UpdateCounter(counterTable(counter));
}

void UpdateLeaveCounter()
{
    UpdateCounter(Counter::Leave);
}
void UpdateEmployeeCounter()
{
    UpdateCounter(Counter::Employee);
}

void StartCounterUpdate()
{
    if (AppClosing)
        return;
    // A data module does not go while a counter thread may still query it.
    [[maybe_unused]] static const bool waitedFor = [] {
        TDataM::addBeforeDestroy([] { return WaitForCounterThreads(std::chrono::seconds(30)); });
        return true;
    }();
    counterThreads().start([] {
        for (const CounterTable &table : Tables)
            UpdateCounter(table);
    });
}

bool WaitForCounterThreads(std::chrono::milliseconds timeout)
{
    return counterThreads().waitAll(timeout);
}

void setCounterDisplay(CounterDisplay newDisplay)
{
    display = std::move(newDisplay);
}

void setCounterSource(CounterSource newSource)
{
    std::lock_guard lock(sourceMutex);
    source = std::move(newSource);
}
