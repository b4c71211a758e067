#pragma once
// The personal pages under "Day-to-day affairs": plan (Panel1), memo (Panel2), mood diary
// (Panel3), address book (Panel4), reminders (Panel5, with the timed power-off group) and
// appointments (Panel7). Each is the personal page pattern plus its own handlers, in a file of
// its own.

#include "client/desk/forms/AddressBookPage.h"
#include "client/desk/forms/AppointmentPage.h"
#include "client/desk/forms/DiaryPage.h"
#include "client/desk/forms/MemoPage.h"
#include "client/desk/forms/PlanPage.h"
#include "client/desk/forms/RemindPage.h"

namespace desk_ui {

// The installed pages; null before InstallDesk.
struct DeskPages {
    PlanPage *plan = nullptr;
    MemoPage *memo = nullptr;
    DiaryPage *diary = nullptr;
    AddressBookPage *addressBook = nullptr;
    RemindPage *remind = nullptr;
    AppointmentPage *appointment = nullptr;
};
DeskPages &deskPages();

}  // namespace desk_ui
