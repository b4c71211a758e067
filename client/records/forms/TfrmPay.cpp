#include "client/records/forms/TfrmPay.h"

#include "client/core/TDataM.h"
#include "client/core/forms/Controls.h"
#include "client/records/Approval.h"
#include "client/records/Pay.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/locale/Locale.h"
#include "platform/ui/FieldBinding.h"
#include "platform/ui/MessageBox.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include <algorithm>

namespace {

// A group of captioned boxes, two pairs to a row.
QGroupBox *group(QWidget *parent, const QString &title, std::initializer_list<std::pair<const char *, QWidget *>> boxes)
{
    auto *box = new QGroupBox(title, parent);
    auto *grid = new QGridLayout(box);
    int i = 0;
    for (const auto &[text, widget] : boxes) {
        auto *label = new QLabel(QString::fromUtf8(text), box);
        label->setBuddy(widget);
        grid->addWidget(label, i / 2, (i % 2) * 2);
        grid->addWidget(widget, i / 2, (i % 2) * 2 + 1);
        ++i;
    }
    return box;
}

}  // namespace

QString TfrmPay::WagesCaption()
{
    return QStringLiteral("Wages");
}

TfrmPay::TfrmPay(db::DataSource &payDS, QWidget *parent) : RecordDialog(records::PayType(), payDS, parent)
{
    setObjectName(QStringLiteral("frmPay"));
    setPlacement(Placement::MainWindow);
    setWindowTitle(QStringLiteral("Records of wages"));

    dateEdit = fixedEdit("dateEdit");
    dt1 = namedControl<QDateEdit>(this, "dt1");
    dt1->setCalendarPopup(true);
    dt1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    noEdit = namedControl<QLineEdit>(this, "noEdit");
    noEdit->setToolTip(QStringLiteral("回车，自动填写基本信息"));
    nameBox = namedControl<QComboBox>(this, "nameBox");
    departmentBox = namedControl<QComboBox>(this, "departmentBox");
    accountEdit = namedControl<QLineEdit>(this, "accountEdit");
    basicEdit = amountEdit("basicEdit");
    allowanceEdit = amountEdit("allowanceEdit");
    overtimeEdit = amountEdit("overtimeEdit");
    otherEdit = amountEdit("otherEdit");
    totalEdit = fixedEdit("totalEdit");
    rateEdit = amountEdit("rateEdit");
    taxEdit = fixedEdit("taxEdit");
    taxEdit->setEnabled(false);
    afterTaxEdit = fixedEdit("afterTaxEdit");
    absentEdit = amountEdit("absentEdit");
    premiumEdit = amountEdit("premiumEdit");
    otherDeductEdit = amountEdit("otherDeductEdit");
    realWagesEdit = fixedEdit("realWagesEdit");
    noteMemo = memoEdit("noteMemo");
    noteMemo->setMinimumHeight(70);
    checkedEdit = fixedEdit("checkedEdit");
    statusBox = namedControl<QComboBox>(this, "statusBox");
    statusBox->setEditable(true);
    statusBox->addItems({QStringLiteral("Has been paid"), QStringLiteral("Request approval"), QStringLiteral("Signed")});

    ui::bindEdit(dateEdit, &payDS, QStringLiteral("ondate"));
    ui::bindEdit(noEdit, &payDS, QStringLiteral("NO"));
    if (DataM) {
        ui::bindLookup(nameBox, &payDS, QStringLiteral("Name"), &DataM->userDS, QStringLiteral("NAME"));
        ui::bindLookup(departmentBox, &payDS, QStringLiteral("Department"), &DataM->departmentDS, QStringLiteral("NAME"));
    }
    ui::bindEdit(accountEdit, &payDS, QStringLiteral("Account"));
    const std::pair<QLineEdit *, const char *> amounts[] = {
        {basicEdit, "basic"},     {allowanceEdit, "allowance"}, {overtimeEdit, "overtime"},
        {otherEdit, "other"},     {rateEdit, "revenue"},        {absentEdit, "deduct1"},
        {premiumEdit, "deduct2"}, {otherDeductEdit, "deduct3"}, {realWagesEdit, "money"},
    };
    for (const auto &[edit, field] : amounts)
        ui::bindEdit(edit, &payDS, QLatin1String(field));
    ui::bindMemo(noteMemo, &payDS, QStringLiteral("desc"));
    ui::bindEdit(checkedEdit, &payDS, QStringLiteral("checked"));
    ui::bindComboBox(statusBox, &payDS, QStringLiteral("status"));

    auto *grid = new QGridLayout;
    auto *date = new QHBoxLayout;
    date->addWidget(dateEdit, 1);
    date->addWidget(dt1);
    grid->addWidget(caption("Date", dateEdit), 0, 0);
    grid->addLayout(date, 0, 1);
    grid->addWidget(caption("No. staff", noEdit), 0, 2);
    grid->addWidget(noEdit, 0, 3);
    grid->addWidget(caption("Name", nameBox), 1, 0);
    grid->addWidget(nameBox, 1, 1);
    grid->addWidget(caption("Department", departmentBox), 1, 2);
    grid->addWidget(departmentBox, 1, 3);
    grid->addWidget(caption("Bank Account", accountEdit), 2, 0);
    grid->addWidget(accountEdit, 2, 1, 1, 3);
    grid->addWidget(group(this, QStringLiteral("Payables($)"),
                          {{"Basic wages", basicEdit}, {"Allowance", allowanceEdit}, {"Overtime", overtimeEdit},
                           {"Other pay", otherEdit}, {"Total", totalEdit}}),
                    3, 0, 1, 4);
    auto *rate = new QWidget(this);
    auto *rateRow = new QHBoxLayout(rate);
    rateRow->setContentsMargins(0, 0, 0, 0);
    rateRow->addWidget(rateEdit, 1);
    rateRow->addWidget(new QLabel(QStringLiteral("%"), rate));
    grid->addWidget(group(this, QStringLiteral("Ratepaying($)"),
                          {{"Rate", rate}, {"Income Tax", taxEdit}, {"After-tax income", afterTaxEdit}}),
                    4, 0, 1, 4);
    grid->addWidget(group(this, QStringLiteral("Deduct($)"),
                          {{"Absent", absentEdit}, {"Premium", premiumEdit}, {"Other deduct", otherDeductEdit}}),
                    5, 0, 1, 4);
    grid->addWidget(caption("Real wages", realWagesEdit), 6, 0);
    grid->addWidget(realWagesEdit, 6, 1);
    grid->addWidget(caption("Other note", noteMemo), 7, 0, Qt::AlignTop);
    grid->addWidget(noteMemo, 7, 1, 1, 3);
    grid->addWidget(caption("Sign", checkedEdit), 8, 0);
    grid->addWidget(checkedEdit, 8, 1);
    grid->addWidget(caption("State", statusBox), 8, 2);
    grid->addWidget(statusBox, 8, 3);

    Button9 = namedButton(this, "Button9", QStringLiteral("Save"));
    Button1 = namedButton(this, "Button1", QStringLiteral("Request approval"));
    Button4 = namedButton(this, "Button4", QStringLiteral("Sign"));
    Button5 = namedButton(this, "Button5", QStringLiteral("Send to"));
    Button2 = namedButton(this, "Button2", QStringLiteral("Close"));
    layOut(grid, {Button9, Button1, Button4, Button5, Button2});

    connect(Button9, &QPushButton::clicked, this, &TfrmPay::Button9Click);
    connect(Button1, &QPushButton::clicked, this, &TfrmPay::Button1Click);
    connect(Button4, &QPushButton::clicked, this, &TfrmPay::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &TfrmPay::Button5Click);
    connect(Button2, &QPushButton::clicked, this, &TfrmPay::Button2Click);
    connect(dt1, &QDateEdit::dateChanged, this, &TfrmPay::dt1Change);
    connect(nameBox, &QComboBox::activated, this, [this] { FillFromWageBase(FillBy::Name); });
    connect(departmentBox, &QComboBox::activated, this, [this] { FillFromWageBase(FillBy::Name); });
    connect(noEdit, &QLineEdit::returnPressed, this, [this] { FillFromWageBase(FillBy::Number); });
    for (QLineEdit *edit : {basicEdit, allowanceEdit, overtimeEdit, otherEdit, rateEdit, taxEdit, absentEdit,
                            premiumEdit, otherDeductEdit})
        connect(edit, &QLineEdit::textChanged, this, &TfrmPay::ComputeWages);
}

void TfrmPay::FormActivate()
{
    const QSignalBlocker block(dt1);
    if (windowTitle() == WagesCaption()) {
        const QDate today = QDate::currentDate();
        dt1->setDate(today);
        set(QStringLiteral("ondate"), locale_fmt::DateToStr(today));
        for (QLineEdit *edit : {totalEdit, taxEdit, afterTaxEdit})
            edit->setText(QStringLiteral("0"));
        for (const char *field : {"basic", "allowance", "overtime", "other", "revenue", "deduct1", "deduct2", "deduct3",
                                  "money"})
            set(QLatin1String(field), QStringLiteral("0"));
        set(QStringLiteral("status"), QStringLiteral("--"));
        set(QStringLiteral("MsgID"), records::NewMsgID());
    } else if (const auto d = locale_fmt::StrToDate(text(QStringLiteral("ondate")))) {
        dt1->setDate(*d);
    }
    ComputeEnabled = true;
    ComputeWages();
}

void TfrmPay::dt1Change()
{
    set(QStringLiteral("ondate"), locale_fmt::DateToStr(dt1->date()));
}

void TfrmPay::ComputeWages()
{
    // The results written below change boxes that start this again; one run covers them.
    if (!ComputeEnabled || computing_)
        return;
    computing_ = true;
    records::WageBoxes boxes{basicEdit->text(),   allowanceEdit->text(), overtimeEdit->text(), otherEdit->text(),
                             totalEdit->text(),   rateEdit->text(),      taxEdit->text(),      afterTaxEdit->text(),
                             absentEdit->text(),  premiumEdit->text(),   otherDeductEdit->text(), realWagesEdit->text()};
    const records::WageOutcome outcome = records::ComputeWageChain(boxes, QLocale().decimalPoint().front());
    const std::pair<QLineEdit *, const QString *> results[] = {
        {totalEdit, &boxes.total}, {taxEdit, &boxes.tax}, {afterTaxEdit, &boxes.afterTax}};
    for (int i = 0; i < std::min(outcome.steps, 3); ++i)
        results[i].first->setText(*results[i].second);
    // "Real wages" shows `money`: the result goes into the field, stored when the row is posted.
    if (outcome.steps == 4)
        set(QStringLiteral("money"), boxes.realWages);
    computing_ = false;
    if (!outcome.notANumber.isEmpty())
        ui::message(this, QLatin1Char('\'') + outcome.notANumber + QStringLiteral("' is not a valid floating point value"),
                    {}, ui::Icon::Critical);
}

void TfrmPay::FillFromWageBase(FillBy mode)
{
    if (!DataM)
        return;
    const auto row = mode == FillBy::Name
        ? records::FindWageBaseByName(DataM->ADOConnection1, nameBox->currentText(), departmentBox->currentText())
        : records::FindWageBaseByNumber(DataM->ADOConnection1, noEdit->text());
    if (!row)
        return;
    set(QStringLiteral("Department"), row->department);
    set(QStringLiteral("Name"), row->name);
    set(QStringLiteral("NO"), row->no);
    set(QStringLiteral("Account"), row->account);
    set(QStringLiteral("basic"), row->basic);
    set(QStringLiteral("allowance"), row->allowance);
    set(QStringLiteral("deduct2"), row->deduct);
    ComputeWages();
}

void TfrmPay::Button9Click()
{
    saveAndClose();
}

void TfrmPay::Button1Click()
{
    requestApproval();
}

void TfrmPay::Button4Click()
{
    sign();
}

void TfrmPay::Button5Click()
{
    submit();
}

void TfrmPay::Button2Click()
{
    cancelAndClose();
}
