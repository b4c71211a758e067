#pragma once
// The program's statements are written in the Jet (Access) dialect. What SQLite does not take
// as it is gets adapted here, once, before a statement is prepared:
//
//   select top n ...            -> select ... limit n   (the limit closes that select, so a
//                                  "select ... from (select top 100 ...)" keeps its inner limit)
//   now (without brackets)      -> now()
//
// and these functions are registered on every handle:
//
//   cdate(text)   the date and/or time of a locale text (DateToStr, TimeToStr, DateTimeToStr
//                 forms) as a comparable number: days since 1899-12-30 plus the fraction of the
//                 day, as Jet counts them. NULL for NULL or a text that is no date or time, so
//                 such a row matches no date condition.
//   date()        today at midnight, in the same numbers (SQLite's date(x, ...) stays as it is)
//   now()         the current date and time, in the same numbers
//   ucase(text)   the text in upper case
//
// What works unchanged: [bracketed] names, like with '%' (without regard to case), true and
// false, count and sum over columns and expressions, a select over a parenthesised select,
// "id in (select ...)", "order by ... desc", :name parameters.

#include <QDateTime>
#include <QString>

struct sqlite3;

namespace db {

QString translateJet(const QString &sql);

bool registerJetFunctions(sqlite3 *handle);

// Jet's serial day number of a local date and time (what cdate, date() and now() give).
double jetSerial(const QDateTime &dateTime);

}  // namespace db
