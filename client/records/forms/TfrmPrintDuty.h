#pragma once
// The attendance report form: the statistics report of the attendance page (" Attendance
// statistics"), created on first use and kept for the whole run.

#include "client/records/forms/TfrmPrints.h"

class TfrmPrintDuty : public records_ui::TfrmPrints {
    Q_OBJECT
public:
    explicit TfrmPrintDuty(QWidget *parent = nullptr);

    static records_ui::ReportDescriptor Statistics();
};

// The one attendance report form, a child of the main window.
TfrmPrintDuty *frmPrintDuty();
