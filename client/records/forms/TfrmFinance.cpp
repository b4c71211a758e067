#include "client/records/forms/TfrmFinance.h"

#include "client/core/forms/Controls.h"
#include "client/records/Approval.h"
#include "client/records/Finance.h"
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

QString TfrmFinance::AddCaption()
{
    return QStringLiteral("Add");
}

TfrmFinance::TfrmFinance(db::DataSource &financeDS, QWidget *parent) : RecordDialog(records::FinanceType(), financeDS, parent)
{
    setObjectName(QStringLiteral("frmFinance"));
    setPlacement(Placement::MainWindow);
    setWindowTitle(QStringLiteral("Finance"));

    dateEdit = fixedEdit("dateEdit");
    dt1 = namedControl<QDateEdit>(this, "dt1");
    dt1->setCalendarPopup(true);
    dt1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    kindBox = namedControl<QComboBox>(this, "kindBox");
    kindBox->setEditable(true);
    kindBox->addItems({QStringLiteral("in"), QStringLiteral("out")});
    titleEdit = namedControl<QLineEdit>(this, "titleEdit");
    moneyEdit = amountEdit("moneyEdit");
    explainMemo = memoEdit("explainMemo");
    explainMemo->setMinimumSize(380, 120);
    checkedEdit = fixedEdit("checkedEdit");
    checkedEdit->setEnabled(false);
    statusEdit = fixedEdit("statusEdit");
    statusEdit->setEnabled(false);

    ui::bindEdit(dateEdit, &financeDS, QStringLiteral("ondate"));
    ui::bindComboBox(kindBox, &financeDS, QStringLiteral("kind"));
    ui::bindEdit(titleEdit, &financeDS, QStringLiteral("title"));
    ui::bindEdit(moneyEdit, &financeDS, QStringLiteral("money"));
    ui::bindMemo(explainMemo, &financeDS, QStringLiteral("desc"));
    ui::bindEdit(checkedEdit, &financeDS, QStringLiteral("checked"));
    ui::bindEdit(statusEdit, &financeDS, QStringLiteral("status"));

    auto *grid = new QGridLayout;
    auto *date = new QHBoxLayout;
    date->addWidget(dateEdit, 1);
    date->addWidget(dt1);
    grid->addWidget(caption("Date", dateEdit), 0, 0);
    grid->addLayout(date, 0, 1);
    grid->addWidget(caption("Kind", kindBox), 1, 0);
    grid->addWidget(kindBox, 1, 1);
    grid->addWidget(caption("Title", titleEdit), 2, 0);
    grid->addWidget(titleEdit, 2, 1);
    grid->addWidget(caption("Money($)", moneyEdit), 3, 0);
    grid->addWidget(moneyEdit, 3, 1);
    grid->addWidget(caption("Explain", explainMemo), 4, 0, Qt::AlignTop);
    grid->addWidget(explainMemo, 4, 1);
    grid->addWidget(caption("Sign", checkedEdit), 5, 0);
    grid->addWidget(checkedEdit, 5, 1);
    grid->addWidget(caption("State", statusEdit), 6, 0);
    grid->addWidget(statusEdit, 6, 1);

    Button9 = namedButton(this, "Button9", QStringLiteral("Save"));
    Button1 = namedButton(this, "Button1", QStringLiteral("Request approval"));
    Button4 = namedButton(this, "Button4", QStringLiteral("Sign"));
    Button5 = namedButton(this, "Button5", QStringLiteral("Sent to"));
    Button2 = namedButton(this, "Button2", QStringLiteral("Close"));
    layOut(grid, {Button9, Button1, Button4, Button5, Button2});

    connect(Button9, &QPushButton::clicked, this, &TfrmFinance::Button9Click);
    connect(Button1, &QPushButton::clicked, this, &TfrmFinance::Button1Click);
    connect(Button4, &QPushButton::clicked, this, &TfrmFinance::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &TfrmFinance::Button5Click);
    connect(Button2, &QPushButton::clicked, this, &TfrmFinance::Button2Click);
    connect(dt1, &QDateEdit::dateChanged, this, &TfrmFinance::dt1Change);
}

void TfrmFinance::FormActivate()
{
    const QSignalBlocker block(dt1);
    if (windowTitle() == AddCaption()) {
        const QDate today = QDate::currentDate();
        dt1->setDate(today);
        set(QStringLiteral("ondate"), locale_fmt::DateToStr(today));
        set(QStringLiteral("kind"), QStringLiteral("out"));
        set(QStringLiteral("status"), QStringLiteral("--"));
        set(QStringLiteral("MsgID"), records::NewMsgID());
        set(QStringLiteral("money"), QStringLiteral("0"));
        return;
    }
    if (const auto d = locale_fmt::StrToDate(text(QStringLiteral("ondate"))))
        dt1->setDate(*d);
}

void TfrmFinance::dt1Change()
{
    set(QStringLiteral("ondate"), locale_fmt::DateToStr(dt1->date()));
}

void TfrmFinance::Button9Click()
{
    saveAndClose();
}

void TfrmFinance::Button1Click()
{
    requestApproval();
}

void TfrmFinance::Button4Click()
{
    sign();
}

void TfrmFinance::Button5Click()
{
    submit();
}

void TfrmFinance::Button2Click()
{
    cancelAndClose();
}
