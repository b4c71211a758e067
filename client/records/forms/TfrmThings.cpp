#include "client/records/forms/TfrmThings.h"

#include "client/core/Globals.h"
#include "client/core/forms/Controls.h"
#include "client/records/Approval.h"
#include "client/records/Things.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/locale/Locale.h"
#include "platform/ui/FieldBinding.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

namespace {

QString today()
{
    return locale_fmt::DateToStr(QDate::currentDate());
}

QLineEdit *shownText(QWidget *parent, const char *name)
{
    auto *edit = namedControl<QLineEdit>(parent, name);
    edit->setEnabled(false);
    edit->setReadOnly(true);
    return edit;
}

// Prices and quantities travel as numbers; a receiver drops a purchase whose figures are not.
QLineEdit *numberEdit(QWidget *parent, const char *name)
{
    auto *edit = namedControl<QLineEdit>(parent, name);
    auto *number = new QDoubleValidator(edit);
    number->setNotation(QDoubleValidator::StandardNotation);
    number->setLocale(QLocale::c());
    edit->setValidator(number);
    return edit;
}

QComboBox *stateList(QWidget *parent, const QStringList &states)
{
    auto *box = namedControl<QComboBox>(parent, "ComboBox1");
    box->addItems(states);
    return box;
}

}  // namespace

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

void TfrmOfficeSupply::layOutRows(std::initializer_list<std::pair<const char *, QWidget *>> rows)
{
    auto *grid = new QGridLayout;
    int row = 0;
    for (const auto &[text, control] : rows) {
        grid->addWidget(caption(text, control), row, 0);
        grid->addWidget(control, row++, 1);
    }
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

    Edit1 = shownText(this, "Edit1");
    dt1 = namedControl<QDateEdit>(this, "dt1");
    dt1->setCalendarPopup(true);
    dt1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    Edit2 = shownText(this, "Edit2");
    Edit3 = shownText(this, "Edit3");
    Edit4 = namedControl<QLineEdit>(this, "Edit4");
    Edit5 = numberEdit(this, "Edit5");
    Edit6 = numberEdit(this, "Edit6");
    Edit7 = numberEdit(this, "Edit7");
    ComboBox1 = stateList(this, {QStringLiteral("Have stocks"), QStringLiteral("Used up")});

    ui::bindEdit(Edit1, &thingsDS, QStringLiteral("date"));
    ui::bindEdit(Edit2, &thingsDS, QStringLiteral("department"));
    ui::bindEdit(Edit3, &thingsDS, QStringLiteral("name"));
    ui::bindEdit(Edit4, &thingsDS, QStringLiteral("title"));
    ui::bindEdit(Edit5, &thingsDS, QStringLiteral("price"));
    ui::bindEdit(Edit6, &thingsDS, QStringLiteral("count"));
    ui::bindEdit(Edit7, &thingsDS, QStringLiteral("remain"));
    ui::bindComboBox(ComboBox1, &thingsDS, QStringLiteral("state"));

    auto *date = new QWidget(this);
    auto *dateRow = new QHBoxLayout(date);
    dateRow->setContentsMargins(0, 0, 0, 0);
    dateRow->addWidget(Edit1, 1);
    dateRow->addWidget(dt1);
    date->setFocusProxy(dt1);
    layOutRows({{"Purchasing date", date}, {"Department", Edit2}, {"Purchaser", Edit3}, {"Supplies Name", Edit4},
                {"Price($)", Edit5}, {"Quantity", Edit6}, {"Surplus", Edit7}, {"State", ComboBox1}});
    connect(dt1, &QDateEdit::dateChanged, this, &TfrmThings::dt1Change);
}

void TfrmThings::FormActivate()
{
    const QSignalBlocker block(dt1);
    if (windowTitle() == NewCaption()) {
        set(QStringLiteral("date"), today());
        dt1->setDate(QDate::currentDate());
        set(QStringLiteral("department"), CurrentDepartment);
        set(QStringLiteral("name"), CurrentUserName);
        set(QStringLiteral("title"), QStringLiteral("--"));
        for (const char *figure : {"price", "count", "remain"})
            set(QString::fromLatin1(figure), QStringLiteral("0"));
        set(QStringLiteral("state"), QStringLiteral("Have stocks"));
        return;
    }
    if (const auto d = locale_fmt::StrToDate(text(QStringLiteral("date"))))
        dt1->setDate(*d);
    // Only the purchaser changes a purchase.
    if (!ownRecord()) {
        for (QWidget *w : std::initializer_list<QWidget *>{dt1, Edit4, Edit5, Edit6, Edit7, ComboBox1})
            w->setEnabled(false);
    }
}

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

    Edit1 = shownText(this, "Edit1");
    Edit2 = shownText(this, "Edit2");
    Edit3 = shownText(this, "Edit3");
    Edit4 = namedControl<QLineEdit>(this, "Edit4");
    ComboBox1 = stateList(this, {QStringLiteral("Apply"), QStringLiteral("Has been received")});

    ui::bindEdit(Edit1, &useThingsDS, QStringLiteral("date"));
    ui::bindEdit(Edit2, &useThingsDS, QStringLiteral("department"));
    ui::bindEdit(Edit3, &useThingsDS, QStringLiteral("name"));
    ui::bindEdit(Edit4, &useThingsDS, QStringLiteral("title"));
    ui::bindComboBox(ComboBox1, &useThingsDS, QStringLiteral("state"));

    layOutRows({{"Use Date", Edit1}, {"Department", Edit2}, {"User", Edit3}, {"Supplies Name", Edit4},
                {"State", ComboBox1}});
}

void TfrmUseThings::FormActivate()
{
    if (windowTitle() != NewCaption())
        return;
    set(QStringLiteral("date"), today());
    set(QStringLiteral("title"), QStringLiteral("--"));
    set(QStringLiteral("department"), CurrentDepartment);
    set(QStringLiteral("name"), CurrentUserName);
    set(QStringLiteral("state"), QStringLiteral("Apply"));
    set(QStringLiteral("msgid"), records::NewMsgID());
}

