/*
 * Refreshes datasets by closing and opening them again, with the list version moving the whole
 * pass to the GUI thread and checking there that the data module exists.
 */
#include "client/exchange/Reopen.h"

#include "client/core/TDataM.h"
#include "platform/db/Query.h"
#include "platform/thread/GuiThread.h"

ReopenResult ReopenDataSet(db::Query &query)
{
    const db::DataSetState state = query.State();
    if (state == db::DataSetState::Edit || state == db::DataSetState::Insert)
        return ReopenResult::Skipped;
    query.Close();
    return query.Open() ? ReopenResult::Reopened : ReopenResult::Failed;
}

void ReopenDataSets(const std::vector<db::Query TDataM::*> &dataSets)
{
    if (dataSets.empty())
        return;
    // A copy: once shutdown has begun the work is only queued.
    gui_thread::runAndWait([dataSets] {
        if (!DataM)
            return;
        for (db::Query TDataM::*dataSet : dataSets) {
            // Only a skipped dataset ends the pass; after a failed open the next one is still
            // tried.
            if (ReopenDataSet(DataM->*dataSet) == ReopenResult::Skipped)
                return;
        }
    });
}
