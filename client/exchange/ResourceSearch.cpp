/*
 * Runs one resource search on a thread of its own: it empties `netdoc`, reads the staff directory,
 * asks the colleagues one after another over a peer connection, and passes each parsed hit to the
 * GUI thread for storing. The options sit in a shared block that the search thread and its queued
 * GUI calls hold as well. AppClosing is tested between colleagues and between answer lines, so
 * closing the program ends a search early.
 */
#include "client/exchange/ResourceSearch.h"

#include "client/core/Globals.h"
#include "client/core/Helpers.h"
#include "client/exchange/PeerSender.h"
#include "client/exchange/PeerWire.h"
#include "client/exchange/SharedResources.h"
#include "platform/db/Query.h"
#include "platform/locale/Locale.h"
#include "platform/thread/GuiThread.h"

#include <QElapsedTimer>
#include <QTime>

#include <chrono>
#include <thread>

namespace {

void insertHit(db::Connection &connection, const NetDocHit &hit)
{
    db::Query q(connection, QStringLiteral("insert into netdoc (title, length, kind, Author, downcount, ip) "
                                           "values (:title, :length, :kind, :author, :downcount, :ip)"));
    q.bind(QStringLiteral("title"), hit.title);
    q.bind(QStringLiteral("length"), hit.length);
    q.bind(QStringLiteral("kind"), hit.kind);
    q.bind(QStringLiteral("author"), hit.Author);
    q.bind(QStringLiteral("downcount"), hit.downcount);
    q.bind(QStringLiteral("ip"), hit.ip);
    q.ExecSQL();  // a hit that cannot be stored is lost
}

}  // namespace

// Fields are cut from the front, and what is left after the kind is the count. For
// "RpSearchRes;Ret=1;Map;2048;Book;7" the first two cuts drop the prefix, then the title is "Map",
// the size "2048", the kind "Book" and the count "7". A size that does not parse rejects the line
// with title and kind already written, so pass a fresh `hit`. A bad count only becomes 0.
bool ParseSearchHit(const QString &line, NetDocHit &hit)
{
    if (!line.startsWith(QLatin1String("RpSearchRes;Ret=1;")))
        return false;
    QString rest = line;
    CutField(rest);
    CutField(rest);
    hit.title = CutField(rest);
    const QString size = CutField(rest);
    hit.kind = CutField(rest);
    const QString count = rest;
    qint32 bytes = 0;
    if (!FileChunkStream::parseSize(size, bytes))
        return false;
    hit.length = SizeText(QString::number(bytes));
    hit.downcount = IsDecimalCount(count) ? count.toLongLong() : 0;
    return true;
}

void SearchUserResources(const StaffMember &user, const QString &kind, const QString &keyword,
                         const ResourceSearchOptions &options, const std::function<void(const NetDocHit &)> &hit)
{
    const QString author = QLatin1Char('(') + user.department + QLatin1Char(')') + user.name;
    auto status = [&](const QString &text) {
        if (options.status)
            options.status(text);
    };
    PeerSender sender(SenderKind::ResourceSearch);
    if (options.portFor)
        sender.setPeerPortFor(options.portFor);
    status(QStringLiteral("Search......"));
    if (!sender.connect(user.ip)) {
        status(QStringLiteral("Prompted: ") + author + QStringLiteral(" is not online"));
        return;
    }
    if (!sender.writeLine(SearchRequestLine(PeerLabel(), kind, keyword))) {
        sender.disconnect();
        return;
    }
    status(QStringLiteral("Search......"));
    QElapsedTimer answering;
    answering.start();
    int hits = 0;
    // The time bound is tested between lines, so a read already waiting can run past it. With the
    // default pause of 300 ms after each hit, the 60000 ms are used up after about 200 hits,
    // before the bound of 1000 hits is reached.
    while (!AppClosing) {
        // Nor on one that never stops: the rest of its answer is left unread.
        if (answering.hasExpired(options.userAnswerLimitMs)) {
            status(QStringLiteral("Prompted: ") + author
                   + QStringLiteral(" answered for more than %1 seconds, the rest were left")
                         .arg(options.userAnswerLimitMs / 1000));
            break;
        }
        QString line;
        // A colleague who says nothing for a whole reply time-out is done: the search must not
        // wait on one silent peer.
        if (sender.readReply(line) != net::TcpConnection::LineResult::Line || sender.endsAnswer(line))
            break;
        NetDocHit h;
        // Skipped lines do not count as hits, so a stream of them is ended by the time bound, not
        // by the hit bound.
        if (!sender.accepts(line) || !ParseSearchHit(line, h))
            continue;
        // Tested before the hit is handed on: with a bound of 1000, the 1001st hit brings the
        // status text, while exactly 1000 hits end without one.
        if (hits == options.maxHitsPerUser) {
            status(QStringLiteral("Prompted: ") + author
                   + QStringLiteral(" sent more than %1 results, the rest were left").arg(options.maxHitsPerUser));
            break;
        }
        h.Author = author;
        h.ip = user.ip;
        hit(h);
        ++hits;
        PacingPause(options.hitPauseMs);
    }
    sender.disconnect();
}

// Held through shared_ptr by the search object, its thread and the calls queued for the GUI
// thread, so a queued call still finds the options after the search object is gone.
struct ResourceSearch::Shared {
    explicit Shared(ResourceSearchOptions o) : options(std::move(o)) {}
    ResourceSearchOptions options;
    void status(const QString &text) const
    {
        if (options.status)
            options.status(text);
    }
};

ResourceSearch::ResourceSearch(ResourceSearchOptions options) : shared_(std::make_shared<Shared>(std::move(options)))
{
}

ResourceSearch::~ResourceSearch() = default;

bool ResourceSearch::running() const
{
    return thread_.running() > 0;
}

bool ResourceSearch::waitForEnd(int ms)
{
    return thread_.waitAll(std::chrono::milliseconds(ms));
}

// The old rows are deleted and `cleared` is called before the thread starts, so the delete cannot
// take hits of the new search with it.
bool ResourceSearch::StartResourceSearch(const QString &Kind, const QString &Keyword, const std::optional<QString> &author)
{
    // Started on the GUI thread only: nothing else starts a search between this test and the start.
    if (running())
        return false;
    const auto &o = shared_->options;
    db::Query(*o.connection, QStringLiteral("delete from netdoc")).ExecSQL();
    if (o.cleared)
        o.cleared();
    return thread_.start([shared = shared_, Kind, Keyword, author] {
        const auto &o = shared->options;
        QList<StaffMember> users;
        ReadStaff(*o.connection, &users);
        // Matches the bare name, without the department, so colleagues who share a name are all
        // asked.
        if (author) {
            QList<StaffMember> chosen;
            for (const StaffMember &u : users) {
                if (u.name == *author)
                    chosen << u;
            }
            users = chosen;
        }
        if (users.isEmpty()) {
            shared->status(QStringLiteral("Did not find the Sharing of resources!"));
        } else {
            for (const StaffMember &user : users) {
                if (AppClosing)
                    break;
                // Waiting for the GUI thread stores the hits in the order they came, and the pause
                // after a hit begins only once it is stored.
                SearchUserResources(user, Kind, Keyword, o, [&](const NetDocHit &hit) {
                    // AddSearchHit: netdoc is written on the GUI thread only.
                    gui_thread::runAndWait([shared, hit] {
                        const auto &o = shared->options;
                        if (o.addHit)
                            o.addHit(hit);
                        else
                            insertHit(*o.connection, hit);
                    });
                });
                PacingPause(o.userPauseMs);
            }
            shared->status(locale_fmt::TimeToStr(QTime::currentTime()) + QStringLiteral(" Search finished!"));
        }
        // Reached also when nobody was found or the program is closing. It is posted without
        // waiting, so the thread can end while the call is still queued.
        gui_thread::post([shared] {
            if (shared->options.finished)
                shared->options.finished();
        });
    });
}
