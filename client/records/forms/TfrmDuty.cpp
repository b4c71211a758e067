/*
 * Edits one attendance record and moves it through request, signature, submission and
 * confirmation. FormActivate fills in a new absence or, for an existing row, disables the buttons
 * that do not fit its state, its owner and this workstation. The handlers then write the new state
 * and destination into the row, post it, start the sending thread and close, mostly by way of
 * sendAs. A new absence is recognised by AbsentCaption() as window title, which must be set before
 * activation.
 */
#include "client/records/forms/TfrmDuty.h"

#include "client/core/Globals.h"
#include "client/core/forms/Controls.h"
#include "client/records/Approval.h"
#include "client/records/Duty.h"
#include "client/records/RecordEngine.h"
#include "client/records/forms/RecordChoosers.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/locale/Locale.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>

namespace {

// These texts are stored in the state field and compared exactly in FormActivate. Rows saved under
// an earlier wording would fall into its last branch if one were changed.
const QString StateNormal = QStringLiteral("Normal");
const QString StateRequestApproval = QStringLiteral("Request approval");
const QString StateSigned = QStringLiteral("Signed");

}  // namespace

QString TfrmDuty::AbsentCaption()
{
    return QStringLiteral("Absent");
}

TfrmDuty::TfrmDuty(db::DataSource &dutyDS, QWidget *parent) : RecordDialog(records::DutyType(), dutyDS, parent)
{
    setObjectName(QStringLiteral("frmDuty"));
    setWindowTitle(QStringLiteral("Attendance"));

    using Kind = records_ui::DialogField::Kind;
    // The picker names no field; DateTimePicker1Change copies its value into date. Apart from the
    // reason, the row's fields are fixed lines that the handlers fill.
    static const records_ui::DialogField Fields[] = {
        {"dateEdit", "date", Kind::Fixed, "Date", 0, 0},
        {"DateTimePicker1", nullptr, Kind::DatePicker},
        {"departmentEdit", "department", Kind::Fixed, "Department", 1, 0},
        {"nameEdit", "name", Kind::Fixed, "Name", 1, 2},
        {"intimeEdit", "intime", Kind::Fixed, "Start Time", 2, 0},
        {"outtimeEdit", "outtime", Kind::Fixed, "End Time", 2, 2},
        {"stateEdit", "state", Kind::Fixed, "State", 0, 2},
        {"checkedEdit", "CHECKED", Kind::Fixed, "Sign", 3, 0, 3},
        {"reasonMemo", "reason", Kind::Memo, "Reason", 4, 0, 3},
    };
    auto *grid = new QGridLayout;
    addFields(grid, Fields);
    dateEdit = control<QLineEdit>("dateEdit");
    DateTimePicker1 = control<QDateEdit>("DateTimePicker1");
    departmentEdit = control<QLineEdit>("departmentEdit");
    nameEdit = control<QLineEdit>("nameEdit");
    intimeEdit = control<QLineEdit>("intimeEdit");
    outtimeEdit = control<QLineEdit>("outtimeEdit");
    stateEdit = control<QLineEdit>("stateEdit");
    checkedEdit = control<QLineEdit>("checkedEdit");
    reasonMemo = control<QPlainTextEdit>("reasonMemo");
    reasonMemo->setMinimumSize(460, 120);

    Button1 = namedButton(this, "Button1", QStringLiteral("Request approval"));
    Button2 = namedButton(this, "Button2", QStringLiteral("Sign"));
    Button3 = namedButton(this, "Button3", QStringLiteral("Submit"));
    Button4 = namedButton(this, "Button4", QStringLiteral("Normal"));
    Button5 = namedButton(this, "Button5", QStringLiteral("Save"));
    Button6 = namedButton(this, "Button6", QStringLiteral("Close"));
    layOut(grid, {Button1, Button2, Button3, Button4, Button5, Button6});

    connect(Button1, &QPushButton::clicked, this, &TfrmDuty::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TfrmDuty::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TfrmDuty::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TfrmDuty::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &TfrmDuty::Button5Click);
    connect(Button6, &QPushButton::clicked, this, &TfrmDuty::Button6Click);
    connect(DateTimePicker1, &QDateEdit::dateChanged, this, &TfrmDuty::DateTimePicker1Change);
    // QPlainTextEdit has no maximum length, so the limit is enforced after each change.
    connect(reasonMemo, &QPlainTextEdit::textChanged, this, &TfrmDuty::keepReasonLength);
}

void TfrmDuty::FormActivate()
{
    if (windowTitle() == AbsentCaption()) {
        const QDate today = QDate::currentDate();
        {
            // The date field is set explicitly below, so the picker's own change handler is kept
            // quiet here.
            const QSignalBlocker block(DateTimePicker1);
            DateTimePicker1->setDate(today);
        }
        DateTimePicker1->setEnabled(true);
        set(QStringLiteral("date"), locale_fmt::DateToStr(today));
        set(QStringLiteral("department"), CurrentDepartment);
        set(QStringLiteral("name"), CurrentUserName);
        set(QStringLiteral("intime"), QStringLiteral("--"));
        set(QStringLiteral("outtime"), QStringLiteral("--"));
        set(QStringLiteral("state"), AbsentCaption());
        set(QStringLiteral("MsgID"), records::NewMsgID());
        return;
    }
    // The day of an existing record can no longer be moved.
    DateTimePicker1->setEnabled(false);
    const bool own = ownRecord();
    // Only the owner may explain, request approval or submit.
    if (!own) {
        reasonMemo->setReadOnly(true);
        Button1->setEnabled(false);
        Button3->setEnabled(false);
    }
    // True when this workstation's own address is the configured attendance server.
    const bool onServer = ConfigDutyServer == LocalIP;
    const QString state = text(QStringLiteral("state"));
    // From here on buttons are only switched off, never on, so the state rules cannot undo the
    // ownership rule above.
    QList<QPushButton *> off;
    if (state == StateNormal) {
        reasonMemo->setReadOnly(true);
        // A normal record is finished: just "Save" and "Close" remain.
        off = {Button1, Button4, Button2, Button3};
    } else if (state == StateRequestApproval) {
        // While approval is pending, the owner can request again but not sign; another user can
        // sign but not request.
        off = {Button4, Button3};
        if (own)
            off << Button2;
    } else if (state == StateSigned) {
        // After signing, the reason is frozen. The owner can submit, and "Normal" is left only to
        // another user working on the server.
        reasonMemo->setReadOnly(true);
        off = {Button2};
        if (own || !onServer)
            off << Button4;
    } else {
        // Takes in each remaining state, such as a stored "Absent": its owner can request approval
        // or save.
        off = {Button4, Button2, Button3};
    }
    for (QPushButton *button : off)
        button->setEnabled(false);
}

void TfrmDuty::DateTimePicker1Change()
{
    set(QStringLiteral("date"), locale_fmt::DateToStr(DateTimePicker1->date()));
}

// Cuts the overflow from the end of the text. setPlainText raises textChanged again, but that
// nested call finds the text within the limit and returns, so the recursion stops there.
void TfrmDuty::keepReasonLength()
{
    const QString text = reasonMemo->toPlainText();
    if (text.size() <= ReasonMaxLength)
        return;
    reasonMemo->setPlainText(text.left(ReasonMaxLength));
    // Replacing the text puts the cursor at the start; moving it to the end lets typing go on
    // where it was.
    reasonMemo->moveCursor(QTextCursor::End);
}

// The order matters: both fields are set while the row is still being edited, then it is posted,
// and only then does the sending thread start, so the destination is stored before sending begins.
void TfrmDuty::sendAs(const QString &sendto, const QString &sendstate)
{
    set(QStringLiteral("sendto"), sendto);
    set(QStringLiteral("sendstate"), sendstate);
    postOrCancel();
    StartSendTDutyThread();
    accept();
}

void TfrmDuty::Button1Click()
{
    const auto choice = records_ui::ChooseRecipients(this);
    if (!choice) {
        StartSendTDutyThread();
        accept();
        return;
    }
    set(QStringLiteral("checker"), records_ui::CheckerOf(*choice));
    set(QStringLiteral("state"), StateRequestApproval);
    // One choice supplies two fields: the checker text set above and the recipients' addresses,
    // which become sendto.
    sendAs(records::RecipientList(choice->ips), records::StatePendingApproval);
}

void TfrmDuty::Button2Click()
{
    // SignRow changes the query's current row; posting is left to this method, followed by the
    // same start and close as in sendAs.
    records::SignRow(records::DutyType(), query(), SignerIdentity);
    postOrCancel();
    StartSendTDutyThread();
    accept();
}

// Leaves the state field alone and sets only the destination and a sendstate meaning "to be
// submitted". On a stored record the button is enabled just for the owner once it is signed.
void TfrmDuty::Button3Click()
{
    sendAs(ConfigDutyServer, QStringLiteral("待提交"));
}

void TfrmDuty::Button4Click()
{
    set(QStringLiteral("state"), StateNormal);
    // The confirmed record goes back to the address in its own Replyto field, with a sendstate
    // meaning "to be confirmed".
    sendAs(text(QStringLiteral("Replyto")), QStringLiteral("待确认"));
}

// Posts without starting the sending thread or touching sendto and sendstate.
void TfrmDuty::Button5Click()
{
    postOrCancel();
    accept();
}

void TfrmDuty::Button6Click()
{
    // Cancels on the query first, so the row has left its insert or edit state when the dialog
    // reports rejection.
    query().Cancel();
    reject();
}
