#pragma once
// A workstation's database after several years of use, for the benches that compare a page or the
// start on it with the same build on an empty database: 100,000 mails over four years (most in
// the inbox, then sent, outbox and drafts), 20,000 short messages, 10,000 rows each of personal
// plans, the mood diary and memos, and 100,000 work plans in the record table of the work plan
// page. Texts are of the lengths users write; the rows go in by plain SQLite in one transaction,
// in the order of their dates, as years of use would have added them.

#include <sqlite3.h>

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

namespace history {

struct Sizes {
    int mails = 100000;
    int messages = 20000;
    int personalRows = 10000;  // each of plan, diary and workMemo
    int recordRows = 100000;   // T_Plan
};

namespace detail {

inline bool exec(sqlite3 *db, const char *sql)
{
    char *message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    std::fprintf(stderr, "history fill: %s: %s\n", sql, message ? message : "?");
    sqlite3_free(message);
    return false;
}

// Inserts `count` rows through one statement; `bind` sets row i's parameters.
template <typename Bind>
bool insertRows(sqlite3 *db, const char *sql, int count, Bind bind)
{
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "history fill: %s: %s\n", sql, sqlite3_errmsg(db));
        return false;
    }
    bool ok = true;
    for (int i = 0; i < count && ok; ++i) {
        bind(stmt, i);
        ok = sqlite3_step(stmt) == SQLITE_DONE;
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
    if (!ok)
        std::fprintf(stderr, "history fill: %s: %s\n", sql, sqlite3_errmsg(db));
    sqlite3_finalize(stmt);
    return ok;
}

inline void text(sqlite3_stmt *stmt, int at, const std::string &value)
{
    sqlite3_bind_text(stmt, at, value.c_str(), int(value.size()), SQLITE_TRANSIENT);
}

// The moment of row i of n, spread evenly over four years up to 2026-12-16.
inline std::tm momentOf(int i, int n)
{
    const std::time_t end = 1797379200;  // 2026-12-16 00:00 UTC
    const std::time_t span = std::time_t(4) * 365 * 24 * 3600;
    const std::time_t at = end - span + std::time_t(double(span) * i / (n > 1 ? n - 1 : 1));
    std::tm tm{};
    gmtime_r(&at, &tm);
    return tm;
}

inline std::string format(const std::tm &tm, const char *pattern)
{
    char buffer[64];
    std::strftime(buffer, sizeof buffer, pattern, &tm);
    return buffer;
}

// A text of about `length` bytes that differs from row to row.
inline std::string prose(int i, std::size_t length)
{
    static const std::string words[] = {"季度", "报告",   "meeting", "预算",     "客户", "schedule",
                                        "项目", "review", "合同",    "delivery", "培训", "notes"};
    std::string out;
    for (int w = i; out.size() < length; w = w * 7 + 3)
        out += words[std::size_t(w) % 12] + ' ';
    return out;
}

}  // namespace detail

// Fills an existing database made from the schema; false, with the reason on stderr, on failure.
inline bool fill(const std::string &databasePath, const Sizes &sizes = {})
{
    using namespace detail;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(databasePath.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "history fill: cannot open %s\n", databasePath.c_str());
        sqlite3_close(db);
        return false;
    }
    bool ok = exec(db, "BEGIN IMMEDIATE");
    // Folders: 80 % inbox, 15 % sent, then outbox and drafts; the newest 50 inbox mails unread.
    ok = ok
         && insertRows(db,
                       "insert into mail (kind, \"from\", \"to\", subject, content, \"date\", size, attach, "
                       "ReadFlag) values (?1, ?2, ?3, ?4, ?5, ?6, ?7, '', ?8)",
                       sizes.mails, [&](sqlite3_stmt *s, int i) {
                           const int r = i % 20;
                           const char *kind = r < 16 ? "0" : r < 19 ? "2" : i % 2 ? "1" : "3";
                           text(s, 1, kind);
                           text(s, 2,
                                "同事" + std::to_string(i % 300) + " <c" + std::to_string(i % 300) + "@example.org>");
                           text(s, 3, "me@example.org");
                           text(s, 4, "主题 " + std::to_string(i) + " " + prose(i, 30));
                           text(s, 5, prose(i, 1500));
                           text(s, 6, format(momentOf(i, sizes.mails), "%m-%d-%Y %H:%M:%S"));
                           sqlite3_bind_int(s, 7, 2 + i % 400);
                           text(s, 8, i >= sizes.mails - 50 ? "New" : "");
                       });
    ok = ok
         && insertRows(db,
                       "insert into message (name, ip, \"time\", content, kind, state) values (?1, ?2, ?3, ?4, ?5, ?6)",
                       sizes.messages, [&](sqlite3_stmt *s, int i) {
                           text(s, 1, "同事" + std::to_string(i % 300));
                           text(s, 2, "10.0." + std::to_string(i % 250) + ".1");
                           text(s, 3, format(momentOf(i, sizes.messages), "%Y-%m-%d %H:%M:%S"));
                           text(s, 4, prose(i, 80));
                           text(s, 5, i % 3 ? "1" : "2");
                           text(s, 6, i >= sizes.messages - 20 ? "新" : "已读");
                       });
    ok = ok
         && insertRows(db, "insert into plan (NAME, FROMDATE, TODATE, AUTHOR, CONTENT) values (?1, ?2, ?3, ?4, ?5)",
                       sizes.personalRows, [&](sqlite3_stmt *s, int i) {
                           const std::tm tm = momentOf(i, sizes.personalRows);
                           text(s, 1, "计划 " + std::to_string(i));
                           text(s, 2, format(tm, "%Y-%m-%d"));
                           text(s, 3, format(tm, "%Y-%m-%d"));
                           text(s, 4, "me");
                           text(s, 5, prose(i, 200));
                       });
    ok = ok
         && insertRows(db, "insert into diary (\"DATE\", \"TIME\", WEATHER, HEART, CONTENT) values (?1, ?2, ?3, ?4, ?5)",
                       sizes.personalRows, [&](sqlite3_stmt *s, int i) {
                           const std::tm tm = momentOf(i, sizes.personalRows);
                           text(s, 1, format(tm, "%Y-%m-%d"));
                           text(s, 2, format(tm, "%H:%M:%S"));
                           text(s, 3, i % 2 ? "晴" : "雨");
                           text(s, 4, i % 3 ? "好" : "一般");
                           text(s, 5, prose(i, 300));
                       });
    ok = ok
         && insertRows(db, "insert into workMemo (TITLE, CONTENT, \"DATE\") values (?1, ?2, ?3)", sizes.personalRows,
                       [&](sqlite3_stmt *s, int i) {
                           text(s, 1, "备忘 " + std::to_string(i));
                           text(s, 2, prose(i, 200));
                           text(s, 3, format(momentOf(i, sizes.personalRows), "%Y-%m-%d"));
                       });
    ok = ok
         && insertRows(db,
                       "insert into T_Plan (planname, fromdate, todate, department, name, content, summarize, "
                       "MsgID, sendto, sendstate) values (?1, ?2, ?3, ?4, ?5, ?6, '', ?7, '', ?8)",
                       sizes.recordRows, [&](sqlite3_stmt *s, int i) {
                           const std::tm tm = momentOf(i, sizes.recordRows);
                           text(s, 1, "工作计划 " + std::to_string(i));
                           text(s, 2, format(tm, "%Y-%m-%d"));
                           text(s, 3, format(tm, "%Y-%m-%d"));
                           text(s, 4, "部门" + std::to_string(i % 12));
                           text(s, 5, "同事" + std::to_string(i % 300));
                           text(s, 6, prose(i, 250));
                           text(s, 7, "msg" + std::to_string(i));
                           text(s, 8, i >= sizes.recordRows - 5 ? "新" : "已读");
                       });
    ok = ok && exec(db, "COMMIT");
    sqlite3_close(db);
    return ok;
}

}  // namespace history
