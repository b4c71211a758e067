#pragma once
// The "Query" statements of the personal pages. Typed and picked values are bound parameters;
// "contains" is the database's case-insensitive pattern match with the text between two
// any-length wildcards.

#include "client/core/forms/RecordFilter.h"

#include <QDate>
#include <QString>

#include <optional>

namespace desk_ui {

// Plans whose NAME contains `name`; with a ticked picker, whose FROMDATE / TODATE text contains
// its date text.
records_ui::Statement PlanFilter(const QString &name, std::optional<QDate> made, std::optional<QDate> realized);
// Memos whose TITLE contains `title`; with a ticked picker, whose DATE text contains its date.
records_ui::Statement MemoFilter(const QString &title, std::optional<QDate> date);
// Diary entries dated from `from` to `to`, both days included.
records_ui::Statement DiaryFilter(const QDate &from, const QDate &to);
// Contacts whose NAME, ADDR and COMPANY contain the texts (an empty or missing value matches an
// empty text) and, unless the kind without its trailing blanks is "All", whose KIND is the kind.
records_ui::Statement LinkmanFilter(const QString &name, const QString &address, const QString &company,
                                    const QString &kind);
// Reminders of one date, or all of them.
records_ui::Statement AwakeFilter(std::optional<QDate> date);
// Appointments whose LINKMAN begins with `object`; with a date, of that date.
records_ui::Statement AppointmentFilter(const QString &object, std::optional<QDate> date);
// Links whose KIND or NAME contains the keyword (the address is not looked at); a link with
// neither a kind nor a title is never listed.
records_ui::Statement LinksFilter(const QString &keyword);

}  // namespace desk_ui
