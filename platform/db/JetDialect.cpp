/*
 * Rewrites a statement from the Jet dialect into one SQLite can prepare, and supplies the SQL
 * functions such statements call. The rewriting is a single pass from left to right: translateJet
 * hands the text to a Translator, which copies it token by token and changes only a select's top
 * clause and a bare now. A top count is held per bracket depth and written as a limit where that
 * select ends. The functions share one number form, days since 1899-12-30 plus the fraction of the
 * day, so that stored texts passed through cdate compare directly with date() and now(). They must
 * be registered on a handle before a statement using them is prepared there.
 */
#include "platform/db/JetDialect.h"

#include "platform/locale/Clock.h"
#include "platform/locale/Locale.h"

#include <sqlite3.h>

#include <optional>
#include <vector>

namespace db {

namespace {

// Digits are left out, so a token such as "2now" is copied whole as a number and the "now" in it
// is not taken for a word.
bool isWordStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// Walks a statement token by token, copying it, so that quoted texts, bracketed names and
// comments are never looked into.
class Translator {
public:
    explicit Translator(const QString &sql) : sql_(sql), n_(sql.size()) { out_.reserve(n_ + 16); }

    QString run()
    {
        // The entry for the text outside all brackets. takeTop and flushLimit use limits_.back(),
        // so the list must not be empty while tokens are read.
        limits_.emplace_back();
        while (i_ < n_) {
            const QChar c = sql_[i_];
            if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`'))
                copyQuoted(c, c);
            else if (c == QLatin1Char('['))
                copyQuoted(QLatin1Char('['), QLatin1Char(']'));
            else if (c == QLatin1Char('-') && peek(1) == QLatin1Char('-'))
                copyUntil(QStringLiteral("\n"), true);
            else if (c == QLatin1Char('/') && peek(1) == QLatin1Char('*'))
                copyUntil(QStringLiteral("*/"), false);
            else if (c == QLatin1Char('(')) {
                limits_.emplace_back();
                out_ += c;
                ++i_;
            } else if (c == QLatin1Char(')')) {
                // A closing bracket without an opening one is copied, but the outermost entry
                // stays in place for the text after it.
                if (limits_.size() > 1) {
                    // Written before the bracket, so the limit stays inside its select: "select *
                    // from (select top 5 a from t)" becomes "select * from (select a from t limit
                    // 5)".
                    flushLimit();
                    limits_.pop_back();
                }
                out_ += c;
                ++i_;
            } else if (c == QLatin1Char(';')) {
                flushLimit();
                out_ += c;
                ++i_;
            } else if (isWordStart(c))
                word();
            else if (c.isDigit())
                copyWhile(isWordChar);
            else {
                out_ += c;
                ++i_;
            }
        }
        // Without a final semicolon the outermost limit is still pending here. Brackets left open
        // add further levels, flushed from the innermost outwards.
        while (!limits_.empty()) {
            flushLimit();
            limits_.pop_back();
        }
        return out_;
    }

private:
    QChar peek(qsizetype ahead) const { return i_ + ahead < n_ ? sql_[i_ + ahead] : QChar(); }

    qsizetype skipSpace(qsizetype k) const
    {
        while (k < n_ && sql_[k].isSpace())
            ++k;
        return k;
    }

    // Gives back k itself when no word begins there; the empty range then matches no keyword in
    // wordIs.
    qsizetype wordEnd(qsizetype k) const
    {
        if (k >= n_ || !isWordStart(sql_[k]))
            return k;
        while (k < n_ && isWordChar(sql_[k]))
            ++k;
        return k;
    }

    bool wordIs(qsizetype from, qsizetype to, QLatin1StringView text) const
    {
        return QStringView(sql_).mid(from, to - from).compare(text, Qt::CaseInsensitive) == 0;
    }

    // Copies up to and including the closing mark, or to the end of the statement if there is
    // none. A doubled mark continues the text only where both marks are the same, as in 'it''s'; a
    // bracketed name ends at its first closing bracket.
    void copyQuoted(QChar open, QChar close)
    {
        out_ += open;
        ++i_;
        while (i_ < n_) {
            const QChar c = sql_[i_++];
            out_ += c;
            if (c == close) {
                if (open == close && i_ < n_ && sql_[i_] == close) {  // a doubled quote
                    out_ += sql_[i_++];
                    continue;
                }
                return;
            }
        }
    }

    void copyUntil(const QString &end, bool lineComment)
    {
        const qsizetype at = sql_.indexOf(end, i_ + 2);
        const qsizetype stop = at < 0 ? n_ : at + end.size();
        out_ += QStringView(sql_).mid(i_, stop - i_);
        // Nothing ends this comment, so a limit appended to the same line would become part of it;
        // flushLimit starts a new line when this is set.
        if (lineComment && at < 0)
            openLineComment_ = true;
        i_ = stop;
    }

    template <typename Pred>
    void copyWhile(Pred pred)
    {
        const qsizetype start = i_;
        while (i_ < n_ && pred(sql_[i_]))
            ++i_;
        out_ += QStringView(sql_).mid(start, i_ - start);
    }

    void word()
    {
        const qsizetype start = i_;
        const qsizetype end = wordEnd(i_);
        if (wordIs(start, end, QLatin1StringView("select"))) {
            out_ += QStringView(sql_).mid(start, end - start);
            i_ = end;
            takeTop();
            return;
        }
        // A now that already has brackets stays as it is, and one after a dot, as in "t.now", is a
        // column name.
        if (wordIs(start, end, QLatin1StringView("now")) && !followedByBracket(end) && !afterDot(start)) {
            out_ += QLatin1StringView("now()");
            i_ = end;
            return;
        }
        out_ += QStringView(sql_).mid(start, end - start);
        i_ = end;
    }

    // After "select": [distinct | all] top <digits>. The top clause is dropped and its count
    // becomes the limit of this select, written where the select ends.
    void takeTop()
    {
        qsizetype k = skipSpace(i_);
        qsizetype e = wordEnd(k);
        if (wordIs(k, e, QLatin1StringView("distinct")) || wordIs(k, e, QLatin1StringView("all"))) {
            k = skipSpace(e);
            e = wordEnd(k);
        }
        if (!wordIs(k, e, QLatin1StringView("top")))
            return;
        const qsizetype digits = skipSpace(e);
        qsizetype d = digits;
        while (d < n_ && sql_[d].isDigit())
            ++d;
        // Without a count of plain digits, as when top is itself a column name, nothing has been
        // consumed yet and run carries on right after "select".
        if (d == digits || (d < n_ && isWordChar(sql_[d])))
            return;
        const qsizetype next = skipSpace(d);
        if (wordIs(next, wordEnd(next), QLatin1StringView("percent")))
            return;                                 // no such thing in SQLite: left for SQLite to refuse
        // For "select distinct top 10 a" this copies " distinct ", and reading resumes at "a".
        out_ += QStringView(sql_).mid(i_, k - i_);  // the blank and any distinct or all
        // Kept as text, so a count of any length reaches SQLite unchanged.
        limits_.back() = sql_.mid(digits, d - digits);
        i_ = next;
    }

    bool followedByBracket(qsizetype k) const
    {
        k = skipSpace(k);
        return k < n_ && sql_[k] == QLatin1Char('(');
    }

    bool afterDot(qsizetype k) const
    {
        while (k > 0 && sql_[k - 1].isSpace())
            --k;
        return k > 0 && sql_[k - 1] == QLatin1Char('.');
    }

    void flushLimit()
    {
        QString &limit = limits_.back();
        if (limit.isEmpty())
            return;
        while (!out_.isEmpty() && out_.back().isSpace() && !openLineComment_)
            out_.chop(1);
        if (openLineComment_) {
            out_ += QLatin1Char('\n');
            openLineComment_ = false;
        }
        out_ += QLatin1StringView(" limit ") + limit;
        // A semicolon and the end of the statement both flush the same level; clearing keeps the
        // limit from being written twice.
        limit.clear();
    }

    // A reference, not a copy: the caller's text must outlive the Translator.
    const QString &sql_;
    const qsizetype n_;
    qsizetype i_ = 0;
    QString out_;
    std::vector<QString> limits_;  // the pending limit of each bracket depth
    bool openLineComment_ = false;
};

QString argumentText(sqlite3_value *value)
{
    // The text is asked for before its size, because this call may convert the value and the byte
    // count must be that of the converted UTF-8.
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(value));
    return QString::fromUtf8(text, sqlite3_value_bytes(value));
}

// Whole days plus milliseconds over the 86400000 of a day: 1900-01-01 18:00 is 2 days after the
// epoch and gives 2.75.
double serialOf(const QDate &date, const QTime &time)
{
    static const QDate epoch(1899, 12, 30);
    return double(epoch.daysTo(date)) + time.msecsSinceStartOfDay() / 86400000.0;
}

// A date, or a date and a time, as StrToDateTime reads them, to its serial from the fields alone:
// a QDateTime in local time asks the C library for the time zone, a stat of /etc/localtime each
// time, and a filter on a date column calls this for every row of its table.
std::optional<double> dateTimeSerial(const QString &text)
{
    const QString t = text.trimmed();
    // The first blank parts date from time, and everything after it goes to StrToTime. A date
    // alone counts as midnight; if either part cannot be read there is no serial.
    const qsizetype space = t.indexOf(QLatin1Char(' '));
    const auto date = locale_fmt::StrToDate(space < 0 ? t : t.left(space));
    const auto time = space < 0 ? std::optional<QTime>(QTime(0, 0)) : locale_fmt::StrToTime(t.mid(space + 1));
    if (!date || !time)
        return std::nullopt;
    return serialOf(*date, *time);
}

// Numbers pass through unchanged, so cdate of a cdate result is the same serial. Text is tried as
// a date first and as a time alone only after that: 12:00 gives 0.5.
void cdateFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_NULL:
        sqlite3_result_null(context);
        return;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        sqlite3_result_double(context, sqlite3_value_double(argv[0]));  // a serial already
        return;
    default:
        break;
    }
    const QString text = argumentText(argv[0]);
    if (const auto serial = dateTimeSerial(text)) {
        sqlite3_result_double(context, *serial);
        return;
    }
    if (const auto time = locale_fmt::StrToTime(text)) {
        // A time alone is a time of day 1899-12-30, as in Jet.
        sqlite3_result_double(context, time->msecsSinceStartOfDay() / 86400000.0);
        return;
    }
    sqlite3_result_null(context);
}

void dateFunction(sqlite3_context *context, int, sqlite3_value **)
{
    sqlite3_result_double(context, jetSerial(QDateTime(clock_now::today(), QTime(0, 0))));
}

void nowFunction(sqlite3_context *context, int, sqlite3_value **)
{
    sqlite3_result_double(context, jetSerial(clock_now::now()));
}

// Folds through QString, so letters beyond ASCII are raised too, which SQLite's built-in upper
// does not do by default.
void ucaseFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const QByteArray upper = argumentText(argv[0]).toUpper().toUtf8();
    // SQLITE_TRANSIENT makes SQLite take its own copy, since the byte array is gone when this
    // function returns.
    sqlite3_result_text(context, upper.constData(), int(upper.size()), SQLITE_TRANSIENT);
}

}  // namespace

QString translateJet(const QString &sql)
{
    return Translator(sql).run();
}

// Takes the date and time fields as they stand, without converting between time zones.
double jetSerial(const QDateTime &dateTime)
{
    return serialOf(dateTime.date(), dateTime.time());
}

bool registerJetFunctions(sqlite3 *handle)
{
    struct Function {
        const char *name;
        int args;
        int flags;
        void (*body)(sqlite3_context *, int, sqlite3_value **);
    };
    // date() with no argument is Jet's today; SQLite's date(x, ...) keeps its own meaning,
    // since a function registered for an exact number of arguments is preferred.
    const Function functions[] = {
        {"cdate", 1, SQLITE_DETERMINISTIC, cdateFunction},
        {"date", 0, 0, dateFunction},
        {"now", 0, 0, nowFunction},
        {"ucase", 1, SQLITE_DETERMINISTIC, ucaseFunction},
    };
    // Only cdate and ucase are marked deterministic, their result depending on the argument alone;
    // date and now follow the clock. The first failure ends the loop, and functions registered
    // before it stay on the handle.
    for (const Function &f : functions) {
        if (sqlite3_create_function_v2(handle, f.name, f.args, SQLITE_UTF8 | f.flags, nullptr, f.body, nullptr, nullptr,
                                       nullptr)
            != SQLITE_OK)
            return false;
    }
    return true;
}

}  // namespace db
