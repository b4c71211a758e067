#include "client/records/forms/TfrmExpense.h"

#include "client/core/Globals.h"
#include "client/core/StaffDirectory.h"
#include "client/core/TDataM.h"
#include "client/core/forms/Controls.h"
#include "client/core/forms/TmainFrm.h"
#include "client/exchange/forms/InstallChat.h"
#include "client/exchange/forms/ShortMessagePage.h"
#include "client/exchange/forms/TfrmMsg.h"
#include "client/records/Approval.h"
#include "client/records/Expense.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/locale/Locale.h"
#include "platform/ui/FieldBinding.h"

#include <QComboBox>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

namespace {

const QString StateRequestApproval = QStringLiteral("Request approval");
const QString StateSigned = QStringLiteral("Signed");
const QString StateNotified = QStringLiteral("Have been notified");
const QString StateReceived = QStringLiteral("Have received");

}  // namespace

TfrmMsg *ShortMessageForm()
{
    if (ShortMessagePage *page = shortMessagePage())
        return page->frmMsg();
    static QPointer<TfrmMsg> own;
    if (!own)
        own = new TfrmMsg(mainFrm);
    return own;
}

QString TfrmExpense::ApplyCaption()
{
    return QStringLiteral("Apply");
}

QString TfrmExpense::NoticeText()
{
    return QStringLiteral("Please come recipients!");
}

TfrmExpense::TfrmExpense(db::DataSource &expenseDS, QWidget *parent) : RecordDialog(records::ExpenseType(), expenseDS, parent)
{
    setObjectName(QStringLiteral("frmExpense"));
    setWindowTitle(QStringLiteral("Reimbursement and Loan"));

    kindBox = namedControl<QComboBox>(this, "kindBox");
    kindBox->setEditable(true);
    kindBox->addItems({QStringLiteral("Reimbursement"), QStringLiteral("Loan")});
    kindBox->setCurrentIndex(-1);
    dateEdit = disabledEdit("dateEdit");
    moneyEdit = namedControl<QLineEdit>(this, "moneyEdit");
    // The amount travels as a number; a receiver drops a record whose amount is not one.
    auto *money = new QDoubleValidator(0, 1e12, 2, moneyEdit);
    money->setNotation(QDoubleValidator::StandardNotation);
    money->setLocale(QLocale::c());
    moneyEdit->setValidator(money);
    departmentEdit = disabledEdit("departmentEdit");
    departmentEdit->setReadOnly(true);
    nameEdit = disabledEdit("nameEdit");
    explainMemo = memoEdit("explainMemo");
    keepMaxLength(explainMemo, ExplainMaxLength);
    checkedEdit = disabledEdit("checkedEdit");
    stateBox = namedControl<QComboBox>(this, "stateBox");
    stateBox->setEditable(true);
    stateBox->addItems({StateSigned, StateRequestApproval, StateNotified, StateReceived});
    stateBox->setCurrentIndex(-1);

    ui::bindComboBox(kindBox, &expenseDS, QStringLiteral("kind"));
    ui::bindEdit(dateEdit, &expenseDS, QStringLiteral("date"));
    ui::bindEdit(moneyEdit, &expenseDS, QStringLiteral("money"));
    ui::bindEdit(departmentEdit, &expenseDS, QStringLiteral("department"));
    ui::bindEdit(nameEdit, &expenseDS, QStringLiteral("name"));
    ui::bindMemo(explainMemo, &expenseDS, QStringLiteral("description"));
    ui::bindEdit(checkedEdit, &expenseDS, QStringLiteral("checked"));
    ui::bindComboBox(stateBox, &expenseDS, QStringLiteral("state"));

    auto *grid = new QGridLayout;
    grid->addWidget(caption("Appy Kind", kindBox), 0, 0);
    grid->addWidget(kindBox, 0, 1);
    grid->addWidget(caption("Apply Date", dateEdit), 0, 2);
    grid->addWidget(dateEdit, 0, 3);
    grid->addWidget(caption("Money($)", moneyEdit), 1, 0);
    grid->addWidget(moneyEdit, 1, 1);
    grid->addWidget(caption("Department", departmentEdit), 2, 0);
    grid->addWidget(departmentEdit, 2, 1);
    grid->addWidget(caption("Name", nameEdit), 2, 2);
    grid->addWidget(nameEdit, 2, 3);
    grid->addWidget(caption("Explain", explainMemo), 3, 0, Qt::AlignTop);
    grid->addWidget(explainMemo, 3, 1, 1, 3);
    grid->addWidget(caption("Sign", checkedEdit), 4, 0);
    grid->addWidget(checkedEdit, 4, 1);
    grid->addWidget(caption("State", stateBox), 4, 2);
    grid->addWidget(stateBox, 4, 3);
    explainMemo->setMinimumSize(520, 140);

    Button3 = namedButton(this, "Button3", QStringLiteral("Save"));
    Button1 = namedButton(this, "Button1", QStringLiteral("Request approval"));
    Button4 = namedButton(this, "Button4", QStringLiteral("Sign"));
    Button5 = namedButton(this, "Button5", QStringLiteral("Send to"));
    Button6 = namedButton(this, "Button6", QStringLiteral("Message"));
    Button2 = namedButton(this, "Button2", QStringLiteral("Close"));
    layOut(grid, {Button3, Button1, Button4, Button5, Button6, Button2});

    connect(Button3, &QPushButton::clicked, this, &TfrmExpense::Button3Click);
    connect(Button1, &QPushButton::clicked, this, &TfrmExpense::Button1Click);
    connect(Button4, &QPushButton::clicked, this, &TfrmExpense::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &TfrmExpense::Button5Click);
    connect(Button6, &QPushButton::clicked, this, &TfrmExpense::Button6Click);
    connect(Button2, &QPushButton::clicked, this, &TfrmExpense::Button2Click);
}

void TfrmExpense::FormActivate()
{
    if (windowTitle() == ApplyCaption()) {
        set(QStringLiteral("date"), locale_fmt::DateToStr(QDate::currentDate()));
        set(QStringLiteral("department"), CurrentDepartment);
        set(QStringLiteral("name"), CurrentUserName);
        set(QStringLiteral("state"), QStringLiteral("--"));
        set(QStringLiteral("money"), QStringLiteral("0"));
        set(QStringLiteral("MsgID"), records::NewMsgID());
        return;
    }
    const bool own = ownRecord();
    if (own) {
        Button6->setEnabled(false);
    } else {
        explainMemo->setReadOnly(true);
        Button1->setEnabled(false);
        Button5->setEnabled(false);
        moneyEdit->setEnabled(false);
        kindBox->setEnabled(false);
    }
    const QString state = text(QStringLiteral("state"));
    if (state == StateRequestApproval) {
        Button5->setEnabled(false);
        Button6->setEnabled(false);
        if (own)
            Button4->setEnabled(false);
    } else if (state == StateSigned) {
        Button4->setEnabled(false);
    } else if (state == StateReceived) {
        explainMemo->setReadOnly(true);
        for (QWidget *w : std::initializer_list<QWidget *>{Button1, Button3, Button4, Button5, Button6, moneyEdit, kindBox})
            w->setEnabled(false);
    }
}

void TfrmExpense::Button3Click()
{
    saveAndClose();
}

void TfrmExpense::Button1Click()
{
    requestApproval();
}

void TfrmExpense::Button4Click()
{
    sign();
}

void TfrmExpense::Button5Click()
{
    submit();
}

void TfrmExpense::Button6Click()
{
    // A short message to the applicant's workstation, composed on a new row of the messages.
    TfrmMsg *form = ShortMessageForm();
    db::Query &messages = DataM->msgQuery;
    if (!messages.Active())
        messages.Open();
    if (messages.Append()) {
        messages.setValue(QStringLiteral("name"), QLatin1Char('(') + text(QStringLiteral("department"))
                                                      + QLatin1Char(')') + text(QStringLiteral("name")));
        messages.setValue(QStringLiteral("content"), NoticeText());
        if (Recipients.empty())
            Recipients.resize(RecipientsStep);
        Recipients[0] = TRecipient{text(QStringLiteral("name")), text(QStringLiteral("Replyto")).left(20),
                                   text(QStringLiteral("department"))};
        RecipientCount = 1;
        form->setButtons(true, true, false, false);
        form->exec();
    }
    set(QStringLiteral("state"), StateNotified);
    postOrCancel();
    accept();
}

void TfrmExpense::Button2Click()
{
    cancelAndClose();
}
