/*
 * Runs the periodic work of the desk: chat, timed power-off, and due reminders and appointments,
 * which are announced in a popup. One static state holds the popup, the tick and the power-off
 * schedule, which the reminders page shares through powerOffSchedule(). The Update functions fill
 * the main window's status labels from the database and do nothing while the window or the data
 * module is absent.
 */
#include "client/desk/forms/ReminderTimer.h"

#include "client/core/Globals.h"
#include "client/core/TDataM.h"
#include "client/core/forms/TmainFrm.h"
#include "client/desk/Speech.h"
#include "client/desk/forms/PersonalPages.h"
#include "client/desk/forms/Tfrmawoke.h"
#include "client/desk/forms/TfrmShut.h"
#include "client/exchange/forms/ChatPage.h"
#include "client/exchange/forms/InstallChat.h"
#include "platform/db/Query.h"
#include "platform/locale/Clock.h"
#include "platform/ui/SystemColours.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace desk_ui {

namespace {

// The QPointer turns null by itself when the popup is destroyed, so Timer1Timer can tell that it
// needs a new one.
struct TimerState {
    QPointer<Tfrmawoke> popup;
    desk::ReminderTick tick;
    desk::PowerOffSchedule powerOff;
};

TimerState &state()
{
    static TimerState s;
    return s;
}

// A page's query is opened again unless a row of it is being edited or added.
void reopenIdle(db::Query &query)
{
    if (query.Active() && query.State() == db::DataSetState::Browse)
        query.Requery();
}

void checkPowerOff()
{
    if (!state().powerOff.takeDue(clock_now::now()))
        return;
    // A reminders page not made yet has its "Cancel" disabled when it is.
    if (RemindPage *page = deskPages().remind; page && page->Button85)
        page->Button85->setEnabled(false);
    // exec() returns only when the dialog closes, so "Cancel" is disabled before it.
    TfrmShut shut(mainFrm);
    shut.exec();
}

}  // namespace

int &PlanDaysLeft()
{
    static int days = 0;
    return days;
}

desk::PowerOffSchedule &powerOffSchedule()
{
    return state().powerOff;
}

Tfrmawoke *frmawoke()
{
    return state().popup;
}

// clear() only forgets the popup and does not delete it; its parent window still owns it.
void ResetReminderTimer()
{
    state().popup.clear();
    state().tick = {};
    state().powerOff = {};
    PlanDaysLeft() = 0;
}

void UpdatePlanStatus()
{
    if (!mainFrm || !DataM)
        return;
    // Without a result the last known number of days stays and is shown again.
    if (const auto days = desk::PlanDaysLeft(DataM->ADOConnection1, clock_now::now()))
        PlanDaysLeft() = *days;
    mainFrm->Label148->setText(desk::PlanStatusText(PlanDaysLeft()));
}

void UpdateRemindStatus()
{
    if (mainFrm && DataM)
        mainFrm->Label150->setText(desk::RemindStatusText(desk::RemindersSet(DataM->ADOConnection1)));
}

void UpdateAppointmentStatus()
{
    if (mainFrm && DataM)
        mainFrm->Label149->setText(desk::AppointmentStatusText(desk::AppointmentsToday(DataM->ADOConnection1)));
}

void UpdateMessageStatus()
{
    if (!mainFrm || !DataM)
        return;
    const int count = desk::NewShortMessages(DataM->ADOConnection1);
    QLabel *label = mainFrm->Label153;
    label->setText(desk::MessageStatusText(count));
    ui::setLabelColour(label, count > 0 ? QColor(Qt::red) : ui::systemColour(ui::SystemColour::GradientActiveCaption));
    // Runs at each call while new messages exist, not only when their count rises.
    if (count > 0)
        StartReading(label->text(), false);
}

void Timer1Timer()
{
    if (!mainFrm || !DataM)
        return;
    // Made before the login check, so the popup exists even while nobody is logged in.
    if (!state().popup)
        state().popup = new Tfrmawoke(mainFrm);
    if (ChatPage *chat = chatPage())
        chat->Button137Click();
    // Nothing is announced or switched off before the user has logged in.
    if (!LoggedIn)
        return;
    checkPowerOff();
    // The shutdown dialog runs its own event loop, in which these objects may be destroyed, so
    // they are checked again.
    if (!mainFrm || !DataM || !state().popup)
        return;
    const desk::TickResult result = state().tick.run(DataM->ADOConnection1, clock_now::now());
    if (result.appointmentsChanged)
        reopenIdle(DataM->appointQuery);
    if (result.remindersChanged)
        reopenIdle(DataM->awakeQuery);
    if (result.text.isEmpty())
        return;
    state().popup->appendText(result.text);
    state().popup->Announce();
}

}  // namespace desk_ui
