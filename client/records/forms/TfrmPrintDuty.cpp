/*
 * Describes the attendance statistics report and keeps the form that owns it; drawing and
 * previewing are inherited from TfrmPrints.
 */
#include "client/records/forms/TfrmPrintDuty.h"

#include "client/core/forms/TmainFrm.h"

#include <QPointer>

TfrmPrintDuty::TfrmPrintDuty(QWidget *parent) : TfrmPrints(parent)
{
    setObjectName(QStringLiteral("frmPrintDuty"));
}

records_ui::ReportDescriptor TfrmPrintDuty::Statistics()
{
    using records_ui::ReportSummary;
    records_ui::ReportDescriptor descriptor;
    descriptor.name = QStringLiteral("QuickRep1");
    descriptor.title = QStringLiteral(" Attendance statistics");
    // The last number is the column's share of the page width. The shares add up to 21, so on a
    // page 525 points wide Date gets 75 and State 100.
    descriptor.columns = {
        {QStringLiteral("Date"), QStringLiteral("DATE"), {}, 3},
        {QStringLiteral("Department"), QStringLiteral("DEPARTMENT"), {}, 3},
        {QStringLiteral("Full Name"), QStringLiteral("NAME"), {}, 3},
        {QStringLiteral("Start Time"), QStringLiteral("INTIME"), {}, 2},
        {QStringLiteral("End Time"), QStringLiteral("OUTTIME"), {}, 2},
        {QStringLiteral("State"), QStringLiteral("STATE"), {}, 4},
        {QStringLiteral("Sign"), QStringLiteral("CHECKED"), {}, 4},
    };
    // The conditions compare the whole state text, so a 'Late and leave early' row counts under
    // that caption and under Attendance, but not under Late or Leave early.
    descriptor.summaries = {
        {QStringLiteral("Attendance:"), ReportSummary::Kind::Count, {}, {}, {}, {}},
        {QStringLiteral("Late:"), ReportSummary::Kind::Count, {}, {}, QStringLiteral("state='Late'"), {}},
        {QStringLiteral("Leave early:"), ReportSummary::Kind::Count, {}, {}, QStringLiteral("state='Leave early'"), {}},
        {QStringLiteral("Late and leave early:"),
         ReportSummary::Kind::Count,
         {},
         {},
         QStringLiteral("state='Late and leave early'"),
         {}},
    };
    return descriptor;
}

TfrmPrintDuty *frmPrintDuty()
{
    static QPointer<TfrmPrintDuty> form;
    if (!form)
        form = new TfrmPrintDuty(mainFrm);
    return form;
}
