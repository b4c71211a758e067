#pragma once
// The data module: the one connection to Data/tavdb.db and the shared datasets that the pages
// and grids show, each with its data source (planQuery -> planDS). It has no behaviour of its
// own; the modules that own the tables open, filter, edit and reopen them.
//
// Every dataset here belongs to the GUI thread. A worker thread never touches one: it makes a
// db::Query of its own on DataM->ADOConnection1 and asks the GUI thread to reopen a grid's
// dataset. ExecQuery and ExecQuery2 are GUI-thread scratch queries for one statement at a time:
// setSQL, then ExecSQL (no rows) or Open (a select).

#include "platform/db/Connection.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class TDataM {
public:
    // Opens the database file (which must exist; it is never created) and the datasets marked
    // opened at creation. Null, with the reason in `error`, when the file is missing or cannot be
    // opened or one of those datasets fails.
    static std::unique_ptr<TDataM> Create(const QString &databasePath, QString *error);
    // Waits that run first when a data module goes: the threads that query the data module
    // (the counters, the record sends) end before its connection closes. Each wait has a bound
    // of its own and says whether its threads ended. Any thread may add one, once.
    static void addBeforeDestroy(std::function<bool()> wait);
    // Runs those waits; true when every one of them saw its threads end, so that the module may
    // go. The destructor runs them too.
    static bool waitForUsers();
    // The close's last step: DataM is cleared, then the module goes once the threads that use
    // its connection have ended. When one is still running after its wait the module is left to
    // the end of the process, never freed under it. True when the module was freed.
    static bool release(std::unique_ptr<TDataM> module);
    ~TDataM();
    TDataM(const TDataM &) = delete;
    TDataM &operator=(const TDataM &) = delete;

    // Closing the connection (data recovery) closes every dataset first; opening it again
    // opens no dataset: the caller reopens the ones it needs.
    void CloseConnection();
    bool OpenConnection(QString *error);

    // Every dataset of the module, in the order of declaration.
    const std::vector<db::Query *> &dataSets() const { return dataSets_; }

    // The connection comes first and the data sources last, so that on destruction every data
    // source goes before its dataset and every dataset before the connection.
    db::Connection ADOConnection1;

    // Personal desk, mail, library, staff, messages, search results, downloads: opened at creation.
    db::Query planQuery{ADOConnection1, QStringLiteral("select * from plan")};
    db::Query appointQuery{ADOConnection1, QStringLiteral("select * from appointment")};
    db::Query memoQuery{ADOConnection1, QStringLiteral("select * from workMemo")};
    db::Query diaryQuery{ADOConnection1, QStringLiteral("select * from diary")};
    db::Query awakeQuery{ADOConnection1, QStringLiteral("select * from awake")};
    db::Query mailQuery{ADOConnection1, QStringLiteral("select * from mail where kind='0' order by [date] desc")};
    db::Query linksQuery{ADOConnection1, QStringLiteral("select * from links")};
    db::Query linkmanQuery{ADOConnection1, QStringLiteral("select * from linkman")};
    db::Query docQuery{ADOConnection1, QStringLiteral("select * from doc where kind='Music'")};
    // The player's playlist; the player replaces its statement at start-up.
    db::Query playQuery{ADOConnection1, QStringLiteral("select * from doc where kind='Music'")};
    db::Query MsgIDQuery{ADOConnection1, QStringLiteral("select * from mailid")};
    // The staff directory's two tables, in their own row order.
    db::Query departmentT{ADOConnection1, QStringLiteral("select * from T_department")};
    db::Query userT{ADOConnection1, QStringLiteral("select * from T_user")};
    db::Query msgQuery{ADOConnection1, QStringLiteral("select * from message where kind='1'")};
    db::Query netDocQuery{ADOConnection1, QStringLiteral("select * from netdoc")};
    db::Query downQuery{ADOConnection1, QStringLiteral("select * from download")};

    // Scratch queries (no data source).
    db::Query ExecQuery{ADOConnection1, QStringLiteral("select * from awake where 1=2")};
    db::Query ExecQuery2{ADOConnection1, QStringLiteral("select * from awake where 1=2")};

    // Record pages: closed until their page is first shown.
    db::Query TPlanQuery{ADOConnection1, QStringLiteral("select top 20 * from T_Plan order by id desc")};
    db::Query TDiaryQuery{ADOConnection1, QStringLiteral("select top 20 * from T_diary order by id desc")};
    db::Query TDutyQuery{ADOConnection1, QStringLiteral("select top 20 * from T_duty order by id desc")};
    db::Query TLeaveQuery{ADOConnection1, QStringLiteral("select top 20 * from T_leave order by id desc")};
    db::Query TEvectionQuery{ADOConnection1, QStringLiteral("select top 20 * from T_evection order by id desc")};
    db::Query TExpenseQuery{ADOConnection1, QStringLiteral("select top 20 * from T_expense order by id desc")};
    db::Query TAssetQuery{ADOConnection1, QStringLiteral("select top 20 * from T_asset order by id desc")};
    db::Query TthingsQuery{ADOConnection1, QStringLiteral("select top 20 * from T_things order by id desc")};
    db::Query TuseThingsQuery{ADOConnection1, QStringLiteral("select top 20 * from T_use_things order by id desc")};
    db::Query TAppointQuery{ADOConnection1, QStringLiteral("select top 20 * from T_appoint order by id desc")};
    db::Query TDocQuery{ADOConnection1, QStringLiteral("select top 20 * from T_doc order by id desc")};
    db::Query TFinanceQuery{ADOConnection1, QStringLiteral("select top 20 * from T_finance order by id desc")};
    db::Query TPayQuery{ADOConnection1, QStringLiteral("select top 100 * from T_pay order by id desc")};
    db::Query TPayInfoQuery{ADOConnection1, QStringLiteral("select top 100 * from T_payInfo order by id desc")};
    db::Query TEmployeeQuery{ADOConnection1, QStringLiteral("select top 100 * from T_employee order by id desc")};
    db::Query TExamineQuery{ADOConnection1, QStringLiteral("select top 100 * from T_Examine order by id desc")};

    db::DataSource planDS{planQuery};
    db::DataSource appointDS{appointQuery};
    db::DataSource memoDS{memoQuery};
    db::DataSource diaryDS{diaryQuery};
    db::DataSource awakeDS{awakeQuery};
    db::DataSource mailDS{mailQuery};
    db::DataSource linksDS{linksQuery};
    db::DataSource linkmanDS{linkmanQuery};
    db::DataSource docDS{docQuery};
    db::DataSource playDS{playQuery};
    db::DataSource MsgIDDS{MsgIDQuery};
    db::DataSource departmentDS{departmentT};
    db::DataSource userDS{userT};
    db::DataSource msgDS{msgQuery};
    db::DataSource netDocDS{netDocQuery};
    db::DataSource downDS{downQuery};
    db::DataSource TPlanDS{TPlanQuery};
    db::DataSource TDiaryDS{TDiaryQuery};
    db::DataSource TDutyDS{TDutyQuery};
    db::DataSource TLeaveDS{TLeaveQuery};
    db::DataSource TEvectionDS{TEvectionQuery};
    db::DataSource TExpenseDS{TExpenseQuery};
    db::DataSource TAssetDS{TAssetQuery};
    db::DataSource TthingsDS{TthingsQuery};
    db::DataSource TuseThingsDS{TuseThingsQuery};
    db::DataSource TAppointDS{TAppointQuery};
    db::DataSource TDocDS{TDocQuery};
    db::DataSource TFinanceDS{TFinanceQuery};
    db::DataSource TPayDS{TPayQuery};
    db::DataSource TPayInfoDS{TPayInfoQuery};
    db::DataSource TEmployeeDS{TEmployeeQuery};
    db::DataSource TExamineDS{TExamineQuery};

private:
    TDataM();

    std::vector<db::Query *> dataSets_;
};

// The one data module of the process, made at start-up before the main window. Worker threads
// read it while the GUI thread sets and clears it: the pointer is published atomically, and a
// worker reads it once and keeps what it read.
class DataModulePointer {
public:
    DataModulePointer &operator=(TDataM *module)
    {
        module_.store(module, std::memory_order_release);
        return *this;
    }
    operator TDataM *() const { return module_.load(std::memory_order_acquire); }
    TDataM *operator->() const { return *this; }

private:
    std::atomic<TDataM *> module_{nullptr};
};
extern DataModulePointer DataM;
