/*
 * Builds and runs the form for one overtime or leave application. The constructor creates the
 * controls from a field table; FormActivate fills a new row with today's date and the configured
 * duty times, or loads the pickers from an existing row and locks controls by owner and state. The
 * date and time pickers have no columns, so setPickers carries values from row to picker and the
 * three change handlers carry them back. The buttons hand over to RecordDialog, with a check of
 * the kind before approval is requested.
 */
#include "client/records/forms/TfrmLeave.h"

#include "client/core/Globals.h"
#include "client/records/Approval.h"
#include "client/records/Leave.h"
#include "client/records/RecordEngine.h"
#include "client/records/forms/RecordChoosers.h"
#include "platform/db/Query.h"
#include "client/core/forms/Controls.h"
#include "platform/db/DataSource.h"
#include "platform/locale/Locale.h"
#include "platform/ui/FieldBinding.h"
#include "platform/ui/MessageBox.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {

// Both texts are compared exactly with the state stored in the row, so they must keep the spelling
// under which it was written.
const QString StateRequestApproval = QStringLiteral("Request approval");
const QString StateSigned = QStringLiteral("Signed");

}  // namespace

QString TfrmLeave::ApplyCaption()
{
    return QStringLiteral("Apply");
}

TfrmLeave::TfrmLeave(db::DataSource &leaveDS, QWidget *parent) : RecordDialog(records::LeaveType(), leaveDS, parent)
{
    setObjectName(QStringLiteral("frmLeave"));
    setWindowTitle(QStringLiteral("Overtime / Leave"));

    using Kind = records_ui::DialogField::Kind;
    // The three pickers are entries without a column and follow the text field they serve: dt3 the
    // date, dt1 the start and dt2 the end. Their values reach the row only through the change
    // handlers.
    static const records_ui::DialogField Fields[] = {
        {"kindBox", "kind", Kind::Choice, "Apply Kind", 0, 0, 1, "Overtime|Leave"},
        {"dateEdit", "date", Kind::Shown, "Date", 0, 2},
        {"dt3", nullptr, Kind::DatePicker},
        // The days travel as a number; a receiver drops a record whose days are not one.
        {"daysEdit", "days", Kind::Number, "days", 1, 0},
        {"startEdit", "startdate", Kind::Shown, "Start Time", 2, 0},
        {"dt1", nullptr, Kind::TimePicker},
        {"endEdit", "enddate", Kind::Shown, "End Time", 2, 2},
        {"dt2", nullptr, Kind::TimePicker},
        {"departmentEdit", "department", Kind::Shown, "Department", 3, 0},
        {"nameEdit", "name", Kind::Shown, "Name", 3, 2},
        {"reasonMemo", "description", Kind::Memo, "Reason", 4, 0, 3},
        {"checkedEdit", "checked", Kind::Shown, "Sign", 5, 0},
        {"stateEdit", "state", Kind::Shown, "State", 5, 2},
    };
    auto *grid = new QGridLayout;
    addFields(grid, Fields);
    kindBox = control<QComboBox>("kindBox");
    dateEdit = control<QLineEdit>("dateEdit");
    dt3 = control<QDateEdit>("dt3");
    daysEdit = control<QLineEdit>("daysEdit");
    startEdit = control<QLineEdit>("startEdit");
    dt1 = control<QTimeEdit>("dt1");
    endEdit = control<QLineEdit>("endEdit");
    dt2 = control<QTimeEdit>("dt2");
    departmentEdit = control<QLineEdit>("departmentEdit");
    departmentEdit->setReadOnly(true);
    nameEdit = control<QLineEdit>("nameEdit");
    reasonMemo = control<QPlainTextEdit>("reasonMemo");
    reasonMemo->setMinimumSize(460, 140);
    checkedEdit = control<QLineEdit>("checkedEdit");
    stateEdit = control<QLineEdit>("stateEdit");

    // The names stand for save, request, sign, send and close in that order, so in this dialog
    // Button3 signs and Button4 sends.
    const records_ui::ApprovalButtons buttons = approvalButtons("Button9", "Button1", "Button3", "Button4", "Button2");
    Button9 = buttons.save;
    Button1 = buttons.request;
    Button3 = buttons.sign;
    Button4 = buttons.send;
    Button2 = buttons.close;
    layOut(grid, {Button9, Button1, Button3, Button4, Button2});

    connect(Button9, &QPushButton::clicked, this, &TfrmLeave::Button9Click);
    connect(Button1, &QPushButton::clicked, this, &TfrmLeave::Button1Click);
    connect(Button3, &QPushButton::clicked, this, &TfrmLeave::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TfrmLeave::Button4Click);
    connect(Button2, &QPushButton::clicked, this, &TfrmLeave::Button2Click);
    connect(dt1, &QTimeEdit::timeChanged, this, &TfrmLeave::dt1Change);
    connect(dt2, &QTimeEdit::timeChanged, this, &TfrmLeave::dt2Change);
    connect(dt3, &QDateEdit::dateChanged, this, &TfrmLeave::dt3Change);
    connect(reasonMemo, &QPlainTextEdit::textChanged, this, &TfrmLeave::keepReasonLength);
}

void TfrmLeave::setPickers(const QString &date, const QString &start, const QString &end)
{
    // Setting a picker from the row is not a change by the user; a text that is no date or
    // time leaves the picker where it is and the field as it was.
    const QSignalBlocker blockDate(dt3);
    // Each picker needs its own blocker, since each has its own handler that would write the value
    // back in the program's format.
    const QSignalBlocker blockStart(dt1);
    const QSignalBlocker blockEnd(dt2);
    // The three texts are read independently: with a valid date, an unreadable start and the end
    // "18:00", dt3 and dt2 move and only dt1 stays.
    if (const auto d = locale_fmt::StrToDate(date))
        dt3->setDate(*d);
    if (const auto t = locale_fmt::StrToTime(start))
        dt1->setTime(*t);
    if (const auto t = locale_fmt::StrToTime(end))
        dt2->setTime(*t);
}

void TfrmLeave::FormActivate()
{
    if (windowTitle() == ApplyCaption()) {
        // One reading of the day serves both the field and the picker, so they cannot differ
        // around midnight.
        const QString today = locale_fmt::DateToStr(QDate::currentDate());
        set(QStringLiteral("date"), today);
        set(QStringLiteral("department"), CurrentDepartment);
        set(QStringLiteral("name"), CurrentUserName);
        set(QStringLiteral("state"), QStringLiteral("--"));
        set(QStringLiteral("startdate"), ConfigDutyInTime);
        set(QStringLiteral("enddate"), ConfigDutyOutTime);
        set(QStringLiteral("days"), QStringLiteral("0"));
        // The pickers are set from the same values as the fields, because blocked signals keep
        // either side from updating the other.
        setPickers(today, ConfigDutyInTime, ConfigDutyOutTime);
        return;
    }
    setPickers(text(QStringLiteral("date")), text(QStringLiteral("startdate")), text(QStringLiteral("enddate")));
    // The locks only ever disable, so those of ownership and state add up. On a foreign signed row
    // this leaves Button9 and Button2 enabled; on a foreign row in "Request approval" Button3
    // stays enabled as well.
    const bool own = ownRecord();
    if (!own) {
        reasonMemo->setReadOnly(true);
        Button1->setEnabled(false);
        Button4->setEnabled(false);
        for (QWidget *w : std::initializer_list<QWidget *>{kindBox, dt1, dt2, dt3})
            w->setEnabled(false);
        // Read only instead of disabled, so the number can still be selected and copied.
        daysEdit->setReadOnly(true);
    }
    const QString state = text(QStringLiteral("state"));
    if (state == StateRequestApproval) {
        Button4->setEnabled(false);
        // The applicant may not sign their own pending request.
        if (own)
            Button3->setEnabled(false);
    } else if (state == StateSigned) {
        Button3->setEnabled(false);
    }
}

// Despite its name, "startdate" holds a time of day, as "enddate" does in the next handler.
// Neither handler recalculates "days", which stays as typed.
void TfrmLeave::dt1Change()
{
    set(QStringLiteral("startdate"), locale_fmt::TimeToStr(dt1->time()));
}

void TfrmLeave::dt2Change()
{
    set(QStringLiteral("enddate"), locale_fmt::TimeToStr(dt2->time()));
}

void TfrmLeave::dt3Change()
{
    set(QStringLiteral("date"), locale_fmt::DateToStr(dt3->date()));
}

// Cuts the reason to its first 4000 characters after each change, typed or pasted. With 4005
// characters, setPlainText fires textChanged again and this method is entered a second time; it
// then finds 4000 and returns, so the nesting ends there.
void TfrmLeave::keepReasonLength()
{
    // This local hides the text() that reads fields of the row, so that call cannot be used by its
    // plain name inside this method.
    const QString text = reasonMemo->toPlainText();
    if (text.size() <= ReasonMaxLength)
        return;
    reasonMemo->setPlainText(text.left(ReasonMaxLength));
    // setPlainText puts the cursor at the start; without this move, further typing would land
    // before the text.
    reasonMemo->moveCursor(QTextCursor::End);
}

void TfrmLeave::Button9Click()
{
    saveAndClose();
}

void TfrmLeave::Button1Click()
{
    // A request without a kind is refused and the dialog stays open for the choice to be made.
    if (text(QStringLiteral("kind")).isEmpty()) {
        ui::message(this, QStringLiteral("Please select Apply Kind!"));
        return;
    }
    requestApproval();
}

void TfrmLeave::Button4Click()
{
    submit();
}

void TfrmLeave::Button3Click()
{
    sign();
}

void TfrmLeave::Button2Click()
{
    cancelAndClose();
}
