#pragma once
// The main window's one-minute reminder timer (Timer1) and the four status lines of its top
// panel. A tick refreshes the chat page's contact list and, once the login has succeeded, fires a
// due power-off, announces due appointments and reminders in the popup Tfrmawoke and reads them
// aloud.

#include "client/desk/Reminders.h"

class Tfrmawoke;

namespace desk_ui {

void UpdatePlanStatus();
void UpdateRemindStatus();
void UpdateAppointmentStatus();
void UpdateMessageStatus();
// 0 after the main window's creation; kept while no plan ends after now.
int &PlanDaysLeft();

desk::PowerOffSchedule &powerOffSchedule();

// One tick of Timer1.
void Timer1Timer();
// The popup, created by the first tick; null before.
Tfrmawoke *frmawoke();
// Forgets the popup and the reminders that fired (a new main window).
void ResetReminderTimer();

}  // namespace desk_ui
