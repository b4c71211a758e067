#include "client/records/forms/TfrmLeave.h"

#include "client/core/Globals.h"
#include "client/records/Approval.h"
#include "client/records/Leave.h"
#include "client/records/RecordEngine.h"
#include "client/records/forms/RecordChoosers.h"
#include "platform/db/Query.h"
#include "platform/locale/Locale.h"
#include "platform/ui/MessageBox.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {

const QString StateRequestApproval = QStringLiteral("Request approval");
const QString StateSigned = QStringLiteral("Signed");

template <typename Control>
Control *named(Control *control, const char *name)
{
    control->setObjectName(QLatin1String(name));
    control->setAccessibleName(QLatin1String(name));
    return control;
}

QLineEdit *shownText(const char *name, QWidget *parent)
{
    auto *edit = named(new QLineEdit(parent), name);
    edit->setEnabled(false);
    return edit;
}

}  // namespace

QString TfrmLeave::ApplyCaption()
{
    return QStringLiteral("Apply");
}

TfrmLeave::TfrmLeave(db::Query &leaveQuery, QWidget *parent)
    : QDialog(parent), query_(leaveQuery), fields_(leaveQuery, this)
{
    setObjectName(QStringLiteral("frmLeave"));
    setWindowTitle(QStringLiteral("Overtime / Leave"));

    kindBox = named(new QComboBox(this), "kindBox");
    kindBox->setEditable(true);
    kindBox->addItems({QStringLiteral("Overtime"), QStringLiteral("Leave")});
    kindBox->setCurrentIndex(-1);
    dateEdit = shownText("dateEdit", this);
    dt3 = named(new QDateEdit(this), "dt3");
    dt3->setCalendarPopup(true);
    dt3->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    daysEdit = named(new QLineEdit(this), "daysEdit");
    // The days travel as a number; a receiver drops a record whose days are not one.
    auto *days = new QDoubleValidator(0, 9999, 2, daysEdit);
    days->setNotation(QDoubleValidator::StandardNotation);
    days->setLocale(QLocale::c());
    daysEdit->setValidator(days);
    startEdit = shownText("startEdit", this);
    dt1 = named(new QTimeEdit(this), "dt1");
    dt1->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    endEdit = shownText("endEdit", this);
    dt2 = named(new QTimeEdit(this), "dt2");
    dt2->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    departmentEdit = shownText("departmentEdit", this);
    departmentEdit->setReadOnly(true);
    nameEdit = shownText("nameEdit", this);
    reasonMemo = named(new QPlainTextEdit(this), "reasonMemo");
    reasonMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    reasonMemo->setTabChangesFocus(true);
    checkedEdit = shownText("checkedEdit", this);
    stateEdit = shownText("stateEdit", this);

    fields_.bind(kindBox, QStringLiteral("kind"));
    fields_.bind(dateEdit, QStringLiteral("date"));
    fields_.bind(daysEdit, QStringLiteral("days"));
    fields_.bind(startEdit, QStringLiteral("startdate"));
    fields_.bind(endEdit, QStringLiteral("enddate"));
    fields_.bind(departmentEdit, QStringLiteral("department"));
    fields_.bind(nameEdit, QStringLiteral("name"));
    fields_.bind(reasonMemo, QStringLiteral("description"));
    fields_.bind(checkedEdit, QStringLiteral("checked"));
    fields_.bind(stateEdit, QStringLiteral("state"));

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

    auto button = [this](const char *name, const char *caption) {
        auto *b = new QPushButton(QLatin1String(caption), this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        return b;
    };
    Button9 = button("Button9", "Save");
    Button1 = button("Button1", "Request approval");
    Button3 = button("Button3", "Sign");
    Button4 = button("Button4", "Send to");
    Button2 = button("Button2", "Close");
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton *b : {Button9, Button1, Button3, Button4, Button2})
        buttons->addWidget(b);

    auto *column = new QVBoxLayout(this);
    column->addLayout(grid);
    column->addLayout(buttons);
    column->setSizeConstraint(QLayout::SetFixedSize);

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

void TfrmLeave::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (activated_)
        return;
    activated_ = true;
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    FormActivate();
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
    fields_.load();
    if (windowTitle() == ApplyCaption()) {
        const QString today = locale_fmt::DateToStr(QDate::currentDate());
        fields_.set(QStringLiteral("date"), today);
        fields_.set(QStringLiteral("department"), CurrentDepartment);
        fields_.set(QStringLiteral("name"), CurrentUserName);
        fields_.set(QStringLiteral("state"), QStringLiteral("--"));
        fields_.set(QStringLiteral("startdate"), ConfigDutyInTime);
        fields_.set(QStringLiteral("enddate"), ConfigDutyOutTime);
        fields_.set(QStringLiteral("days"), QStringLiteral("0"));
        setPickers(today, ConfigDutyInTime, ConfigDutyOutTime);
        return;
    }
    setPickers(fields_.text(QStringLiteral("date")), fields_.text(QStringLiteral("startdate")),
               fields_.text(QStringLiteral("enddate")));
    const bool own = fields_.text(QStringLiteral("department")) == CurrentDepartment
        && fields_.text(QStringLiteral("name")) == CurrentUserName;
    if (!own) {
        reasonMemo->setReadOnly(true);
        Button1->setEnabled(false);
        Button4->setEnabled(false);
        for (QWidget *w : std::initializer_list<QWidget *>{kindBox, dt1, dt2, dt3})
            w->setEnabled(false);
        daysEdit->setReadOnly(true);
    }
    const QString state = fields_.text(QStringLiteral("state"));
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
    fields_.set(QStringLiteral("startdate"), locale_fmt::TimeToStr(dt1->time()));
}

void TfrmLeave::dt2Change()
{
    fields_.set(QStringLiteral("enddate"), locale_fmt::TimeToStr(dt2->time()));
}

void TfrmLeave::dt3Change()
{
    fields_.set(QStringLiteral("date"), locale_fmt::DateToStr(dt3->date()));
}

void TfrmLeave::keepReasonLength()
{
    const QString text = reasonMemo->toPlainText();
    if (text.size() <= ReasonMaxLength)
        return;
    reasonMemo->setPlainText(text.left(ReasonMaxLength));
    reasonMemo->moveCursor(QTextCursor::End);
}

void TfrmLeave::postOrCancel()
{
    if (!query_.Post())
        query_.Cancel();
}

void TfrmLeave::Button9Click()
{
    postOrCancel();
    accept();
}

void TfrmLeave::Button1Click()
{
    if (fields_.text(QStringLiteral("kind")).isEmpty()) {
        ui::message(this, QStringLiteral("Please select Apply Kind!"));
        return;
    }
    if (const auto choice = records_ui::ChooseRecipients(this)) {
        fields_.set(QStringLiteral("state"), StateRequestApproval);
        fields_.set(QStringLiteral("checker"), records_ui::CheckerOf(*choice));
        fields_.set(QStringLiteral("sendto"), records::RecipientList(choice->ips));
        fields_.set(QStringLiteral("sendstate"), QStringLiteral("待审批"));
        // Each request goes out as a new application.
        fields_.set(QStringLiteral("MsgID"), records::NewMsgID());
        postOrCancel();
    }
    StartSendTLeaveThread();
    accept();
}

void TfrmLeave::Button4Click()
{
    if (const auto choice = records_ui::ChooseRecipients(this)) {
        fields_.set(QStringLiteral("sendto"), records::RecipientList(choice->ips));
        fields_.set(QStringLiteral("sendstate"), QStringLiteral("待发送"));
        // Receivers find their copy by name and MsgID: a record sent without one would take the
        // place of the applicant's every other such record on each receiver.
        if (fields_.text(QStringLiteral("MsgID")).isEmpty())
            fields_.set(QStringLiteral("MsgID"), records::NewMsgID());
        postOrCancel();
    }
    StartSendTLeaveThread();
    accept();
}

void TfrmLeave::Button3Click()
{
    records::SignRow(records::LeaveType(), query_, SignerIdentity);
    postOrCancel();
    StartSendTLeaveThread();
    accept();
}

void TfrmLeave::Button2Click()
{
    query_.Cancel();
    reject();
}

void TfrmLeave::FormClose()
{
    const auto state = query_.State();
    if (state == db::DataSetState::Edit || state == db::DataSetState::Insert)
        query_.Cancel();
    query_.Requery();
}

void TfrmLeave::done(int result)
{
    if (!closed_) {
        closed_ = true;
        FormClose();
    }
    QDialog::done(result);
}
