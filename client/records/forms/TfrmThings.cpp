/*
 * Two dialogs, one for purchases and one for supplies taken for use, share a base that makes the
 * Save, Send to and Close buttons and ties them to the record dialog's save, submit and cancel
 * steps. Each derived constructor describes its rows in a table, passes it to layOutRows and then
 * fetches its controls by name. On activation the window title decides the path: under the
 * dialog's NewCaption the record gets starting values, otherwise the stored values stay. The
 * caption must therefore be set before activation.
 */
#include "client/records/forms/TfrmThings.h"

#include "client/core/Globals.h"
#include "client/core/forms/Controls.h"
#include "client/records/Approval.h"
#include "client/records/Things.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/locale/Locale.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

namespace {

QString today()
{
    return locale_fmt::DateToStr(QDate::currentDate());
}

// Prices and quantities travel as numbers; a receiver drops a purchase whose figures are not.
void takeNumbers(std::initializer_list<QLineEdit *> edits)
{
    for (QLineEdit *edit : edits) {
        // The edit is the validator's parent and deletes it. Standard notation refuses input such
        // as 1e3, and the C locale keeps the decimal point a dot whatever the system's settings,
        // so 12.5 is typed the same everywhere.
        auto *number = new QDoubleValidator(edit);
        number->setNotation(QDoubleValidator::StandardNotation);
        number->setLocale(QLocale::c());
        edit->setValidator(number);
    }
}

// The fields the program fills are read only as well as shown disabled.
void keepReadOnly(std::initializer_list<QLineEdit *> edits)
{
    for (QLineEdit *edit : edits)
        edit->setReadOnly(true);
}

}  // namespace

// The buttons are made here, before the derived constructor calls layOutRows, which places them
// under the rows.
TfrmOfficeSupply::TfrmOfficeSupply(db::DataSource &source, const records::RecordType &type, QWidget *parent)
    : RecordDialog(type, source, parent)
{
    Button1 = namedButton(this, "Button1", QStringLiteral("Save"));
    Button4 = namedButton(this, "Button4", QStringLiteral("Send to"));
    Button2 = namedButton(this, "Button2", QStringLiteral("Close"));
    connect(Button1, &QPushButton::clicked, this, &TfrmOfficeSupply::Button1Click);
    connect(Button4, &QPushButton::clicked, this, &TfrmOfficeSupply::Button4Click);
    connect(Button2, &QPushButton::clicked, this, &TfrmOfficeSupply::Button2Click);
}

// Called once from each derived constructor, because the base does not know the rows. Controls can
// be fetched by name after it returns.
void TfrmOfficeSupply::layOutRows(std::span<const records_ui::DialogField> fields)
{
    auto *grid = new QGridLayout;
    addFields(grid, fields);
    grid->setColumnMinimumWidth(1, 260);
    layOut(grid, {Button1, Button4, Button2});
}

void TfrmOfficeSupply::Button1Click()
{
    saveAndClose();
}

void TfrmOfficeSupply::Button4Click()
{
    submit();
}

void TfrmOfficeSupply::Button2Click()
{
    cancelAndClose();
}

QString TfrmThings::NewCaption()
{
    return QStringLiteral("Procurement");
}

TfrmThings::TfrmThings(db::DataSource &thingsDS, QWidget *parent)
    : TfrmOfficeSupply(thingsDS, records::ThingsType(), parent)
{
    setObjectName(QStringLiteral("frmThings"));
    setWindowTitle(QStringLiteral("Office supplies"));

    using Kind = records_ui::DialogField::Kind;
    // The date picker names no field, so it is not bound to the record; dt1Change carries its date
    // into the bound date field. The static table outlives the constructor.
    static const records_ui::DialogField Fields[] = {
        {"Edit1", "date", Kind::Shown, "Purchasing date", 0, 0},
        {"dt1", nullptr, Kind::DatePicker},
        {"Edit2", "department", Kind::Shown, "Department", 1, 0},
        {"Edit3", "name", Kind::Shown, "Purchaser", 2, 0},
        {"Edit4", "title", Kind::Edit, "Supplies Name", 3, 0},
        {"Edit5", "price", Kind::Edit, "Price($)", 4, 0},
        {"Edit6", "count", Kind::Edit, "Quantity", 5, 0},
        {"Edit7", "remain", Kind::Edit, "Surplus", 6, 0},
        {"ComboBox1", "state", Kind::FirstChoice, "State", 7, 0, 1, "Have stocks|Used up"},
    };
    layOutRows(Fields);
    Edit1 = control<QLineEdit>("Edit1");
    dt1 = control<QDateEdit>("dt1");
    Edit2 = control<QLineEdit>("Edit2");
    Edit3 = control<QLineEdit>("Edit3");
    Edit4 = control<QLineEdit>("Edit4");
    Edit5 = control<QLineEdit>("Edit5");
    Edit6 = control<QLineEdit>("Edit6");
    Edit7 = control<QLineEdit>("Edit7");
    ComboBox1 = control<QComboBox>("ComboBox1");
    keepReadOnly({Edit1, Edit2, Edit3});
    takeNumbers({Edit5, Edit6, Edit7});
    connect(dt1, &QDateEdit::dateChanged, this, &TfrmThings::dt1Change);
}

void TfrmThings::FormActivate()
{
    // Setting the picker would otherwise fire dt1Change and write the date field, so merely
    // opening a stored purchase would modify it.
    const QSignalBlocker block(dt1);
    // The caption is the sole sign of a new record here. The early return also skips the ownership
    // check, which a new record does not need as it has just been given the current user's name.
    if (windowTitle() == NewCaption()) {
        set(QStringLiteral("date"), today());
        dt1->setDate(QDate::currentDate());
        set(QStringLiteral("department"), CurrentDepartment);
        set(QStringLiteral("name"), CurrentUserName);
        set(QStringLiteral("title"), QStringLiteral("--"));
        // Zeros keep the three figures numeric even if the user leaves them untouched.
        for (const char *figure : {"price", "count", "remain"})
            set(QString::fromLatin1(figure), QStringLiteral("0"));
        set(QStringLiteral("state"), QStringLiteral("Have stocks"));
        return;
    }
    // If the stored text is not a date, the picker keeps the date it had and the field keeps its
    // text.
    if (const auto d = locale_fmt::StrToDate(text(QStringLiteral("date"))))
        dt1->setDate(*d);
    // Only the purchaser changes a purchase.
    if (!ownRecord()) {
        // The other three edits are missing from this list because the constructor already made
        // them read only.
        for (QWidget *w : std::initializer_list<QWidget *>{dt1, Edit4, Edit5, Edit6, Edit7, ComboBox1})
            w->setEnabled(false);
    }
}

// Runs for changes made by the user; FormActivate blocks the signal while it sets the picker
// itself.
void TfrmThings::dt1Change()
{
    set(QStringLiteral("date"), locale_fmt::DateToStr(dt1->date()));
}

QString TfrmUseThings::NewCaption()
{
    return QStringLiteral("Use Supplies");
}

TfrmUseThings::TfrmUseThings(db::DataSource &useThingsDS, QWidget *parent)
    : TfrmOfficeSupply(useThingsDS, records::UseThingsType(), parent)
{
    setObjectName(QStringLiteral("frmUseThings"));
    setWindowTitle(QStringLiteral("Office supplies"));

    using Kind = records_ui::DialogField::Kind;
    static const records_ui::DialogField Fields[] = {
        {"Edit1", "date", Kind::Shown, "Use Date", 0, 0},
        {"Edit2", "department", Kind::Shown, "Department", 1, 0},
        {"Edit3", "name", Kind::Shown, "User", 2, 0},
        {"Edit4", "title", Kind::Edit, "Supplies Name", 3, 0},
        {"ComboBox1", "state", Kind::FirstChoice, "State", 4, 0, 1, "Apply|Has been received"},
    };
    layOutRows(Fields);
    Edit1 = control<QLineEdit>("Edit1");
    Edit2 = control<QLineEdit>("Edit2");
    Edit3 = control<QLineEdit>("Edit3");
    Edit4 = control<QLineEdit>("Edit4");
    ComboBox1 = control<QComboBox>("ComboBox1");
    keepReadOnly({Edit1, Edit2, Edit3});
}

void TfrmUseThings::FormActivate()
{
    // A stored record is shown as it is. Passing this point for one would overwrite its date, user
    // and state and give it a new message id.
    if (windowTitle() != NewCaption())
        return;
    set(QStringLiteral("date"), today());
    set(QStringLiteral("title"), QStringLiteral("--"));
    set(QStringLiteral("department"), CurrentDepartment);
    set(QStringLiteral("name"), CurrentUserName);
    set(QStringLiteral("state"), QStringLiteral("Apply"));
    set(QStringLiteral("msgid"), records::NewMsgID());
}
