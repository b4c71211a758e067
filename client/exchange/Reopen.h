#pragma once
// The reopen callbacks of the main window: a receive handler or a send thread that has changed
// a record table has the grid of that table show the newest rows. Any thread may call one; the
// work runs on the GUI thread, which owns the data module's datasets, and the caller waits for
// it. A dataset that the user is editing or inserting into is left alone (its grid shows the
// change at the next refresh); one that fails to open stays closed until its page opens it.

namespace db {
class Query;
}

void ReopenTPlanQuery();
void ReopenTDiaryQuery();
void ReopenTDutyQuery();
void ReopenTLeaveQuery();
void ReopenTEvectionQuery();
void ReopenTExpenseQuery();
void ReopenTAssetQuery();
// TthingsQuery, then TuseThingsQuery; neither while TthingsQuery is being edited or inserted.
void ReopenThingsQueries();
void ReopenTAppointQuery();
void ReopenTDocQuery();
void ReopenTFinanceQuery();
void ReopenTPayQuery();
void ReopenTEmployeeQuery();
void ReopenTExamineQuery();

enum class ReopenResult { Reopened, Skipped, Failed };
// Closes and opens one dataset with its own statement unless it is being edited or inserted.
// GUI thread.
ReopenResult ReopenDataSet(db::Query &query);
