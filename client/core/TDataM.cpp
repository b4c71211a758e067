#include "client/core/TDataM.h"

#include <mutex>

DataModulePointer DataM;

TDataM::TDataM()
    : dataSets_{&planQuery,   &appointQuery,  &memoQuery,       &diaryQuery,    &awakeQuery,     &mailQuery,
                &linksQuery,  &linkmanQuery,  &docQuery,        &playQuery,     &MsgIDQuery,     &departmentT,
                &userT,       &msgQuery,      &netDocQuery,     &downQuery,     &ExecQuery,      &ExecQuery2,
                &TPlanQuery,  &TDiaryQuery,   &TDutyQuery,      &TLeaveQuery,   &TEvectionQuery, &TExpenseQuery,
                &TAssetQuery, &TthingsQuery,  &TuseThingsQuery, &TAppointQuery, &TDocQuery,      &TFinanceQuery,
                &TPayQuery,   &TPayInfoQuery, &TEmployeeQuery,  &TExamineQuery}
{
    // The datasets of the grids read a row's fields when it is reached, so that opening one over a
    // table of years costs its rowids only; the scratch queries read what they select at once.
    for (db::Query *query : dataSets_) {
        if (query != &ExecQuery && query != &ExecQuery2)
            query->setFetchOnDemand(true);
    }
}

namespace {

std::mutex beforeDestroyMutex;

std::vector<std::function<bool()>> &beforeDestroy()
{
    static std::vector<std::function<bool()>> waits;
    return waits;
}

}  // namespace

void TDataM::addBeforeDestroy(std::function<bool()> wait)
{
    std::lock_guard lock(beforeDestroyMutex);
    beforeDestroy().push_back(std::move(wait));
}

bool TDataM::waitForUsers()
{
    std::vector<std::function<bool()>> waits;
    {
        std::lock_guard lock(beforeDestroyMutex);
        waits = beforeDestroy();
    }
    bool ended = true;
    for (const auto &wait : waits)
        ended = wait() && ended;
    return ended;
}

bool TDataM::release(std::unique_ptr<TDataM> module)
{
    DataM = nullptr;
    if (!waitForUsers()) {
        static_cast<void>(module.release());
        return false;
    }
    module.reset();
    return true;
}

TDataM::~TDataM()
{
    waitForUsers();
    CloseConnection();
}

std::unique_ptr<TDataM> TDataM::Create(const QString &databasePath, QString *error)
{
    std::unique_ptr<TDataM> module(new TDataM);
    if (!module->ADOConnection1.open(databasePath, error))
        return nullptr;
    // The datasets of the personal desk, mail, library, staff directory, messages, search
    // results and downloads are active from the start; the record pages and the scratch
    // queries are not. Each reads its rows when first used, so that the ones the login does not
    // need cost the start nothing.
    db::Query *const openedAtCreation[] = {
        &module->planQuery,  &module->appointQuery, &module->memoQuery,   &module->diaryQuery,
        &module->awakeQuery, &module->mailQuery,    &module->linksQuery,  &module->linkmanQuery,
        &module->docQuery,   &module->playQuery,    &module->MsgIDQuery,  &module->departmentT,
        &module->userT,      &module->msgQuery,     &module->netDocQuery, &module->downQuery,
    };
    for (db::Query *query : openedAtCreation) {
        if (!query->openDeferred()) {
            if (error)
                *error = QStringLiteral("The database %1 cannot be read: %2").arg(databasePath, query->lastError());
            return nullptr;
        }
    }
    return module;
}

void TDataM::CloseConnection()
{
    for (db::Query *query : dataSets_)
        query->Close();
    ADOConnection1.close();
}

bool TDataM::OpenConnection(QString *error)
{
    return ADOConnection1.open(ADOConnection1.path(), error);
}
