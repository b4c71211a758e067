#pragma once
// The asking side of the shared-resource search: one search at a time (TSearchResThread) asks the
// colleagues of the staff directory one after another which of their shared resources match a
// kind and a keyword, and each hit goes into `netdoc` on the GUI thread (AddSearchHit). A
// colleague who stays silent is left after one reply time-out, and one who goes on answering is
// left after a bound of hits or of time, with a status that says so: the search goes on with the
// next.

#include "client/core/StaffDirectory.h"
#include "platform/thread/WorkerGroup.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace db {
class Connection;
}

// One row of `netdoc`.
struct NetDocHit {
    QString title;
    QString length;  // SizeText of the size
    QString kind;
    QString Author;  // "(" + department + ")" + name, from the asker's directory
    qint64 downcount = 0;
    QString ip;
};

// A hit line as the asker reads it; false when it is not one ("RpSearchRes;Ret=1;" + title + ";"
// + size + ";" + kind + ";" + downcount, the size ASCII digits).
bool ParseSearchHit(const QString &line, NetDocHit &hit);

struct ResourceSearchOptions {
    db::Connection *connection = nullptr;
    // The colleagues' command port (tests give each address one of its own).
    std::function<quint16(const QString &ip)> portFor;
    int userPauseMs = 300;
    int hitPauseMs = 300;
    // One colleague's answer ends after this many hits or this long, whatever it still sends,
    // so that an endless answer cannot hold the search (and with it the next one).
    int maxHitsPerUser = 1000;
    int userAnswerLimitMs = 60000;
    // Status-bar texts; any thread.
    std::function<void(const QString &)> status;
    // GUI thread: `netdoc` has been emptied for a new search; a hit to append (AddSearchHit's
    // work; by default an insert on `connection`); the search has ended.
    std::function<void()> cleared;
    std::function<void(const NetDocHit &)> addHit;
    std::function<void()> finished;
};

// SearchUserResources: asks one colleague and hands each hit to `hit` (on the calling thread).
void SearchUserResources(const StaffMember &user, const QString &kind, const QString &keyword,
                         const ResourceSearchOptions &options, const std::function<void(const NetDocHit &)> &hit);

class ResourceSearch {
public:
    explicit ResourceSearch(ResourceSearchOptions options);
    ~ResourceSearch();
    ResourceSearch(const ResourceSearch &) = delete;
    ResourceSearch &operator=(const ResourceSearch &) = delete;

    // GUI thread. Nothing when a search runs; else empties `netdoc` and starts the search of all
    // colleagues, or of those named `author` when one is given. True when one started.
    bool StartResourceSearch(const QString &Kind, const QString &Keyword, const std::optional<QString> &author = {});
    bool running() const;
    // Waits at most `ms` for the running search; true when none is left.
    bool waitForEnd(int ms);

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
    // The search thread; declared last, so that it is joined before the rest goes.
    workers::Group thread_;
};
