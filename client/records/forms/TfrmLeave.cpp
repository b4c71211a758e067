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

const QString StateRequestApproval = QStringLiteral("Request approval");
const QString StateSigned = QStringLiteral("Signed");

QLineEdit *shownText(const char *name, QWidget *parent)
{
    auto *edit = namedControl<QLineEdit>(parent, name);
    edit->setEnabled(false);
    return edit;
}

}  // namespace

QString TfrmLeave::ApplyCaption()
{
    return QStringLiteral("Apply");
}

TfrmLeave::TfrmLeave(db::DataSource &leaveDS, QWidget *parent) : RecordDialog(leaveDS, parent)
{
    setObjectName(QStringLiteral("frmLeave"));
    setWindowTitle(QStringLiteral("Overtime / Leave"));

    kindBox = namedControl<QComboBox>(this, "kindBox");
    kindBox->setEditable(true);
    kindBox->addItems({QStringLiteral("Overtime"), QStringLiteral("Leave")});
    kindBox->setCurrentIndex(-1);
    dateEdit = shownText("dateEdit", this);
    dt3 = namedControl<QDateEdit>(this, "dt3");
    dt3->setCalendarPopup(true);
    dt3->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    daysEdit = namedControl<QLineEdit>(this, "daysEdit");
    // The days travel as a number; a receiver drops a record whose days are not one.
    auto *days = new QDoubleValidator(0, 9999, 2, daysEdit);
    days->setNotation(QDoubleValidator::StandardNotation);
    days->setLocale(QLocale::c());
    daysEdit->setValidator(days);
    startEdit = shownText("startEdit", this);
    dt1 = namedControl<QTimeEdit>(this, "dt1");
    dt1->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    endEdit = shownText("endEdit", this);
    dt2 = namedControl<QTimeEdit>(this, "dt2");
    dt2->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    departmentEdit = shownText("departmentEdit", this);
    departmentEdit->setReadOnly(true);
    nameEdit = shownText("nameEdit", this);
    reasonMemo = memoEdit("reasonMemo");
    checkedEdit = shownText("checkedEdit", this);
    stateEdit = shownText("stateEdit", this);

    ui::bindComboBox(kindBox, &leaveDS, QStringLiteral("kind"));
    ui::bindEdit(dateEdit, &leaveDS, QStringLiteral("date"));
    ui::bindEdit(daysEdit, &leaveDS, QStringLiteral("days"));
    ui::bindEdit(startEdit, &leaveDS, QStringLiteral("startdate"));
    ui::bindEdit(endEdit, &leaveDS, QStringLiteral("enddate"));
    ui::bindEdit(departmentEdit, &leaveDS, QStringLiteral("department"));
    ui::bindEdit(nameEdit, &leaveDS, QStringLiteral("name"));
    ui::bindMemo(reasonMemo, &leaveDS, QStringLiteral("description"));
    ui::bindEdit(checkedEdit, &leaveDS, QStringLiteral("checked"));
    ui::bindEdit(stateEdit, &leaveDS, QStringLiteral("state"));

    auto *grid = new QGridLayout;
    auto label = [this](const char *text) { return new QLabel(QLatin1String(text), this); };
    auto withPicker = [this](QLineEdit *edit, QWidget *picker) {
        auto *row = new QHBoxLayout;
        row->addWidget(edit, 1);
        row->addWidget(picker);
        return row;
    };
    grid->addWidget(label("Apply Kind"), 0, 0);
    grid->addWidget(kindBox, 0, 1);
    grid->addWidget(label("Date"), 0, 2);
    grid->addLayout(withPicker(dateEdit, dt3), 0, 3);
    grid->addWidget(label("days"), 1, 0);
    grid->addWidget(daysEdit, 1, 1);
    grid->addWidget(label("Start Time"), 2, 0);
    grid->addLayout(withPicker(startEdit, dt1), 2, 1);
    grid->addWidget(label("End Time"), 2, 2);
    grid->addLayout(withPicker(endEdit, dt2), 2, 3);
    grid->addWidget(label("Department"), 3, 0);
    grid->addWidget(departmentEdit, 3, 1);
    grid->addWidget(label("Name"), 3, 2);
    grid->addWidget(nameEdit, 3, 3);
    grid->addWidget(label("Reason"), 4, 0, Qt::AlignTop);
    grid->addWidget(reasonMemo, 4, 1, 1, 3);
    grid->addWidget(label("Sign"), 5, 0);
    grid->addWidget(checkedEdit, 5, 1);
    grid->addWidget(label("State"), 5, 2);
    grid->addWidget(stateEdit, 5, 3);
    reasonMemo->setMinimumSize(460, 140);

    Button9 = namedButton(this, "Button9", QStringLiteral("Save"));
    Button1 = namedButton(this, "Button1", QStringLiteral("Request approval"));
    Button3 = namedButton(this, "Button3", QStringLiteral("Sign"));
    Button4 = namedButton(this, "Button4", QStringLiteral("Send to"));
    Button2 = namedButton(this, "Button2", QStringLiteral("Close"));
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
    const QSignalBlocker blockStart(dt1);
    const QSignalBlocker blockEnd(dt2);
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
        const QString today = locale_fmt::DateToStr(QDate::currentDate());
        set(QStringLiteral("date"), today);
        set(QStringLiteral("department"), CurrentDepartment);
        set(QStringLiteral("name"), CurrentUserName);
        set(QStringLiteral("state"), QStringLiteral("--"));
        set(QStringLiteral("startdate"), ConfigDutyInTime);
        set(QStringLiteral("enddate"), ConfigDutyOutTime);
        set(QStringLiteral("days"), QStringLiteral("0"));
        setPickers(today, ConfigDutyInTime, ConfigDutyOutTime);
        return;
    }
    setPickers(text(QStringLiteral("date")), text(QStringLiteral("startdate")), text(QStringLiteral("enddate")));
    const bool own = ownRecord();
    if (!own) {
        reasonMemo->setReadOnly(true);
        Button1->setEnabled(false);
        Button4->setEnabled(false);
        for (QWidget *w : std::initializer_list<QWidget *>{kindBox, dt1, dt2, dt3})
            w->setEnabled(false);
        daysEdit->setReadOnly(true);
    }
    const QString state = text(QStringLiteral("state"));
    if (state == StateRequestApproval) {
        Button4->setEnabled(false);
        if (own)
            Button3->setEnabled(false);
    } else if (state == StateSigned) {
        Button3->setEnabled(false);
    }
}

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

void TfrmLeave::keepReasonLength()
{
    const QString text = reasonMemo->toPlainText();
    if (text.size() <= ReasonMaxLength)
        return;
    reasonMemo->setPlainText(text.left(ReasonMaxLength));
    reasonMemo->moveCursor(QTextCursor::End);
}

void TfrmLeave::Button9Click()
{
    postOrCancel();
    accept();
}

void TfrmLeave::Button1Click()
{
    if (text(QStringLiteral("kind")).isEmpty()) {
        ui::message(this, QStringLiteral("Please select Apply Kind!"));
        return;
    }
    requestApproval(records::LeaveType());
}

void TfrmLeave::Button4Click()
{
    submit(records::LeaveType());
}

void TfrmLeave::Button3Click()
{
    sign(records::LeaveType());
}

void TfrmLeave::Button2Click()
{
    query().Cancel();
    reject();
}
