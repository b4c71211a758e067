#pragma once
// The queue counters of the thirteen record tables that have one: how many rows arrived unread
// (sendstate "新") and how many wait to be sent (sendstate exactly "待发送"). Each routine counts on
// the calling thread with its own query and hands the result to the GUI thread, where the
// display that the forms install writes the labels.
//
// Counter runs may overlap (StartCounterUpdate starts a new thread on every call, and send
// threads and pages run single routines). Each routine takes a generation number together with
// its count, under one lock per table, so generations follow the order of the counts; the GUI
// side drops a result older than one it has already shown. The labels therefore end with the
// newest counts, whichever run finishes last.

#include <QString>

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <span>

// The record tables with a queue counter, in the order of a counter run.
enum class Counter {
    Plan,       // UpdatePlanCounter
    Diary,      // UpdateDiaryCounter
    Duty,       // UpdateDutyCounter
    Leave,      // UpdateLeaveCounter
    Evection,   // UpdateEvectionCounter
    Expense,    // UpdateExpenseCounter
    Asset,      // UpdateAssetCounter
    UseThings,  // UpdateUseThingsCounter
    Appoint,    // UpdateAppointCounter
    Doc,        // UpdateDocCounter
    Finance,    // UpdateFinanceCounter
    Pay,        // UpdatePayCounter
    Employee,   // UpdateEmployeeCounter
};
inline constexpr std::size_t CounterCount = std::size_t(Counter::Employee) + 1;

struct CounterTable {
    Counter id;
    const char *table;       // record table
    const char *word;        // after the unread count on the notification surfaces
    const char *pageLabel;   // on the record page
    const char *panelLabel;  // on the main window's notification panel
    const char *popupLabel;  // on the notification window
    const char *page;        // the page panel that carries the page label
};

// The thirteen tables, in the order of a counter run.
std::span<const CounterTable> counterTables();
const CounterTable &counterTable(Counter counter);

struct CounterCounts {
    int received = 0;
    int queued = 0;
};

// Label texts.
QString counterPageText(CounterCounts counts);                        // "2 received,   1 in the queue"
QString counterSurfaceText(const CounterTable &table, int received);  // "2 Overtime / Leave"
// Initial captions: the page label, and the surfaces' "0  Work Plan" (two blanks).
QString counterPageInitialText();
QString counterSurfaceInitialText(const CounterTable &table);

// The leave and staff-file routines by name (any thread); every table runs through its row too.
void UpdateLeaveCounter();
void UpdateEmployeeCounter();
// One routine by its table row, or by its table.
void UpdateCounter(const CounterTable &table);
void UpdateCounter(Counter counter);

// Starts one new thread that runs the thirteen routines in order and ends. Every call starts
// another; none starts once the program is closing.
void StartCounterUpdate();

// Waits up to `timeout` for the counter threads still running; true when none is left.
bool WaitForCounterThreads(std::chrono::milliseconds timeout);

// Writes the labels of one table; installed by the forms on the GUI thread, runs there.
using CounterDisplay = std::function<void(const CounterTable &table, CounterCounts counts)>;
void setCounterDisplay(CounterDisplay display);

// Counts one table; nothing when its query failed (the labels then stay as they are). The
// database is the default; tests may put another source in its place (nullptr restores it).
using CounterSource = std::function<std::optional<CounterCounts>(const CounterTable &table)>;
void setCounterSource(CounterSource source);
