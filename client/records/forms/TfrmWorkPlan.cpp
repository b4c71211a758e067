/*
 * Lets a user write, view, save, print, submit and listen to one work plan held in the current row
 * of the page's query. FormActivate fills in a new plan or, for an existing one, loads the date
 * picker and locks the inputs if the plan belongs to someone else. The picker and the `todate`
 * field are kept in step by hand, with pickerHoldsTodate_ recording whether the picker's date may
 * be written back. Saving posts the row and closing cancels it.
 */
#include "client/records/forms/TfrmWorkPlan.h"

#include "client/core/Globals.h"
#include "client/core/forms/Controls.h"
#include "client/records/Plan.h"
#include "client/core/forms/RecordCards.h"
#include "client/records/forms/RecordPage.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/locale/Locale.h"
#include "platform/ui/MessageBox.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>

QString TfrmWorkPlan::NewCaption()
{
    return QStringLiteral("Plan");
}

TfrmWorkPlan::TfrmWorkPlan(db::DataSource &planDS, QWidget *parent) : RecordDialog(records::PlanType(), planDS, parent)
{
    setObjectName(QStringLiteral("frmWorkPlan"));
    setWindowTitle(QStringLiteral("Work Plan"));

    using Kind = records_ui::DialogField::Kind;
    // DateTimePicker1 names no field, so it is not bound to a column; FormActivate,
    // DateTimePicker1Change and Button1Click copy between it and `todate`.
    static const records_ui::DialogField Fields[] = {
        {"Edit1", "planname", Kind::Edit, "Plan Name", 0, 0, 3},
        {"Edit2", "fromdate", Kind::Fixed, "Make Date", 1, 0},
        {"Edit3", "todate", Kind::Fixed, "Realize Date", 1, 2},
        {"DateTimePicker1", nullptr, Kind::DatePicker},
        {"Edit4", "department", Kind::Fixed, "Department", 2, 0},
        {"Edit5", "name", Kind::Fixed, "Author", 2, 2},
        {"Memo1", "content", Kind::Memo, "Content", 3, 0, 3},
        {"Memo2", "summarize", Kind::Memo, "Summary", 4, 0, 3},
    };
    auto *grid = new QGridLayout;
    addFields(grid, Fields);
    Edit1 = control<QLineEdit>("Edit1");
    Edit2 = control<QLineEdit>("Edit2");
    Edit3 = control<QLineEdit>("Edit3");
    DateTimePicker1 = control<QDateEdit>("DateTimePicker1");
    Edit4 = control<QLineEdit>("Edit4");
    Edit5 = control<QLineEdit>("Edit5");
    Memo1 = control<QPlainTextEdit>("Memo1");
    Memo2 = control<QPlainTextEdit>("Memo2");
    Memo1->setMinimumSize(480, 180);
    Memo2->setMinimumHeight(90);

    Button1 = namedButton(this, "Button1", QStringLiteral("Save"));
    Button2 = namedButton(this, "Button2", QStringLiteral("Reading"));
    Button3 = namedButton(this, "Button3", QStringLiteral("Stop Reading"));
    Button4 = namedButton(this, "Button4", QStringLiteral("Print Plan"));
    Button5 = namedButton(this, "Button5", QStringLiteral("Submit"));
    Button6 = namedButton(this, "Button6", QStringLiteral("Close"));
    layOut(grid, {Button1, Button2, Button3, Button4, Button5, Button6});

    connect(Button1, &QPushButton::clicked, this, &TfrmWorkPlan::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TfrmWorkPlan::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TfrmWorkPlan::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TfrmWorkPlan::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &TfrmWorkPlan::Button5Click);
    connect(Button6, &QPushButton::clicked, this, &TfrmWorkPlan::Button6Click);
    connect(DateTimePicker1, &QDateEdit::dateChanged, this, &TfrmWorkPlan::DateTimePicker1Change);
}

void TfrmWorkPlan::FormActivate()
{
    // setDate fires dateChanged when the date differs. Without the blocker, DateTimePicker1Change
    // would then overwrite `todate`, and merely opening a plan with an unreadable date would
    // replace its text with today.
    const QSignalBlocker quiet(DateTimePicker1);
    if (windowTitle() == NewCaption()) {
        const QString today = locale_fmt::DateToStr(QDate::currentDate());
        set(QStringLiteral("fromdate"), today);
        set(QStringLiteral("todate"), today);
        set(QStringLiteral("department"), CurrentDepartment);
        set(QStringLiteral("name"), CurrentUserName);
        DateTimePicker1->setDate(QDate::currentDate());
        // pickerHoldsTodate_ can keep its initial true here, since the picker and `todate` both
        // hold today.
        return;
    }
    // A date written by a workstation with another format shows today in the picker.
    const auto todate = locale_fmt::StrToDate(text(QStringLiteral("todate")));
    // For a text that StrToDate cannot parse, the flag becomes false, the picker shows today, and
    // Button1Click leaves the stored text alone. A readable date sets the flag to true and is
    // shown as it is.
    pickerHoldsTodate_ = todate.has_value();
    DateTimePicker1->setDate(todate.value_or(QDate::currentDate()));
    if (!ownRecord()) {
        Memo1->setReadOnly(true);
        Memo2->setReadOnly(true);
        Edit1->setReadOnly(true);
        // Disabling the picker also keeps Button1Click from rewriting `todate` in another author's
        // plan.
        DateTimePicker1->setEnabled(false);
    }
}

void TfrmWorkPlan::DateTimePicker1Change()
{
    // FormActivate blocks this signal, so a call here means a date was chosen afterwards and may
    // be saved.
    pickerHoldsTodate_ = true;
    set(QStringLiteral("todate"), locale_fmt::DateToStr(DateTimePicker1->date()));
}

void TfrmWorkPlan::Button1Click()
{
    if (text(QStringLiteral("planname")).isEmpty() && text(QStringLiteral("content")).isEmpty()) {
        ui::message(this, QStringLiteral("Plan Name can not be empty!"));
        return;
    }
    if (pickerHoldsTodate_ && DateTimePicker1->isEnabled())
        set(QStringLiteral("todate"), locale_fmt::DateToStr(DateTimePicker1->date()));
    query().Post();
    accept();
}

void TfrmWorkPlan::Button2Click()
{
    // Takes the text from the memo itself, so edits not yet saved are read too.
    records_ui::ReadAloud(Memo1->toPlainText());
}

void TfrmWorkPlan::Button3Click()
{
    records_ui::StopReadAloud();
}

void TfrmWorkPlan::Button4Click()
{
    workplanPrintFrm()->Preview();
}

void TfrmWorkPlan::Button5Click()
{
    submit();
}

void TfrmWorkPlan::Button6Click()
{
    // Cancel comes before reject so that the row is not left in insert or edit state once the
    // dialog is gone.
    query().Cancel();
    reject();
}
