/*
 * Builds the captioned fields and the pickers of the personal pages and reads values back from
 * them, with one fixed display format each for dates and times.
 */
#include "client/desk/forms/PersonalControls.h"

#include "client/core/forms/Controls.h"
#include "platform/locale/Clock.h"

#include <QDateEdit>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QTimeEdit>

namespace desk_ui {

QLineEdit *filterEdit(PersonalPage *page, const char *name, const QString &caption)
{
    auto *label = new QLabel(caption, page->filterBar());
    auto *edit = namedControl<QLineEdit>(page->filterBar(), name);
    edit->setMinimumWidth(120);
    label->setBuddy(edit);
    page->filterBar()->layout()->addWidget(label);
    page->filterBar()->layout()->addWidget(edit);
    return edit;
}

std::optional<QDate> tickedDate(const TickedPicker &picker)
{
    // The picker holds a date even when unticked, so the tick alone decides whether it counts;
    // callers must handle nullopt.
    if (!picker.ticked())
        return std::nullopt;
    return picker.picker->date();
}

QTimeEdit *timePicker(QWidget *parent, const char *name)
{
    auto *picker = namedControl<QTimeEdit>(parent, name);
    picker->setDisplayFormat(QStringLiteral("hh:mm:ss"));
    return picker;
}

QDateEdit *datePicker(QWidget *parent, const char *name)
{
    auto *picker = namedControl<QDateEdit>(parent, name);
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return picker;
}

QTime currentTime()
{
    const QTime now = clock_now::now().time();
    // Drops the milliseconds, so 14:05:09.873 becomes 14:05:09, the precision the hh:mm:ss pickers
    // show.
    return QTime(now.hour(), now.minute(), now.second());
}

}  // namespace desk_ui
