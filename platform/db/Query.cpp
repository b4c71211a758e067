#include "platform/db/Query.h"

#include "platform/db/JetDialect.h"
#include "platform/db/Statement.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace db {

namespace {

QString quoted(const QString &name)
{
    QString text = name;
    text.replace(QLatin1Char('"'), QLatin1StringView("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QString unquoted(const QString &name)
{
    if (name.size() >= 2
        && ((name.front() == QLatin1Char('[') && name.back() == QLatin1Char(']'))
            || (name.front() == QLatin1Char('"') && name.back() == QLatin1Char('"'))))
        return name.mid(1, name.size() - 2);
    return name;
}

// The blanks and word characters of a statement's keywords: ASCII, as SQLite's.
bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f';
}

bool isWordChar(QChar c)
{
    return c.unicode() < 0x80 && (c.isLetterOrNumber() || c == u'_');
}

// Reads the few shapes of statement text that formOf tells apart. By hand: a regular expression
// is compiled at its first match, the start's first dataset, and took longer there than opening
// all of the start's datasets.
class StatementScan {
public:
    explicit StatementScan(QStringView text) : text_(text) {}

    // The first position from `at` on that is not a blank.
    qsizetype skipBlanks(qsizetype at) const
    {
        while (at < text_.size() && isBlank(text_[at]))
            ++at;
        return at;
    }
    bool blankAt(qsizetype at) const { return at < text_.size() && isBlank(text_[at]); }
    // `word` in any case at `at`, not run on by a word character.
    bool wordAt(qsizetype at, QLatin1StringView word) const
    {
        const qsizetype end = at + word.size();
        return end <= text_.size() && text_.sliced(at, word.size()).compare(word, Qt::CaseInsensitive) == 0
               && (end == text_.size() || !isWordChar(text_[end]));
    }
    // The end of a table name at `at`: [bracketed], "quoted" or a plain identifier; -1 for none.
    qsizetype tableEnd(qsizetype at) const
    {
        if (at >= text_.size())
            return -1;
        const QChar first = text_[at];
        if (first == u'[' || first == u'"') {
            const qsizetype close = text_.indexOf(first == u'[' ? u']' : u'"', at + 1);
            return close > at + 1 ? close + 1 : -1;
        }
        if (!(first == u'_' || (first.unicode() < 0x80 && first.isLetter())))
            return -1;
        qsizetype end = at + 1;
        while (end < text_.size() && isWordChar(text_[end]))
            ++end;
        return end;
    }
    // What may follow the table: a where, order by or limit and anything after it (true, and
    // that is the rest), or at most a semicolon between blanks (true, no rest).
    bool endsAfterTable(qsizetype at, bool *hasRest) const
    {
        const qsizetype word = skipBlanks(at);
        *hasRest = word > at
                   && (wordAt(word, QLatin1StringView("where")) || wordAt(word, QLatin1StringView("order"))
                       || wordAt(word, QLatin1StringView("limit")));
        if (*hasRest)
            return true;
        qsizetype end = word;
        if (end < text_.size() && text_[end] == u';')
            ++end;
        return skipBlanks(end) == text_.size();
    }

private:
    QStringView text_;
};

// A select of plain columns (no brackets: no function, no sub-select) from one table, with at
// most a where, order by and limit: its rows are rows of that table and can be edited by rowid.
struct EditableSelect {
    QStringView columns, table, rest;
};

std::optional<EditableSelect> editableSelect(QStringView sql)
{
    const StatementScan scan(sql);
    const qsizetype select = scan.skipBlanks(0);
    if (!scan.wordAt(select, QLatin1StringView("select")) || !scan.blankAt(select + 6))
        return std::nullopt;
    const qsizetype columns = scan.skipBlanks(select + 6);
    if (scan.wordAt(columns, QLatin1StringView("distinct")) || scan.wordAt(columns, QLatin1StringView("all")))
        return std::nullopt;
    // The columns end at the first " from " after which a table and a fitting end follow.
    for (qsizetype end = columns + 1; end < sql.size(); ++end) {
        const QChar c = sql[end - 1];
        if (c == u'(' || c == u')')
            break;
        if (!scan.blankAt(end))
            continue;
        const qsizetype from = scan.skipBlanks(end);
        if (!scan.wordAt(from, QLatin1StringView("from")) || !scan.blankAt(from + 4))
            continue;
        const qsizetype table = scan.skipBlanks(from + 4);
        const qsizetype tableEnd = scan.tableEnd(table);
        bool hasRest = false;
        if (tableEnd < 0 || !scan.endsAfterTable(tableEnd, &hasRest))
            continue;
        return EditableSelect{sql.sliced(columns, end - columns), sql.sliced(table, tableEnd - table),
                              hasRest ? sql.sliced(tableEnd) : QStringView()};
    }
    return std::nullopt;
}

// A where, order by or limit that makes the rows no longer one table's.
bool joinsOrGroups(QStringView rest)
{
    const StatementScan scan(rest);
    for (qsizetype at = 0; at < rest.size(); ++at) {
        if (at > 0 && isWordChar(rest[at - 1]))
            continue;
        for (const char *word : {"having", "union", "intersect", "except", "join"}) {
            if (scan.wordAt(at, QLatin1StringView(word)))
                return true;
        }
        if (rest.sliced(at).startsWith(QLatin1StringView("group"), Qt::CaseInsensitive) && scan.blankAt(at + 5)
            && scan.wordAt(scan.skipBlanks(at + 5), QLatin1StringView("by")))
            return true;
    }
    return false;
}

// Where the top-level words "order by" and "limit" begin in the rest of a select (-1 for none),
// outside texts, quoted names and parentheses.
struct RestClauses {
    qsizetype order = -1, limit = -1;
};

RestClauses clausesOf(QStringView rest)
{
    const StatementScan scan(rest);
    RestClauses found;
    int depth = 0;
    for (qsizetype at = 0; at < rest.size(); ++at) {
        const QChar c = rest[at];
        if (c == u'\'' || c == u'"' || c == u'[') {
            const qsizetype close = rest.indexOf(c == u'[' ? u']' : c, at + 1);
            if (close < 0)
                break;
            at = close;
            continue;
        }
        if (c == u'(' || c == u')') {
            depth += c == u'(' ? 1 : -1;
            continue;
        }
        if (depth > 0 || (at > 0 && isWordChar(rest[at - 1])))
            continue;
        if (found.order < 0 && scan.wordAt(at, QLatin1StringView("order")) && scan.blankAt(at + 5)
            && scan.wordAt(scan.skipBlanks(at + 5), QLatin1StringView("by")))
            found.order = at;
        else if (found.limit < 0 && scan.wordAt(at, QLatin1StringView("limit")))
            found.limit = at;
    }
    return found;
}

// The rest of an editable select in a fixed order: without an order of its own, the table's
// (rowid), as a scan of the table gives it. Without it the order would follow whichever index
// the planner takes for the filter, and the rowids alone (fetching on demand) would come from
// any index at all, so that a new index could reorder what a page shows.
QString inTableOrder(QStringView rest)
{
    const RestClauses clauses = clausesOf(rest);
    if (clauses.order >= 0)
        return rest.toString();
    const qsizetype limit = clauses.limit < 0 ? rest.size() : clauses.limit;
    return rest.first(limit).toString() + QStringLiteral(" order by rowid ") + rest.sliced(limit).toString();
}

// What a statement's text becomes before it is prepared: SQLite's dialect and, for a select of
// one table's rows, the table and the form that also reads each row's rowid.
struct StatementForm {
    QByteArray sql;  // in UTF-8, as prepared
    QString table;
    QByteArray withRowid;  // prepared instead of sql when rows are wanted of an editable select
    // Fetching on demand: the rowids of the rows in the statement's order, and the fields of up
    // to FetchWindow rows given by their rowids (parameters in order, NULL for none).
    QByteArray rowids;
    QByteArray fetch;
    // The count of the rows of a statement without a limit of its own (its filter alone); empty
    // for one with a limit, whose rowids are read whole.
    QByteArray count;
};

// The rows fetched at once on demand: a grid's page and more, one statement kept by the handle.
constexpr int FetchWindow = 128;
// The rowids read at Open when fetching on demand: the first screens of a grid and more; the
// rest follow as they are reached.
constexpr int OrderWindow = 256;

StatementForm formOf(const QString &text)
{
    StatementForm form;
    const QString sql = translateJet(text);
    form.sql = sql.toUtf8();
    const std::optional<EditableSelect> select = editableSelect(sql);
    if (select && !joinsOrGroups(select->rest)) {
        form.table = unquoted(select->table.toString());
        const QString rest = inTableOrder(select->rest);
        QString withRowid = QStringLiteral("select rowid, ");
        for (const QStringView part : {select->columns, QStringView(u" from "), select->table})
            withRowid += part;
        form.withRowid = (withRowid + rest).toUtf8();
        form.rowids = (QStringLiteral("select rowid from ") + select->table.toString() + rest).toUtf8();
        QString fetch = QStringLiteral("select rowid, ");
        for (const QStringView part : {select->columns, QStringView(u" from "), select->table})
            fetch += part;
        fetch += QStringLiteral(" where rowid in (?") + QStringLiteral(",?").repeated(FetchWindow - 1) + QLatin1Char(')');
        form.fetch = fetch.toUtf8();
        const RestClauses clauses = clausesOf(select->rest);
        if (clauses.limit < 0) {
            QStringView filter = clauses.order < 0 ? select->rest : select->rest.first(clauses.order);
            while (!filter.isEmpty() && (isBlank(filter.back()) || filter.back() == u';'))
                filter.chop(1);
            QString count = QStringLiteral("select count(*) from ");
            for (const QStringView part : {select->table, filter})
                count += part;
            form.count = count.toUtf8();
        }
    }
    return form;
}

// The program runs the same few hundred statement texts over and over: their forms are kept.
StatementForm cachedFormOf(const QString &text)
{
    static std::mutex mutex;
    static QHash<QString, StatementForm> cache;
    {
        std::lock_guard lock(mutex);
        const auto it = cache.constFind(text);
        if (it != cache.constEnd())
            return *it;
    }
    StatementForm form = formOf(text);
    std::lock_guard lock(mutex);
    if (cache.size() >= 512)
        cache.clear();
    cache.insert(text, form);
    return form;
}

// The fields of a statement's rows, looked up by name as spelled and in lower case (so that
// the usual lookup, the name as the statement spells it, needs no case folding); a repeated
// name counts as its first column. Kept per statement text, and checked against the
// statement's own column names each time (a changed table gives changed names).
struct FieldSet {
    QList<QByteArray> utf8;
    QStringList names;
    QHash<QString, int> index;
};

FieldSet fieldsOf(sqlite3_stmt *stmt, int first)
{
    static std::mutex mutex;
    static QHash<QByteArray, FieldSet> cache;
    const QByteArray key(sqlite3_sql(stmt));
    const int columns = sqlite3_column_count(stmt);
    {
        std::lock_guard lock(mutex);
        const auto it = cache.constFind(key);
        if (it != cache.constEnd() && it->utf8.size() == columns - first) {
            bool same = true;
            for (int c = first; c < columns && same; ++c)
                same = it->utf8[c - first] == sqlite3_column_name(stmt, c);
            if (same)
                return *it;
        }
    }
    FieldSet set;
    for (int c = first; c < columns; ++c) {
        const QByteArray utf8(sqlite3_column_name(stmt, c));
        const QString name = QString::fromUtf8(utf8);
        const int at = int(set.names.size());
        if (!set.index.contains(name.toLower()))
            set.index.insert(name.toLower(), at);
        if (!set.index.contains(name))
            set.index.insert(name, at);
        set.utf8 << utf8;
        set.names << name;
    }
    std::lock_guard lock(mutex);
    if (cache.size() >= 512)
        cache.clear();
    cache.insert(key, set);
    return set;
}

// The texts of the statement Post runs for a table's row: the insert or the update of the
// changed fields, their values as parameters :v0, :v1, ... in that order (and :rowid last for an
// update), plain and with the row given back. The same few are made for every row a thread
// stores, so each thread keeps the ones it made.
struct PostKey {
    QString table;
    QStringList fields;
    QList<int> changed;  // the columns set, in order
    bool insert = false;
    bool operator==(const PostKey &) const = default;
};

size_t qHash(const PostKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.table, key.fields, key.changed, key.insert);
}

struct PostText {
    QString plain;
    QByteArray returning;  // prepared as it stands
};

const PostText &postTextOf(const PostKey &key)
{
    thread_local QHash<PostKey, PostText> texts;
    const auto it = texts.constFind(key);
    if (it != texts.constEnd())
        return *it;
    QStringList names, marks;
    for (const int c : key.changed) {
        names << quoted(key.fields[c]);
        marks << QStringLiteral(":v") + QString::number(marks.size());
    }
    PostText text;
    if (key.insert) {
        text.plain = names.isEmpty() ? QStringLiteral("insert into %1 default values").arg(quoted(key.table))
                                     : QStringLiteral("insert into %1 (%2) values (%3)")
                                           .arg(quoted(key.table), names.join(u','), marks.join(u','));
    } else {
        QStringList sets;
        for (qsizetype i = 0; i < names.size(); ++i)
            sets << names[i] + QLatin1Char('=') + marks[i];
        text.plain = QStringLiteral("update %1 set %2 where rowid=:rowid").arg(quoted(key.table), sets.join(u','));
    }
    QStringList columns{QStringLiteral("rowid")};
    for (const QString &f : key.fields)
        columns << quoted(f);
    text.returning = formOf(text.plain + QStringLiteral(" returning ") + columns.join(u',')).sql;
    if (texts.size() >= 64)
        texts.clear();
    return *texts.emplace(key, std::move(text));
}

}  // namespace

QString singleTableOf(const QString &select)
{
    return cachedFormOf(select).table;
}

Query::Query(Connection &connection, const QString &sql) : connection_(&connection), sql_(sql)
{
}

Query::~Query() = default;

bool Query::fail(const QString &error)
{
    error_ = error;
    return false;
}

void Query::setSQL(const QString &sql)
{
    Close();
    sql_ = sql;
    bindings_.clear();
}

void Query::bind(const QString &name, const QVariant &value)
{
    QString key = name.toLower();
    if (key.startsWith(QLatin1Char(':')))
        key.remove(0, 1);
    bindings_.insert(key, value);
}

void Query::clearBindings()
{
    bindings_.clear();
}

void Query::clearSnapshot()
{
    fields_.clear();
    fieldIndex_.clear();
    rows_.clear();
    rowids_.clear();
    unread_ = 0;
    if (order_)
        order_->end();
    fetchSql_.clear();
    unreadSql_.clear();
    unreadBindings_.clear();
    table_.clear();
    buffer_.clear();
    changed_.clear();
    current_ = -1;
    eof_ = bof_ = true;
}

bool Query::Open()
{
    if (observer_)
        observer_->queryAboutToReset();
    clearSnapshot();
    state_ = DataSetState::Inactive;
    const bool ok = run(true);
    if (ok) {
        state_ = DataSetState::Browse;
        if (rowCount() > 0) {
            current_ = 0;
            eof_ = false;
        }
    } else {
        clearSnapshot();
    }
    if (observer_) {
        observer_->queryReset();
        // A deferred read makes the first row current once it is read, as Open does.
        if (unreadSql_.isEmpty())
            observer_->queryCurrentChanged(current_);
    }
    return ok;
}

bool Query::ExecSQL()
{
    return run(false);
}

bool Query::run(bool wantRows)
{
    error_.clear();
    rowsAffected_ = 0;
    Lease lease(*connection_);
    if (!lease.handle())
        return fail(lease.error());
    const StatementForm form = cachedFormOf(sql_);
    const QString table = wantRows ? form.table : QString();
    if (onDemand_ && !table.isEmpty())
        return readRowids(lease, form.rowids, form.fetch, table);
    Statement stmt = prepare(lease, table.isEmpty() ? form.sql : form.withRowid, bindings_, &error_);
    if (!stmt)
        return false;
    int rc;
    if (!wantRows) {
        while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE)
            return fail(errorText(lease.handle()));
        rowsAffected_ = sqlite3_changes(lease.handle());
        lastInsertId_ = sqlite3_last_insert_rowid(lease.handle());
        return true;
    }
    if (sqlite3_column_count(stmt.get()) == 0)
        return fail(QStringLiteral("The statement returns no rows."));
    // The columns are read after the first step: a statement prepared earlier is prepared again
    // there when the tables changed since, and only then names the columns as they are now.
    rc = sqlite3_step(stmt.get());
    const int columns = sqlite3_column_count(stmt.get());
    const int first = table.isEmpty() ? 0 : 1;
    const FieldSet fieldSet = fieldsOf(stmt.get(), first);
    fields_ = fieldSet.names;
    fieldIndex_ = fieldSet.index;
    for (; rc == SQLITE_ROW; rc = sqlite3_step(stmt.get())) {
        QVector<QVariant> row(columns - first);
        for (int c = first; c < columns; ++c)
            row[c - first] = columnValue(stmt.get(), c);
        rows_.append(std::move(row));
        if (first)
            rowids_.append(sqlite3_column_int64(stmt.get(), 0));
    }
    if (rc != SQLITE_DONE)
        return fail(errorText(lease.handle()));
    table_ = table;
    return true;
}

bool Query::readRowids(Lease &lease, const QByteArray &rowids, const QByteArray &fetch, const QString &table)
{
    int count = 0;
    if (deferRead_) {
        Statement stmt = prepare(lease, rowids, bindings_, &error_);
        if (!stmt)
            return false;
        unreadSql_ = rowids;
        unreadBindings_ = bindings_;
    } else if (!readOrder(rowids, bindings_, &count)) {
        return false;
    }
    // The fields are named by the fetch statement, stepped once with no rowid so that a statement
    // the handle kept from before a change of the table is prepared again first.
    Statement stmt = prepareInOrder(lease, fetch, QVector<QVariant>(FetchWindow), &error_);
    if (!stmt)
        return false;
    if (sqlite3_step(stmt.get()) != SQLITE_DONE)
        return fail(errorText(lease.handle()));
    const FieldSet fieldSet = fieldsOf(stmt.get(), 1);
    fields_ = fieldSet.names;
    fieldIndex_ = fieldSet.index;
    rows_.resize(rowids_.size());
    unread_ = count - int(rowids_.size());
    fetchSql_ = fetch;
    table_ = table;
    if (order_ && order_->running() && observer_)
        observer_->queryOrderPending();
    return true;
}

// The rowids of the rows in the statement's order as a snapshot read: the first window of them
// now, the rest as they are reached (readOrderUpTo), all as of this moment. The count comes in the
// same snapshot: from the index of the filter, or, when nothing was committed since this query
// last counted the same filter on the same reader, from that count.
bool Query::readOrder(const QByteArray &sql, const QHash<QString, QVariant> &bindings, int *count)
{
    rowids_.clear();
    if (!order_)
        order_ = std::make_unique<SnapshotRead>(*connection_);
    if (!order_->begin(sql, bindings, OrderWindow, &rowids_, &error_))
        return false;
    *count = int(rowids_.size());
    if (!order_->running())
        return true;
    const QByteArray countSql = cachedFormOf(sql_).count;
    if (countSql.isEmpty()) {
        // A limit of its own: a few rows, read now.
        const bool ok = order_->next(std::numeric_limits<int>::max(), &rowids_, &error_);
        *count = int(rowids_.size());
        return ok;
    }
    const SnapshotRead::Seen seen = order_->seen();
    if (seen.reader != 0 && counted_.seen == seen && counted_.sql == countSql && counted_.bindings == bindings) {
        *count = int(counted_.rows);
        return true;
    }
    qint64 rows = 0;
    if (!order_->single(countSql, bindings, &rows, &error_))
        return false;
    counted_ = Counted{countSql, bindings, seen, rows};
    *count = int(std::max<qint64>(rows, rowids_.size()));
    return true;
}

// Reads the rowids of the order up to `row` and a window past it. A read that failed (the
// database was closed meanwhile) leaves the rows it did not reach without a rowid: they read as
// NULL fields, as rows deleted meanwhile do.
void Query::readOrderUpTo(int row) const
{
    if (!order_ || !order_->running() || row < rowids_.size())
        return;
    auto *self = const_cast<Query *>(this);
    const int total = rowCount();
    const int wanted = std::max(row + 1 - int(rowids_.size()), FetchWindow);
    QString error;
    if (!order_->next(wanted, &self->rowids_, &error))
        self->error_ = error;
    // The count was taken in the same snapshot: with as many rowids the order is read.
    if (rowids_.size() >= total)
        order_->end();
    if (!order_->running())
        self->rowids_.resize(total);
    rows_.resize(rowids_.size());
    unread_ = total - int(rows_.size());
}

bool Query::orderPending() const
{
    return order_ && order_->running();
}

void Query::readOrderPart(int rows)
{
    readOrderUpTo(int(std::min<qint64>(qint64(rowids_.size()) + rows, rowCount()) - 1));
}

void Query::readWholeOrder() const
{
    readOrderUpTo(rowCount() - 1);
}

bool Query::openDeferred()
{
    deferRead_ = true;
    const bool ok = Open();
    deferRead_ = false;
    return ok;
}

// The query is never a const object: only the rowids that a deferred Open left for later are
// read here, as Open would have read them.
void Query::readDeferred() const
{
    if (unreadSql_.isEmpty())
        return;
    auto *self = const_cast<Query *>(this);
    const QByteArray sql = std::exchange(self->unreadSql_, {});
    const QHash<QString, QVariant> bindings = std::exchange(self->unreadBindings_, {});
    int count = 0;
    // A read that fails leaves the query open without rows, its reason in lastError().
    if (!self->readOrder(sql, bindings, &count)) {
        self->rowids_.clear();
        count = 0;
    }
    rows_.resize(rowids_.size());
    unread_ = count - int(rowids_.size());
    if (rowCount() > 0) {
        self->current_ = 0;
        self->eof_ = false;
    }
    if (order_ && order_->running() && observer_)
        observer_->queryOrderPending();
}

const QVector<QVariant> &Query::rowAt(int row) const
{
    readOrderUpTo(row);
    if (rows_[row].size() != fields_.size())
        fetchAround(row);
    return rows_[row];
}

// Reads the row and the unreached rows after it (a few before it too, for a grid scrolled
// upwards) up to one window, in one statement.
void Query::fetchAround(int row) const
{
    readOrderUpTo(std::min(row + FetchWindow, rowCount() - 1));
    QVector<QVariant> wanted(FetchWindow);
    QHash<qint64, int> places;
    const auto unreached = [this](int r) { return rows_[r].size() != fields_.size(); };
    int first = row;
    while (first > 0 && row - first < FetchWindow / 8 && unreached(first - 1))
        --first;
    const int columns = int(fields_.size());
    for (int r = first; r < rows_.size() && places.size() < FetchWindow; ++r) {
        if (!unreached(r))
            continue;
        // A row the order could not be read up to.
        if (rowids_[r] == 0) {
            rows_[r] = QVector<QVariant>(columns);
            continue;
        }
        wanted[places.size()] = rowids_[r];
        places.insert(rowids_[r], r);
    }
    Lease lease(*connection_);
    QString error;
    Statement stmt = lease.handle() && !places.isEmpty() ? prepareInOrder(lease, fetchSql_, wanted, &error) : Statement();
    if (stmt) {
        while (sqlite3_step(stmt.get()) == SQLITE_ROW) {
            const auto place = places.constFind(sqlite3_column_int64(stmt.get(), 0));
            if (place == places.cend())
                continue;
            QVector<QVariant> values(columns);
            for (int c = 0; c < columns; ++c)
                values[c] = columnValue(stmt.get(), c + 1);
            rows_[*place] = std::move(values);
        }
    }
    // Rows gone meanwhile (or a read that failed) read as NULL fields rather than again and again.
    for (const int r : std::as_const(places)) {
        if (unreached(r))
            rows_[r] = QVector<QVariant>(columns);
    }
}

bool Query::Requery()
{
    readDeferred();
    if (!Active())
        return Open();
    const int row = current_;
    readOrderUpTo(row);
    const qint64 rowid = row >= 0 && row < rowids_.size() ? rowids_[row] : 0;
    if (!Open())
        return false;
    qsizetype found = rowid == 0 ? -1 : rowids_.indexOf(rowid);
    if (found < 0 && rowid != 0 && orderPending()) {
        readWholeOrder();
        found = rowids_.indexOf(rowid);
    }
    if (rowid == 0 || found < 0)
        found = std::min(row, RecordCount() - 1);
    if (found >= 0)
        setCurrent(int(found));
    return true;
}

void Query::Close()
{
    if (state_ == DataSetState::Inactive)
        return;
    if (observer_)
        observer_->queryAboutToReset();
    clearSnapshot();
    state_ = DataSetState::Inactive;
    if (observer_) {
        observer_->queryReset();
        observer_->queryCurrentChanged(-1);
    }
}

void Query::setCurrent(int row)
{
    current_ = row;
    eof_ = bof_ = false;
    if (observer_)
        observer_->queryCurrentChanged(row);
}

bool Query::postIfEditing()
{
    if (state_ == DataSetState::Edit || state_ == DataSetState::Insert)
        return Post();
    return true;
}

bool Query::moveTo(int row, bool *edge)
{
    if (!postIfEditing())
        return false;
    if (row < 0 || row >= rowCount()) {
        *edge = true;  // moving past the first or last row only sets Bof or Eof
        if (rowCount() == 0)
            eof_ = bof_ = true;
        return false;
    }
    setCurrent(row);
    return true;
}

bool Query::First()
{
    readDeferred();
    if (!moveTo(0, &bof_))
        return false;
    bof_ = true;
    return true;
}

bool Query::Next()
{
    readDeferred();
    return moveTo(current_ + 1, &eof_);
}

bool Query::Prior()
{
    readDeferred();
    return moveTo(current_ - 1, &bof_);
}

bool Query::Last()
{
    readDeferred();
    if (!moveTo(rowCount() - 1, &eof_))
        return false;
    eof_ = true;  // as after a Next past the last row
    return true;
}

bool Query::setCurrentRow(int row)
{
    readDeferred();
    if (row < 0 || row >= rowCount())
        return fail(QStringLiteral("There is no row %1.").arg(row));
    if (row == current_)
        return true;
    if (!postIfEditing())
        return false;
    setCurrent(row);
    return true;
}

int Query::fieldIndex(const QString &field) const
{
    const auto exact = fieldIndex_.constFind(field);
    if (exact != fieldIndex_.constEnd())
        return *exact;
    return fieldIndex_.value(field.toLower(), -1);
}

const QVariant &Query::cell(const QString &field) const
{
    readDeferred();
    static const QVariant null;
    const int column = fieldIndex(field);
    if (column < 0 || current_ < 0)
        return null;
    if (state_ == DataSetState::Edit || state_ == DataSetState::Insert)
        return column < buffer_.size() ? buffer_[column] : null;
    return rowAt(current_)[column];
}

QVariant Query::value(const QString &field) const
{
    return cell(field);
}

QVariant Query::valueAt(int row, int column) const
{
    readDeferred();
    if (row < 0 || row >= rowCount() || column < 0 || column >= fields_.size())
        return {};
    if (row == current_ && (state_ == DataSetState::Edit || state_ == DataSetState::Insert))
        return buffer_.value(column);
    return rowAt(row)[column];
}

bool Query::isNull(const QString &field) const
{
    return !cell(field).isValid();
}

QString Query::displayText(const QVariant &value)
{
    if (!value.isValid())
        return {};
    if (value.typeId() == QMetaType::Double) {
        const double v = value.toDouble();
        if (std::isfinite(v) && v == std::trunc(v) && std::abs(v) < 1e15)
            return QString::number(qint64(v));
        return QString::number(v, 'g', 15);
    }
    if (value.typeId() == QMetaType::QByteArray)
        return QString::fromUtf8(value.toByteArray());
    return value.toString();
}

QString Query::asText(const QString &field) const
{
    return displayText(cell(field));
}

qint64 Query::asInt(const QString &field) const
{
    const QVariant &v = cell(field);
    switch (v.typeId()) {
    case QMetaType::LongLong:
        return v.toLongLong();
    case QMetaType::Double:
        return qRound64(v.toDouble());
    case QMetaType::QString: {
        const QString text = v.toString().trimmed();
        bool ok = false;
        const qint64 whole = text.toLongLong(&ok);
        if (ok)
            return whole;
        const double number = text.toDouble(&ok);
        return ok ? qRound64(number) : 0;
    }
    default:
        return 0;
    }
}

double Query::asFloat(const QString &field) const
{
    const QVariant &v = cell(field);
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Double:
        return v.toDouble();
    case QMetaType::QString: {
        bool ok = false;
        const double number = v.toString().trimmed().toDouble(&ok);
        return ok ? number : 0.0;
    }
    default:
        return 0.0;
    }
}

bool Query::asBool(const QString &field) const
{
    const QVariant &v = cell(field);
    if (v.typeId() == QMetaType::QString) {
        const QString text = v.toString().trimmed();
        return text.compare(QLatin1StringView("true"), Qt::CaseInsensitive) == 0
               || text.compare(QLatin1StringView("yes"), Qt::CaseInsensitive) == 0 || text.toDouble() != 0.0;
    }
    return asFloat(field) != 0.0;
}

bool Query::Append()
{
    readDeferred();
    if (!Active())
        return fail(QStringLiteral("The query is not open."));
    if (!canModify())
        return fail(QStringLiteral("The rows of this query cannot be changed."));
    if (!postIfEditing())
        return false;
    // The new row goes after the last one: every rowid is needed first.
    readWholeOrder();
    const int row = int(rows_.size());
    if (observer_)
        observer_->queryAboutToInsert(row);
    rows_.append(QVector<QVariant>(fields_.size()));
    rowids_.append(0);
    buffer_ = QVector<QVariant>(fields_.size());
    changed_ = QVector<bool>(fields_.size(), false);
    state_ = DataSetState::Insert;
    if (observer_)
        observer_->queryInserted();
    setCurrent(row);
    return true;
}

bool Query::Edit()
{
    readDeferred();
    if (state_ == DataSetState::Edit || state_ == DataSetState::Insert)
        return true;
    if (!Active())
        return fail(QStringLiteral("The query is not open."));
    if (!canModify())
        return fail(QStringLiteral("The rows of this query cannot be changed."));
    if (current_ < 0)
        return fail(QStringLiteral("There is no current row to edit."));
    buffer_ = rowAt(current_);
    changed_ = QVector<bool>(fields_.size(), false);
    state_ = DataSetState::Edit;
    return true;
}

bool Query::setValue(const QString &field, const QVariant &value)
{
    if (state_ != DataSetState::Edit && state_ != DataSetState::Insert)
        return fail(QStringLiteral("The query is not being edited."));
    const int column = fieldIndex(field);
    if (column < 0)
        return fail(QStringLiteral("The query has no field %1.").arg(field));
    buffer_[column] = storedValue(value);
    changed_[column] = true;
    if (observer_)
        observer_->queryRowChanged(current_);
    return true;
}

bool Query::Modified() const
{
    return (state_ == DataSetState::Edit || state_ == DataSetState::Insert) && changed_.contains(true);
}

bool Query::readRow(qint64 rowid, QVector<QVariant> *values)
{
    QStringList columns;
    for (const QString &f : std::as_const(fields_))
        columns << quoted(f);
    Query read(*connection_,
               QStringLiteral("select %1 from %2 where rowid=:rowid").arg(columns.join(u','), quoted(table_)));
    read.bind(QStringLiteral("rowid"), rowid);
    if (!read.Open())
        return fail(read.lastError());
    if (read.IsEmpty())
        return fail(QStringLiteral("The row is no longer in %1.").arg(table_));
    *values = read.rows_.first();
    return true;
}

// The row being edited or inserted is now the stored one.
void Query::posted(qint64 rowid, QVector<QVariant> stored)
{
    rows_[current_] = std::move(stored);
    rowids_[current_] = rowid;
    state_ = DataSetState::Browse;
    buffer_.clear();
    changed_.clear();
    if (observer_)
        observer_->queryRowChanged(current_);
}

// The insert or update that gives the row back as stored (the new id, the column defaults, the
// values as the columns' types keep them) in the same statement, instead of reading it again
// with a second one.
Query::Posted Query::postReturning(const QByteArray &sql, const QVector<QVariant> &values)
{
    auto failed = [this](const QString &error) {
        fail(error);
        return Posted::Failed;
    };
    Lease lease(*connection_);
    if (!lease.handle())
        return failed(lease.error());
    QString unused;
    Statement stmt = prepareInOrder(lease, sql, values, &unused);
    // A field that is no column of the table (a select that renames one): the plain statement,
    // then the read of the row.
    if (!stmt)
        return Posted::NotPrepared;
    int rc = sqlite3_step(stmt.get());
    if (rc == SQLITE_DONE)
        return failed(QStringLiteral("The row is no longer in %1.").arg(table_));
    if (rc != SQLITE_ROW)
        return failed(errorText(lease.handle()));
    const qint64 rowid = sqlite3_column_int64(stmt.get(), 0);
    QVector<QVariant> stored(fields_.size());
    for (int c = 0; c < fields_.size(); ++c)
        stored[c] = columnValue(stmt.get(), c + 1);
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE)
        return failed(errorText(lease.handle()));
    posted(rowid, std::move(stored));
    return Posted::Done;
}

bool Query::Post()
{
    if (state_ == DataSetState::Browse)
        return true;
    if (state_ == DataSetState::Inactive)
        return fail(QStringLiteral("The query is not open."));
    error_.clear();
    const bool insert = state_ == DataSetState::Insert;
    PostKey key{table_, fields_, {}, insert};
    for (int c = 0; c < fields_.size(); ++c) {
        if (changed_[c])
            key.changed << c;
    }
    if (!insert && key.changed.isEmpty()) {
        state_ = DataSetState::Browse;
        return true;
    }
    const PostText text = postTextOf(key);
    QVector<QVariant> values;
    values.reserve(key.changed.size() + 1);
    for (const int c : std::as_const(key.changed))
        values << buffer_[c];
    if (!insert)
        values << rowids_[current_];
    switch (postReturning(text.returning, values)) {
    case Posted::Done:
        return true;
    case Posted::Failed:
        return false;
    case Posted::NotPrepared:
        break;
    }
    QHash<QString, QVariant> bindings;
    for (qsizetype i = 0; i < key.changed.size(); ++i)
        bindings.insert(QStringLiteral("v%1").arg(i), values[i]);
    bindings.insert(QStringLiteral("rowid"), rowids_[current_]);
    const QString sql = text.plain;
    Query write(*connection_, sql);
    write.bindings_ = bindings;
    if (!write.ExecSQL())
        return fail(write.lastError());
    qint64 rowid = rowids_[current_];
    if (state_ == DataSetState::Insert)
        rowid = write.lastInsertId();
    else if (write.rowsAffected() == 0)
        return fail(QStringLiteral("The row is no longer in %1.").arg(table_));
    // Read the row back: the new id, the column defaults and the values as stored.
    QVector<QVariant> stored;
    if (!readRow(rowid, &stored))
        stored = buffer_;
    posted(rowid, std::move(stored));
    return true;
}

void Query::Cancel()
{
    const DataSetState was = state_;
    if (was != DataSetState::Edit && was != DataSetState::Insert)
        return;
    state_ = DataSetState::Browse;
    buffer_.clear();
    changed_.clear();
    if (was == DataSetState::Edit) {
        if (observer_)
            observer_->queryRowChanged(current_);
        return;
    }
    const int row = current_;  // the new row goes again
    removeSnapshotRow(row);
    settleAt(row);
}

void Query::removeSnapshotRow(int row)
{
    if (observer_)
        observer_->queryAboutToRemove(row);
    rows_.remove(row);
    rowids_.remove(row);
    if (observer_)
        observer_->queryRemoved();
}

void Query::settleAt(int row)
{
    if (rowCount() == 0) {
        current_ = -1;
        eof_ = bof_ = true;
        if (observer_)
            observer_->queryCurrentChanged(-1);
    } else {
        setCurrent(std::min(row, rowCount() - 1));
    }
}

bool Query::Delete()
{
    readDeferred();
    if (state_ == DataSetState::Insert) {
        Cancel();
        return true;
    }
    if (!Active())
        return fail(QStringLiteral("The query is not open."));
    if (current_ < 0)
        return fail(QStringLiteral("There is no current row to delete."));
    if (state_ == DataSetState::Edit)
        Cancel();
    return deleteRows({current_});
}

bool Query::deleteRows(QList<int> rows)
{
    readDeferred();
    if (!Active())
        return fail(QStringLiteral("The query is not open."));
    if (!canModify())
        return fail(QStringLiteral("The rows of this query cannot be changed."));
    if (state_ != DataSetState::Browse)
        Cancel();
    std::sort(rows.begin(), rows.end(), std::greater<>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    rows.removeIf([this](int row) { return row < 0 || row >= rowCount(); });
    if (rows.isEmpty())
        return true;
    // The rowids up to the last row deleted: the rows after it keep coming from the order in
    // their places, one place up for each row deleted before them.
    readOrderUpTo(rows.first());
    {
        Transaction transaction(*connection_);
        if (!transaction.ok())
            return fail(transaction.error());
        Query remove(*connection_, QStringLiteral("delete from %1 where rowid=:rowid").arg(quoted(table_)));
        for (int row : std::as_const(rows)) {
            remove.bind(QStringLiteral("rowid"), rowids_[row]);
            if (!remove.ExecSQL())
                return fail(remove.lastError());
        }
        if (!transaction.commit())
            return fail(transaction.error());
    }
    const int current = current_;
    int removedBefore = 0;
    for (int row : std::as_const(rows)) {
        removeSnapshotRow(row);
        if (row < current)
            ++removedBefore;
    }
    // The row that followed the current one becomes current, as after a single delete.
    settleAt(current - removedBefore);
    return true;
}

}  // namespace db
