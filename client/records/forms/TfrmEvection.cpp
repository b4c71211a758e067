#include "client/records/forms/TfrmEvection.h"

#include "client/core/Globals.h"
#include "client/core/forms/Controls.h"
#include "client/records/Approval.h"
#include "client/records/Evection.h"
#include "client/records/forms/RecordChoosers.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/locale/Locale.h"
#include "platform/ui/FieldBinding.h"

#include <QDateEdit>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>

QString TfrmEvection::ApplyCaption()
{
    return QStringLiteral("Apply");
}

TfrmEvection::TfrmEvection(db::DataSource &evectionDS, QWidget *parent) : RecordDialog(records::EvectionType(), evectionDS, parent)
{
    setObjectName(QStringLiteral("frmEvection"));
    setWindowTitle(QStringLiteral("Business Travel"));

    dateEdit = disabledEdit("dateEdit");
    dt1 = namedControl<QDateEdit>(this, "dt1");
    dt1->setCalendarPopup(true);
    dt1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    daysEdit = namedControl<QLineEdit>(this, "daysEdit");
    // The days travel as a number; a receiver drops a record whose days are not one.
    auto *days = new QDoubleValidator(0, 9999, 2, daysEdit);
    days->setNotation(QDoubleValidator::StandardNotation);
    days->setLocale(QLocale::c());
    daysEdit->setValidator(days);
    departmentEdit = disabledEdit("departmentEdit");
    departmentEdit->setReadOnly(true);
    nameEdit = disabledEdit("nameEdit");
    descriptionMemo = memoEdit("descriptionMemo");
    reportMemo = memoEdit("reportMemo");
    checkedEdit = disabledEdit("checkedEdit");
    stateEdit = disabledEdit("stateEdit");
    keepMaxLength(descriptionMemo, TextMaxLength);
    keepMaxLength(reportMemo, TextMaxLength);

    ui::bindEdit(dateEdit, &evectionDS, QStringLiteral("date"));
    ui::bindEdit(daysEdit, &evectionDS, QStringLiteral("days"));
    ui::bindEdit(departmentEdit, &evectionDS, QStringLiteral("department"));
    ui::bindEdit(nameEdit, &evectionDS, QStringLiteral("name"));
    ui::bindMemo(descriptionMemo, &evectionDS, QStringLiteral("description"));
    ui::bindMemo(reportMemo, &evectionDS, QStringLiteral("report"));
    ui::bindEdit(checkedEdit, &evectionDS, QStringLiteral("checked"));
    ui::bindEdit(stateEdit, &evectionDS, QStringLiteral("state"));

    auto *grid = new QGridLayout;
    auto *dateRow = new QHBoxLayout;
    dateRow->addWidget(dateEdit, 1);
    dateRow->addWidget(dt1);
    grid->addWidget(caption("Date", dt1), 0, 0);
    grid->addLayout(dateRow, 0, 1);
    grid->addWidget(caption("Days", daysEdit), 0, 2);
    grid->addWidget(daysEdit, 0, 3);
    grid->addWidget(caption("Department", departmentEdit), 1, 0);
    grid->addWidget(departmentEdit, 1, 1);
    grid->addWidget(caption("Name", nameEdit), 1, 2);
    grid->addWidget(nameEdit, 1, 3);
    grid->addWidget(caption("Description", descriptionMemo), 2, 0, Qt::AlignTop);
    grid->addWidget(descriptionMemo, 2, 1, 1, 3);
    grid->addWidget(caption("Business report", reportMemo), 3, 0, Qt::AlignTop);
    grid->addWidget(reportMemo, 3, 1, 1, 3);
    grid->addWidget(caption("Sign", checkedEdit), 4, 0);
    grid->addWidget(checkedEdit, 4, 1);
    grid->addWidget(caption("State", stateEdit), 4, 2);
    grid->addWidget(stateEdit, 4, 3);
    descriptionMemo->setMinimumSize(460, 110);
    reportMemo->setMinimumSize(460, 110);

    Button9 = namedButton(this, "Button9", QStringLiteral("Save"));
    Button1 = namedButton(this, "Button1", QStringLiteral("Request approval"));
    Button4 = namedButton(this, "Button4", QStringLiteral("Sign"));
    Button5 = namedButton(this, "Button5", QStringLiteral("Send to"));
    Button2 = namedButton(this, "Button2", QStringLiteral("Close"));
    layOut(grid, {Button9, Button1, Button4, Button5, Button2});

    connect(Button9, &QPushButton::clicked, this, &TfrmEvection::Button9Click);
    connect(Button1, &QPushButton::clicked, this, &TfrmEvection::Button1Click);
    connect(Button4, &QPushButton::clicked, this, &TfrmEvection::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &TfrmEvection::Button5Click);
    connect(Button2, &QPushButton::clicked, this, &TfrmEvection::Button2Click);
    connect(dt1, &QDateEdit::dateChanged, this, &TfrmEvection::dt1Change);
}

void TfrmEvection::FormActivate()
{
    // Setting the picker from the row is not a change by the user.
    const QSignalBlocker block(dt1);
    if (windowTitle() == ApplyCaption()) {
        const QDate today = QDate::currentDate();
        dt1->setDate(today);
        set(QStringLiteral("date"), locale_fmt::DateToStr(today));
        set(QStringLiteral("department"), CurrentDepartment);
        set(QStringLiteral("name"), CurrentUserName);
        set(QStringLiteral("state"), QStringLiteral("--"));
        set(QStringLiteral("days"), QStringLiteral("1"));
        set(QStringLiteral("MsgID"), records::NewMsgID());
        return;
    }
    // A text that is no date leaves the picker where it is and the field as it was.
    if (const auto d = locale_fmt::StrToDate(text(QStringLiteral("date"))))
        dt1->setDate(*d);
    const bool own = ownRecord();
    if (!own) {
        descriptionMemo->setReadOnly(true);
        reportMemo->setReadOnly(true);
        Button1->setEnabled(false);
        Button5->setEnabled(false);
        dt1->setEnabled(false);
        daysEdit->setReadOnly(true);
    }
    const QString state = text(QStringLiteral("state"));
    if (state == QStringLiteral("Request approval")) {
        Button5->setEnabled(false);
        if (own)
            Button4->setEnabled(false);
    } else if (state == QStringLiteral("Signed")) {
        Button4->setEnabled(false);
    }
}

void TfrmEvection::dt1Change()
{
    set(QStringLiteral("date"), locale_fmt::DateToStr(dt1->date()));
}

void TfrmEvection::Button9Click()
{
    saveAndClose();
}

void TfrmEvection::Button1Click()
{
    requestApproval();
}

void TfrmEvection::Button4Click()
{
    sign();
}

void TfrmEvection::Button5Click()
{
    submit();
}

void TfrmEvection::Button2Click()
{
    cancelAndClose();
}
