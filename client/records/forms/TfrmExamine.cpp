#include "client/records/forms/TfrmExamine.h"

#include "client/core/TDataM.h"
#include "client/core/forms/Controls.h"
#include "client/records/Approval.h"
#include "client/records/Examine.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/locale/Locale.h"
#include "platform/ui/FieldBinding.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>

QString TfrmExamine::NewCaption()
{
    return QStringLiteral("Evaluation");
}

TfrmExamine::TfrmExamine(db::DataSource &examineDS, QWidget *parent) : RecordDialog(records::ExamineType(), examineDS, parent)
{
    setObjectName(QStringLiteral("frmExamine"));
    setWindowTitle(QStringLiteral("Assessment records"));
    setWindowFlags(windowFlags() | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint);

    ondateEdit = namedControl<QLineEdit>(this, "ondateEdit");
    // The picker shows the record's date; choosing another one changes nothing.
    dt1 = namedControl<QDateEdit>(this, "dt1");
    dt1->setCalendarPopup(true);
    dt1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    noEdit = namedControl<QLineEdit>(this, "noEdit");
    departmentBox = namedControl<QComboBox>(this, "departmentBox");
    departmentBox->setMinimumContentsLength(10);
    nameEdit = namedControl<QLineEdit>(this, "nameEdit");
    titleEdit = namedControl<QLineEdit>(this, "titleEdit");
    scoreEdit = namedControl<QLineEdit>(this, "scoreEdit");
    statusBox = namedControl<QComboBox>(this, "statusBox");
    statusBox->setEditable(true);
    statusBox->addItems({QStringLiteral("In progress "), QStringLiteral("Has been completed")});
    descMemo = memoEdit("descMemo");
    descMemo->setMinimumSize(460, 140);
    attachEdit = namedControl<QLineEdit>(this, "attachEdit");
    attachEdit->setEnabled(false);
    attachEdit->setToolTip(QStringLiteral("Assessment of the Annex"));

    ui::bindEdit(ondateEdit, &examineDS, QStringLiteral("ondate"));
    ui::bindEdit(noEdit, &examineDS, QStringLiteral("no"));
    if (DataM)
        ui::bindLookup(departmentBox, &examineDS, QStringLiteral("department"), &DataM->departmentDS,
                       QStringLiteral("NAME"));
    ui::bindEdit(nameEdit, &examineDS, QStringLiteral("name"));
    ui::bindEdit(titleEdit, &examineDS, QStringLiteral("title"));
    ui::bindEdit(scoreEdit, &examineDS, QStringLiteral("score"));
    ui::bindComboBox(statusBox, &examineDS, QStringLiteral("status"));
    ui::bindMemo(descMemo, &examineDS, QStringLiteral("desc"));
    ui::bindEdit(attachEdit, &examineDS, QStringLiteral("attach"));

    Button9 = namedButton(this, "Button9", QStringLiteral("Save"));
    Button5 = namedButton(this, "Button5", QStringLiteral("Send to"));
    Button2 = namedButton(this, "Button2", QStringLiteral("Close"));
    Button3 = namedButton(this, "Button3", QStringLiteral("Attach"));
    Button3->setToolTip(QStringLiteral("Assessment of the Annex"));
    Button7 = namedButton(this, "Button7", QStringLiteral("Open Annex"));

    auto *grid = new QGridLayout;
    auto *date = new QHBoxLayout;
    date->addWidget(ondateEdit, 1);
    date->addWidget(dt1);
    auto *attach = new QHBoxLayout;
    attach->addWidget(attachEdit, 1);
    attach->addWidget(Button3);
    attach->addWidget(Button7);
    grid->addWidget(caption("Date", ondateEdit), 0, 0);
    grid->addLayout(date, 0, 1);
    grid->addWidget(caption("No. staff", noEdit), 0, 2);
    grid->addWidget(noEdit, 0, 3);
    grid->addWidget(caption("Department", departmentBox), 1, 0);
    grid->addWidget(departmentBox, 1, 1);
    grid->addWidget(caption("Name", nameEdit), 1, 2);
    grid->addWidget(nameEdit, 1, 3);
    grid->addWidget(caption("Evaluation theme", titleEdit), 2, 0);
    grid->addWidget(titleEdit, 2, 1, 1, 3);
    grid->addWidget(caption("Score", scoreEdit), 3, 0);
    grid->addWidget(scoreEdit, 3, 1);
    grid->addWidget(caption("State", statusBox), 3, 2);
    grid->addWidget(statusBox, 3, 3);
    grid->addWidget(caption("Explain", descMemo), 4, 0, Qt::AlignTop);
    grid->addWidget(descMemo, 4, 1, 1, 3);
    grid->addLayout(attach, 5, 1, 1, 3);
    layOut(grid, {Button9, Button5, Button2});

    connect(Button9, &QPushButton::clicked, this, &TfrmExamine::Button9Click);
    connect(Button5, &QPushButton::clicked, this, &TfrmExamine::Button5Click);
    connect(Button2, &QPushButton::clicked, this, &TfrmExamine::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TfrmExamine::Button3Click);
    connect(Button7, &QPushButton::clicked, this, &TfrmExamine::Button7Click);
}

void TfrmExamine::FormActivate()
{
    const QSignalBlocker block(dt1);
    if (windowTitle() == NewCaption()) {
        dt1->setDate(QDate::currentDate());
        set(QStringLiteral("ondate"), locale_fmt::DateToStr(QDate::currentDate()));
        set(QStringLiteral("status"), QStringLiteral("--"));
        set(QStringLiteral("MsgID"), records::NewMsgID());
        return;
    }
    if (const auto d = locale_fmt::StrToDate(text(QStringLiteral("ondate"))))
        dt1->setDate(*d);
}

void TfrmExamine::Button9Click()
{
    postOrCancel();
    accept();
}

void TfrmExamine::Button5Click()
{
    submit();
}

void TfrmExamine::Button2Click()
{
    query().Cancel();
    reject();
}

void TfrmExamine::Button3Click()
{
    chooseFile(QStringLiteral("attach"), QStringLiteral("Attach"));
}

void TfrmExamine::Button7Click()
{
    openFile(QStringLiteral("attach"));
}
