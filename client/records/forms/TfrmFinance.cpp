/*
 * Builds and runs the form for one finance voucher. The constructor creates the controls from a
 * field table and connects them, and FormActivate gives a new row its starting values or brings
 * the date picker in line with an existing one. The picker has no column of its own: a change by
 * the user travels through dt1Change into the date field, while FormActivate sets the picker with
 * its signals blocked. Saving, approval, signing and sending are left to RecordDialog.
 */
#include "client/records/forms/TfrmFinance.h"

#include "client/records/Approval.h"
#include "client/records/Finance.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/locale/Locale.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>

QString TfrmFinance::AddCaption()
{
    return QStringLiteral("Add");
}

TfrmFinance::TfrmFinance(db::DataSource &financeDS, QWidget *parent)
    : RecordDialog(records::FinanceType(), financeDS, parent)
{
    setObjectName(QStringLiteral("frmFinance"));
    setPlacement(Placement::MainWindow);
    setWindowTitle(QStringLiteral("Finance"));

    using Kind = records_ui::DialogField::Kind;
    // The entry without a column is the picker, which FormActivate and dt1Change keep in step with
    // "ondate" by hand. The new row's kind "out" has to remain one of the choices listed for
    // kindBox.
    static const records_ui::DialogField Fields[] = {
        {"dateEdit", "ondate", Kind::Fixed, "Date", 0, 0},
        {"dt1", nullptr, Kind::DatePicker},
        {"kindBox", "kind", Kind::FirstChoice, "Kind", 1, 0, 1, "in|out"},
        {"titleEdit", "title", Kind::Edit, "Title", 2, 0},
        {"moneyEdit", "money", Kind::Amount, "Money($)", 3, 0},
        {"explainMemo", "desc", Kind::Memo, "Explain", 4, 0},
        {"checkedEdit", "checked", Kind::Shown, "Sign", 5, 0},
        {"statusEdit", "status", Kind::Shown, "State", 6, 0},
    };
    auto *grid = new QGridLayout;
    addFields(grid, Fields);
    dateEdit = control<QLineEdit>("dateEdit");
    dt1 = control<QDateEdit>("dt1");
    kindBox = control<QComboBox>("kindBox");
    titleEdit = control<QLineEdit>("titleEdit");
    moneyEdit = control<QLineEdit>("moneyEdit");
    explainMemo = control<QPlainTextEdit>("explainMemo");
    explainMemo->setMinimumSize(380, 120);
    checkedEdit = control<QLineEdit>("checkedEdit");
    statusEdit = control<QLineEdit>("statusEdit");
    // Shown disabled, and read only as well.
    checkedEdit->setReadOnly(true);
    statusEdit->setReadOnly(true);

    // The last argument gives the send button the caption "Sent to"; the names before it run in
    // the order save, request, sign, send, close.
    const records_ui::ApprovalButtons buttons = approvalButtons("Button9", "Button1", "Button4", "Button5", "Button2",
                                                                QStringLiteral("Sent to"));
    Button9 = buttons.save;
    Button1 = buttons.request;
    Button4 = buttons.sign;
    Button5 = buttons.send;
    Button2 = buttons.close;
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
    // Without the block, setDate would run dt1Change and write the date of an existing row back
    // merely because it was opened. The block lasts until the method returns, on both paths.
    const QSignalBlocker block(dt1);
    if (windowTitle() == AddCaption()) {
        // The day is read once, so picker and field agree even if midnight passes in between. The
        // field is set explicitly because the blocked picker cannot do it.
        const QDate today = QDate::currentDate();
        dt1->setDate(today);
        set(QStringLiteral("ondate"), locale_fmt::DateToStr(today));
        set(QStringLiteral("kind"), QStringLiteral("out"));
        set(QStringLiteral("status"), QStringLiteral("--"));
        set(QStringLiteral("MsgID"), records::NewMsgID());
        set(QStringLiteral("money"), QStringLiteral("0"));
        return;
    }
    // A text that cannot be read as a date leaves the picker where it was and the stored text
    // untouched.
    if (const auto d = locale_fmt::StrToDate(text(QStringLiteral("ondate"))))
        dt1->setDate(*d);
}

// Runs only for changes made after FormActivate has released its block, and is the way a picked
// date reaches the row.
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
