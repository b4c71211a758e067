#pragma once
// The reopen of the main window's grids: a receive handler or a send thread that has changed
// a record table has the grid of that table show the newest rows. Any thread may call one; the
// work runs on the GUI thread, which owns the data module's datasets, and the caller waits for
// it. A dataset that the user is editing or inserting into is left alone (its grid shows the
// change at the next refresh); one that fails to open stays closed until its page opens it.

#include <vector>

class TDataM;
namespace db {
class Query;
}

// Reopens the datasets in order on the GUI thread; one being edited or inserted ends the list
// (office supplies: the requisitions are not reopened while a purchase is being edited).
void ReopenDataSets(const std::vector<db::Query TDataM::*> &dataSets);

enum class ReopenResult { Reopened, Skipped, Failed };
// Closes and opens one dataset with its own statement unless it is being edited or inserted.
// GUI thread.
ReopenResult ReopenDataSet(db::Query &query);
