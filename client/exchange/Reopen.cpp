#include "client/exchange/Reopen.h"

#include "client/core/TDataM.h"
#include "platform/db/Query.h"
#include "platform/thread/GuiThread.h"

#include <initializer_list>
#include <vector>

namespace {

using DataSet = db::Query TDataM::*;

// Reopens the datasets in order on the GUI thread; one being edited or inserted ends the list.
void reopen(std::initializer_list<DataSet> dataSets)
{
    gui_thread::runAndWait([list = std::vector<DataSet>(dataSets)] {
        if (!DataM)
            return;
        for (DataSet dataSet : list) {
            if (ReopenDataSet(DataM->*dataSet) == ReopenResult::Skipped)
                return;
        }
    });
}

}  // namespace

ReopenResult ReopenDataSet(db::Query &query)
{
    const db::DataSetState state = query.State();
    if (state == db::DataSetState::Edit || state == db::DataSetState::Insert)
        return ReopenResult::Skipped;
    query.Close();
    return query.Open() ? ReopenResult::Reopened : ReopenResult::Failed;
}

void ReopenTPlanQuery() { reopen({&TDataM::TPlanQuery}); }
void ReopenTDiaryQuery() { reopen({&TDataM::TDiaryQuery}); }
void ReopenTDutyQuery() { reopen({&TDataM::TDutyQuery}); }
void ReopenTLeaveQuery() { reopen({&TDataM::TLeaveQuery}); }
void ReopenTEvectionQuery() { reopen({&TDataM::TEvectionQuery}); }
void ReopenTExpenseQuery() { reopen({&TDataM::TExpenseQuery}); }
void ReopenTAssetQuery() { reopen({&TDataM::TAssetQuery}); }
void ReopenThingsQueries() { reopen({&TDataM::TthingsQuery, &TDataM::TuseThingsQuery}); }
void ReopenTAppointQuery() { reopen({&TDataM::TAppointQuery}); }
void ReopenTDocQuery() { reopen({&TDataM::TDocQuery}); }
void ReopenTFinanceQuery() { reopen({&TDataM::TFinanceQuery}); }
void ReopenTPayQuery() { reopen({&TDataM::TPayQuery}); }
void ReopenTEmployeeQuery() { reopen({&TDataM::TEmployeeQuery}); }
void ReopenTExamineQuery() { reopen({&TDataM::TExamineQuery}); }
