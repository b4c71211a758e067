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
#include "platform/ui/FieldBinding.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>

namespace {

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

    dateEdit = fixedEdit("dateEdit");
    DateTimePicker1 = namedControl<QDateEdit>(this, "DateTimePicker1");
    DateTimePicker1->setCalendarPopup(true);
    DateTimePicker1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    departmentEdit = fixedEdit("departmentEdit");
    nameEdit = fixedEdit("nameEdit");
    intimeEdit = fixedEdit("intimeEdit");
    outtimeEdit = fixedEdit("outtimeEdit");
    stateEdit = fixedEdit("stateEdit");
    checkedEdit = fixedEdit("checkedEdit");
    checkedEdit->setReadOnly(true);
    reasonMemo = memoEdit("reasonMemo");

    ui::bindEdit(dateEdit, &dutyDS, QStringLiteral("date"));
    ui::bindEdit(departmentEdit, &dutyDS, QStringLiteral("department"));
    ui::bindEdit(nameEdit, &dutyDS, QStringLiteral("name"));
    ui::bindEdit(intimeEdit, &dutyDS, QStringLiteral("intime"));
    ui::bindEdit(outtimeEdit, &dutyDS, QStringLiteral("outtime"));
    ui::bindEdit(stateEdit, &dutyDS, QStringLiteral("state"));
    ui::bindEdit(checkedEdit, &dutyDS, QStringLiteral("CHECKED"));
    ui::bindMemo(reasonMemo, &dutyDS, QStringLiteral("reason"));

    auto *grid = new QGridLayout;
    auto *dateRow = new QHBoxLayout;
    dateRow->addWidget(dateEdit, 1);
    dateRow->addWidget(DateTimePicker1);
    grid->addWidget(caption("Date", dateEdit), 0, 0);
    grid->addLayout(dateRow, 0, 1);
    grid->addWidget(caption("State", stateEdit), 0, 2);
    grid->addWidget(stateEdit, 0, 3);
    grid->addWidget(caption("Department", departmentEdit), 1, 0);
    grid->addWidget(departmentEdit, 1, 1);
    grid->addWidget(caption("Name", nameEdit), 1, 2);
    grid->addWidget(nameEdit, 1, 3);
    grid->addWidget(caption("Start Time", intimeEdit), 2, 0);
    grid->addWidget(intimeEdit, 2, 1);
    grid->addWidget(caption("End Time", outtimeEdit), 2, 2);
    grid->addWidget(outtimeEdit, 2, 3);
    grid->addWidget(caption("Sign", checkedEdit), 3, 0);
    grid->addWidget(checkedEdit, 3, 1, 1, 3);
    grid->addWidget(caption("Reason", reasonMemo), 4, 0, Qt::AlignTop);
    grid->addWidget(reasonMemo, 4, 1, 1, 3);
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
    connect(reasonMemo, &QPlainTextEdit::textChanged, this, &TfrmDuty::keepReasonLength);
}

void TfrmDuty::FormActivate()
{
    if (windowTitle() == AbsentCaption()) {
        const QDate today = QDate::currentDate();
        {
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
    DateTimePicker1->setEnabled(false);
    const bool own = ownRecord();
    if (!own) {
        reasonMemo->setReadOnly(true);
        Button1->setEnabled(false);
        Button3->setEnabled(false);
    }
    const bool onServer = ConfigDutyServer == LocalIP;
    const QString state = text(QStringLiteral("state"));
    QList<QPushButton *> off;
    if (state == StateNormal) {
        reasonMemo->setReadOnly(true);
        off = {Button1, Button4, Button2, Button3};
    } else if (state == StateRequestApproval) {
        off = {Button4, Button3};
        if (own)
            off << Button2;
    } else if (state == StateSigned) {
        reasonMemo->setReadOnly(true);
        off = {Button2};
        if (own || !onServer)
            off << Button4;
    } else {
        off = {Button4, Button2, Button3};
    }
    for (QPushButton *button : off)
        button->setEnabled(false);
}

void TfrmDuty::DateTimePicker1Change()
{
    set(QStringLiteral("date"), locale_fmt::DateToStr(DateTimePicker1->date()));
}

void TfrmDuty::keepReasonLength()
{
    const QString text = reasonMemo->toPlainText();
    if (text.size() <= ReasonMaxLength)
        return;
    reasonMemo->setPlainText(text.left(ReasonMaxLength));
    reasonMemo->moveCursor(QTextCursor::End);
}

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
    sendAs(records::RecipientList(choice->ips), records::StatePendingApproval);
}

void TfrmDuty::Button2Click()
{
    records::SignRow(records::DutyType(), query(), SignerIdentity);
    postOrCancel();
    StartSendTDutyThread();
    accept();
}

void TfrmDuty::Button3Click()
{
    sendAs(ConfigDutyServer, QStringLiteral("待提交"));
}

void TfrmDuty::Button4Click()
{
    set(QStringLiteral("state"), StateNormal);
    sendAs(text(QStringLiteral("Replyto")), QStringLiteral("待确认"));
}

void TfrmDuty::Button5Click()
{
    postOrCancel();
    accept();
}

void TfrmDuty::Button6Click()
{
    query().Cancel();
    reject();
}
