/*
 * Builds and runs the form for one wage record and keeps its sums up to date. The amount boxes
 * start ComputeWages on each change of text; it sends all boxes through records::ComputeWageChain
 * and writes back the results that were reached. Total, tax and after-tax income live only in
 * their boxes, while the real wages go into the row as "money". Choosing a name or department, or
 * pressing Enter in the staff number, copies the basic data from the wage base and computes again.
 * FormActivate must run first, because it switches the computation on.
 */
#include "client/records/forms/TfrmPay.h"

#include "client/core/TDataM.h"
#include "client/records/Approval.h"
#include "client/records/Pay.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/locale/Locale.h"
#include "platform/ui/MessageBox.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include <algorithm>

QString TfrmPay::WagesCaption()
{
    return QStringLiteral("Wages");
}

TfrmPay::TfrmPay(db::DataSource &payDS, QWidget *parent) : RecordDialog(records::PayType(), payDS, parent)
{
    setObjectName(QStringLiteral("frmPay"));
    setPlacement(Placement::MainWindow);
    setWindowTitle(QStringLiteral("Records of wages"));

    // Without a data module the two lookups get no source and FillFromWageBase does nothing, but
    // the dialog can still be built.
    db::DataSource *users = DataM ? &DataM->userDS : nullptr;
    db::DataSource *departments = DataM ? &DataM->departmentDS : nullptr;
    using Kind = records_ui::DialogField::Kind;
    // Unlike the other tables this one is not static: it holds the two source pointers, and a
    // static table would keep those of the first dialog for all later ones.
    const records_ui::DialogField topFields[] = {
        {"dateEdit", "ondate", Kind::Fixed, "Date", 0, 0},
        {"dt1", nullptr, Kind::DatePicker},
        {"noEdit", "NO", Kind::Edit, "No. staff", 0, 2},
        {"nameBox", "Name", Kind::Lookup, "Name", 1, 0, 1, nullptr, users},
        {"departmentBox", "Department", Kind::Lookup, "Department", 1, 2, 1, nullptr, departments},
        {"accountEdit", "Account", Kind::Edit, "Bank Account", 2, 0, 3},
    };
    // The sums without a column are the dialog's own (ComputeWages).
    static const records_ui::DialogField PayableFields[] = {
        {"basicEdit", "basic", Kind::Amount, "Basic wages", 0, 0},
        {"allowanceEdit", "allowance", Kind::Amount, "Allowance", 0, 2},
        {"overtimeEdit", "overtime", Kind::Amount, "Overtime", 1, 0},
        {"otherEdit", "other", Kind::Amount, "Other pay", 1, 2},
        {"totalEdit", nullptr, Kind::Fixed, "Total", 2, 0},
    };
    // The rate is stored as "revenue", whereas the tax and the after-tax income have no column and
    // are worked out anew whenever the row is opened.
    static const records_ui::DialogField TaxFields[] = {
        {"rateEdit", "revenue", Kind::Amount, "Rate", 0, 0},
        {nullptr, nullptr, Kind::Unit, "%"},
        {"taxEdit", nullptr, Kind::Shown, "Income Tax", 0, 2},
        {"afterTaxEdit", nullptr, Kind::Fixed, "After-tax income", 1, 0},
    };
    // The columns are numbered, so the meaning is fixed by this table: "deduct1" is the absence,
    // "deduct2" the premium, which the wage base can fill, and "deduct3" the rest.
    static const records_ui::DialogField DeductFields[] = {
        {"absentEdit", "deduct1", Kind::Amount, "Absent", 0, 0},
        {"premiumEdit", "deduct2", Kind::Amount, "Premium", 0, 2},
        {"otherDeductEdit", "deduct3", Kind::Amount, "Other deduct", 1, 0},
    };
    static const records_ui::DialogField BottomFields[] = {
        {"realWagesEdit", "money", Kind::Fixed, "Real wages", 6, 0},
        {"noteMemo", "desc", Kind::Memo, "Other note", 7, 0, 3},
        {"checkedEdit", "checked", Kind::Fixed, "Sign", 8, 0},
        {"statusBox", "status", Kind::FirstChoice, "State", 8, 2, 1, "Has been paid|Request approval|Signed"},
    };
    auto *grid = new QGridLayout;
    addFields(grid, topFields);
    // The three groups fill rows 3 to 5 over the grid's width.
    struct Group {
        const char *title;
        std::span<const records_ui::DialogField> fields;
    };
    const Group groups[] = {{"Payables($)", PayableFields}, {"Ratepaying($)", TaxFields}, {"Deduct($)", DeductFields}};
    // The top fields end in row 2 and the bottom fields begin in row 6. A fourth group would take
    // row 6 and collide with them unless their rows were moved.
    int row = 3;
    for (const Group &group : groups) {
        auto *box = new QGroupBox(QString::fromUtf8(group.title), this);
        addFields(new QGridLayout(box), group.fields);
        grid->addWidget(box, row++, 0, 1, 4);
    }
    addFields(grid, BottomFields);

    dateEdit = control<QLineEdit>("dateEdit");
    dt1 = control<QDateEdit>("dt1");
    noEdit = control<QLineEdit>("noEdit");
    // The tip tells the user that Enter fills in the basic data automatically.
    noEdit->setToolTip(QStringLiteral("回车，自动填写基本信息"));
    nameBox = control<QComboBox>("nameBox");
    departmentBox = control<QComboBox>("departmentBox");
    accountEdit = control<QLineEdit>("accountEdit");
    basicEdit = control<QLineEdit>("basicEdit");
    allowanceEdit = control<QLineEdit>("allowanceEdit");
    overtimeEdit = control<QLineEdit>("overtimeEdit");
    otherEdit = control<QLineEdit>("otherEdit");
    totalEdit = control<QLineEdit>("totalEdit");
    rateEdit = control<QLineEdit>("rateEdit");
    taxEdit = control<QLineEdit>("taxEdit");
    taxEdit->setReadOnly(true);
    afterTaxEdit = control<QLineEdit>("afterTaxEdit");
    absentEdit = control<QLineEdit>("absentEdit");
    premiumEdit = control<QLineEdit>("premiumEdit");
    otherDeductEdit = control<QLineEdit>("otherDeductEdit");
    realWagesEdit = control<QLineEdit>("realWagesEdit");
    noteMemo = control<QPlainTextEdit>("noteMemo");
    noteMemo->setMinimumHeight(70);
    checkedEdit = control<QLineEdit>("checkedEdit");
    statusBox = control<QComboBox>("statusBox");

    const records_ui::ApprovalButtons buttons = approvalButtons("Button9", "Button1", "Button4", "Button5", "Button2");
    Button9 = buttons.save;
    Button1 = buttons.request;
    Button4 = buttons.sign;
    Button5 = buttons.send;
    Button2 = buttons.close;
    layOut(grid, {Button9, Button1, Button4, Button5, Button2});

    connect(Button9, &QPushButton::clicked, this, &TfrmPay::Button9Click);
    connect(Button1, &QPushButton::clicked, this, &TfrmPay::Button1Click);
    connect(Button4, &QPushButton::clicked, this, &TfrmPay::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &TfrmPay::Button5Click);
    connect(Button2, &QPushButton::clicked, this, &TfrmPay::Button2Click);
    connect(dt1, &QDateEdit::dateChanged, this, &TfrmPay::dt1Change);
    // activated fires only when the user picks an entry, not when the program sets the box, so the
    // values written by FillFromWageBase do not start another search.
    connect(nameBox, &QComboBox::activated, this, [this] { FillFromWageBase(FillBy::Name); });
    connect(departmentBox, &QComboBox::activated, this, [this] { FillFromWageBase(FillBy::Name); });
    connect(noEdit, &QLineEdit::returnPressed, this, [this] { FillFromWageBase(FillBy::Number); });
    // taxEdit is in this list although it is also a result; the guard in ComputeWages stops the
    // nested call. The total and the after-tax box are not in it, as they are only written.
    for (QLineEdit *edit : {basicEdit, allowanceEdit, overtimeEdit, otherEdit, rateEdit, taxEdit, absentEdit,
                            premiumEdit, otherDeductEdit})
        connect(edit, &QLineEdit::textChanged, this, &TfrmPay::ComputeWages);
}

// Prepares the row before the first computation. Each setText or field change below can fire
// textChanged, so the computation is switched on only after the starting values are in place.
void TfrmPay::FormActivate()
{
    // Keeps dt1Change from writing the date back while the picker is being set; the new row
    // therefore gets its "ondate" explicitly.
    const QSignalBlocker block(dt1);
    if (windowTitle() == WagesCaption()) {
        const QDate today = QDate::currentDate();
        dt1->setDate(today);
        set(QStringLiteral("ondate"), locale_fmt::DateToStr(today));
        // These three have no column, so their boxes are set directly; the amounts with a column
        // are set through the row in the next loop.
        for (QLineEdit *edit : {totalEdit, taxEdit, afterTaxEdit})
            edit->setText(QStringLiteral("0"));
        for (const char *field :
             {"basic", "allowance", "overtime", "other", "revenue", "deduct1", "deduct2", "deduct3", "money"})
            set(QLatin1String(field), QStringLiteral("0"));
        set(QStringLiteral("status"), QStringLiteral("--"));
        set(QStringLiteral("MsgID"), records::NewMsgID());
    } else if (const auto d = locale_fmt::StrToDate(text(QStringLiteral("ondate")))) {
        dt1->setDate(*d);
    }
    // The call after the switch is needed because the changes made before it were not computed.
    // For an existing row it is also what fills the three sums that are not stored.
    ComputeEnabled = true;
    ComputeWages();
}

void TfrmPay::dt1Change()
{
    set(QStringLiteral("ondate"), locale_fmt::DateToStr(dt1->date()));
}

// Takes the texts of all boxes, computes the chain and writes back as many results as it reached.
// With two steps done, total and tax are renewed while the after-tax income and "money" keep their
// former values; with four, all of them are renewed.
void TfrmPay::ComputeWages()
{
    // The results written below change boxes that start this again; one run covers them.
    if (!ComputeEnabled || computing_)
        return;
    // From here to the reset below there must be no early return, or later changes would no longer
    // be computed.
    computing_ = true;
    // The texts are matched to the members of WageBoxes by position alone. All are strings, so two
    // swapped entries would compile and give wrong wages.
    records::WageBoxes boxes{basicEdit->text(),  allowanceEdit->text(), overtimeEdit->text(),    otherEdit->text(),
                             totalEdit->text(),  rateEdit->text(),      taxEdit->text(),         afterTaxEdit->text(),
                             absentEdit->text(), premiumEdit->text(),   otherDeductEdit->text(), realWagesEdit->text()};
    const records::WageOutcome outcome = records::ComputeWageChain(boxes, QLocale().decimalPoint().front());
    // The pointers refer to the local boxes, which the chain has filled in place, and stand in the
    // order of its first three steps.
    const std::pair<QLineEdit *, const QString *> results[] = {{totalEdit, &boxes.total},
                                                               {taxEdit, &boxes.tax},
                                                               {afterTaxEdit, &boxes.afterTax}};
    // The count can be 4 but the table has three entries; the limit keeps the index inside it, and
    // the fourth result is handled separately below.
    for (int i = 0; i < std::min(outcome.steps, 3); ++i)
        results[i].first->setText(*results[i].second);
    // "Real wages" shows `money`: the result goes into the field, stored when the row is posted.
    if (outcome.steps == 4)
        set(QStringLiteral("money"), boxes.realWages);
    // Released before the message, so that a bad entry does not leave the guard set. The results
    // reached up to that entry have already been shown.
    computing_ = false;
    if (!outcome.notANumber.isEmpty())
        ui::message(this,
                    QLatin1Char('\'') + outcome.notANumber + QStringLiteral("' is not a valid floating point value"),
                    {}, ui::Icon::Critical);
}

// Looks up one wage base row, by name together with department or by staff number, and overwrites
// the matching fields. Overtime, other pay, rate and the other two deductions are not taken from
// there and keep what was entered.
void TfrmPay::FillFromWageBase(FillBy mode)
{
    if (!DataM)
        return;
    const auto row = mode == FillBy::Name ? records::FindWageBaseByName(DataM->ADOConnection1, nameBox->currentText(),
                                                                        departmentBox->currentText())
                                          : records::FindWageBaseByNumber(DataM->ADOConnection1, noEdit->text());
    // An unknown name or number leaves the row exactly as it was, without a message.
    if (!row)
        return;
    set(QStringLiteral("Department"), row->department);
    set(QStringLiteral("Name"), row->name);
    set(QStringLiteral("NO"), row->no);
    set(QStringLiteral("Account"), row->account);
    set(QStringLiteral("basic"), row->basic);
    set(QStringLiteral("allowance"), row->allowance);
    set(QStringLiteral("deduct2"), row->deduct);
    // Computed explicitly because textChanged does not fire for a box whose text stays the same.
    ComputeWages();
}

// The real wages need no step of their own here: ComputeWages has put them into the row whenever
// the chain ran to its end.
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
