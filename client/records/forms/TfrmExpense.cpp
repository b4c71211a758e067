/*
 * Builds and runs the form for one reimbursement or loan application, starting from a table that
 * ties each control to a column of the row. The constructor makes the controls and wires the
 * buttons; FormActivate then fills a new row or locks parts of an existing one by owner and state.
 * The button handlers pass their work to RecordDialog, except the one that composes a short
 * message and then moves the row to a new state. The window caption must be set before
 * FormActivate runs, since it alone tells a new row from an existing one.
 */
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

#include <QComboBox>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

namespace {

// FormActivate compares these texts exactly with the stored state, and they also stand among the
// choices of stateBox, so a change of wording has to be made in both places. The starting state
// "--" matches none of them.
const QString StateRequestApproval = QStringLiteral("Request approval");
const QString StateSigned = QStringLiteral("Signed");
const QString StateNotified = QStringLiteral("Have been notified");
const QString StateReceived = QStringLiteral("Have received");

}  // namespace

TfrmMsg *ShortMessageForm()
{
    // The page is looked up on each call, so one installed later takes over from the form kept
    // below.
    if (ShortMessagePage *page = shortMessagePage())
        return page->frmMsg();
    // QPointer turns null when mainFrm deletes its child, so the next call makes a new form
    // instead of returning a dangling pointer.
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

TfrmExpense::TfrmExpense(db::DataSource &expenseDS, QWidget *parent)
    : RecordDialog(records::ExpenseType(), expenseDS, parent)
{
    setObjectName(QStringLiteral("frmExpense"));
    setWindowTitle(QStringLiteral("Reimbursement and Loan"));

    using Kind = records_ui::DialogField::Kind;
    // The first text of an entry is the name by which control() fetches the widget below, the
    // second is the column it shows. A name changed here must be changed there too.
    static const records_ui::DialogField Fields[] = {
        {"kindBox", "kind", Kind::Choice, "Appy Kind", 0, 0, 1, "Reimbursement|Loan"},
        {"dateEdit", "date", Kind::Shown, "Apply Date", 0, 2},
        {"moneyEdit", "money", Kind::Edit, "Money($)", 1, 0},
        {"departmentEdit", "department", Kind::Shown, "Department", 2, 0},
        {"nameEdit", "name", Kind::Shown, "Name", 2, 2},
        {"explainMemo", "description", Kind::Memo, "Explain", 3, 0, 3},
        {"checkedEdit", "checked", Kind::Shown, "Sign", 4, 0},
        {"stateBox", "state", Kind::Choice, "State", 4, 2, 1, "Signed|Request approval|Have been notified|Have received"},
    };
    auto *grid = new QGridLayout;
    addFields(grid, Fields);
    kindBox = control<QComboBox>("kindBox");
    dateEdit = control<QLineEdit>("dateEdit");
    moneyEdit = control<QLineEdit>("moneyEdit");
    // The amount travels as a number; a receiver drops a record whose amount is not one.
    auto *money = new QDoubleValidator(0, 1e12, 2, moneyEdit);
    // Standard notation refuses exponents such as 1e5, and the C locale fixes the point as decimal
    // sign whatever the system uses. With two decimals, 12.50 passes and 12.505 does not.
    money->setNotation(QDoubleValidator::StandardNotation);
    money->setLocale(QLocale::c());
    moneyEdit->setValidator(money);
    departmentEdit = control<QLineEdit>("departmentEdit");
    departmentEdit->setReadOnly(true);
    nameEdit = control<QLineEdit>("nameEdit");
    explainMemo = control<QPlainTextEdit>("explainMemo");
    keepMaxLength(explainMemo, ExplainMaxLength);
    explainMemo->setMinimumSize(520, 140);
    checkedEdit = control<QLineEdit>("checkedEdit");
    stateBox = control<QComboBox>("stateBox");

    // The names are given in the order save, request, sign, send, close. The button numbers follow
    // no such order and differ between the dialogs: Button3 saves here but signs in TfrmLeave.
    const records_ui::ApprovalButtons buttons = approvalButtons("Button3", "Button1", "Button4", "Button5", "Button2");
    Button3 = buttons.save;
    Button1 = buttons.request;
    Button4 = buttons.sign;
    Button5 = buttons.send;
    Button2 = buttons.close;
    Button6 = namedButton(this, "Button6", QStringLiteral("Message"));
    // "Message" comes before "Close" in the row and in the tab order.
    setTabOrder(Button6, Button2);
    layOut(grid, {Button3, Button1, Button4, Button5, Button6, Button2});

    connect(Button3, &QPushButton::clicked, this, &TfrmExpense::Button3Click);
    connect(Button1, &QPushButton::clicked, this, &TfrmExpense::Button1Click);
    connect(Button4, &QPushButton::clicked, this, &TfrmExpense::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &TfrmExpense::Button5Click);
    connect(Button6, &QPushButton::clicked, this, &TfrmExpense::Button6Click);
    connect(Button2, &QPushButton::clicked, this, &TfrmExpense::Button2Click);
}

// Nothing here enables a control again, so the locks of owner and state add up. A foreign row in
// "Request approval" loses Button1 and Button5 by ownership and Button6 by state, while Button4
// stays usable for the signature.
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
        // An applicant cannot sign their own pending request; for anyone else the button stays
        // enabled.
        if (own)
            Button4->setEnabled(false);
    } else if (state == StateSigned) {
        Button4->setEnabled(false);
    } else if (state == StateReceived) {
        explainMemo->setReadOnly(true);
        // A received application is closed to further work: of the buttons only Button2 is left
        // enabled.
        for (QWidget *w :
             std::initializer_list<QWidget *>{Button1, Button3, Button4, Button5, Button6, moneyEdit, kindBox})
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

// No state is tested here; FormActivate has already disabled the button for signed and received
// rows and for an own row that waits for approval.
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
    // The query may not have been opened yet in this session, and a row can be appended only to an
    // open one.
    if (!messages.Active())
        messages.Open();
    if (messages.Append()) {
        // The addressee is written as department in brackets followed by the name without a space,
        // for example "(Sales)Ann".
        messages.setValue(QStringLiteral("name"), QLatin1Char('(') + text(QStringLiteral("department"))
                                                      + QLatin1Char(')') + text(QStringLiteral("name")));
        messages.setValue(QStringLiteral("content"), NoticeText());
        // Slot 0 must exist before it is assigned below; a list that already has slots keeps its
        // size.
        if (Recipients.empty())
            Recipients.resize(RecipientsStep);
        Recipients[0] = TRecipient{text(QStringLiteral("name")), text(QStringLiteral("Replyto")).left(20),
                                   text(QStringLiteral("department"))};
        // Only the first slot counts for this message, whatever earlier entries the longer list
        // still holds.
        RecipientCount = 1;
        form->setButtons(true, true, false, false);
        form->exec();
    }
    set(QStringLiteral("state"), StateNotified);
    // The notified state is set before this call so that it belongs to what is posted.
    postOrCancel();
    accept();
}

void TfrmExpense::Button2Click()
{
    cancelAndClose();
}
