#pragma once
// The controls the personal pages make alike: a captioned filter field, date and time pickers in
// the stored formats, and the picker values the pages read and set.

#include "client/desk/forms/PersonalPage.h"

#include <QDate>
#include <QSignalBlocker>
#include <QTime>

#include <optional>
#include <type_traits>

class QDateEdit;
class QLineEdit;
class QTimeEdit;

namespace desk_ui {

// A field of the page's filter bar with its caption before it.
QLineEdit *filterEdit(PersonalPage *page, const char *name, const QString &caption);
// The picker's date when it is ticked.
std::optional<QDate> tickedDate(const TickedPicker &picker);
QTimeEdit *timePicker(QWidget *parent, const char *name);
QDateEdit *datePicker(QWidget *parent, const char *name);
// The time of the program's clock to the second.
QTime currentTime();

// Sets a picker from the program's side without the change handler of a user's pick.
template <class Picker, class Value>
void showInPicker(Picker *picker, const Value &value)
{
    const QSignalBlocker block(picker);
    if constexpr (std::is_same_v<Value, QDate>)
        picker->setDate(value);
    else
        picker->setTime(value);
}

}  // namespace desk_ui
