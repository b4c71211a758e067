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

QString TfrmThings::NewCaption()
{
    return QStringLiteral("Procurement");
}

TfrmThings::TfrmThings(db::DataSource &thingsDS, QWidget *parent) : RecordDialog(thingsDS, parent)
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

    auto *grid = new QGridLayout;
    auto *date = new QHBoxLayout;
    date->addWidget(Edit1, 1);
    date->addWidget(dt1);
    grid->addWidget(caption("Purchasing date", dt1), 0, 0);
    grid->addLayout(date, 0, 1);
    grid->addWidget(caption("Department", Edit2), 1, 0);
    grid->addWidget(Edit2, 1, 1);
    grid->addWidget(caption("Purchaser", Edit3), 2, 0);
    grid->addWidget(Edit3, 2, 1);
    grid->addWidget(caption("Supplies Name", Edit4), 3, 0);
    grid->addWidget(Edit4, 3, 1);
    grid->addWidget(caption("Price($)", Edit5), 4, 0);
    grid->addWidget(Edit5, 4, 1);
    grid->addWidget(caption("Quantity", Edit6), 5, 0);
    grid->addWidget(Edit6, 5, 1);
    grid->addWidget(caption("Surplus", Edit7), 6, 0);
    grid->addWidget(Edit7, 6, 1);
    grid->addWidget(caption("State", ComboBox1), 7, 0);
    grid->addWidget(ComboBox1, 7, 1);
    Edit4->setMinimumWidth(260);

    Button1 = namedButton(this, "Button1", QStringLiteral("Save"));
    Button4 = namedButton(this, "Button4", QStringLiteral("Send to"));
    Button2 = namedButton(this, "Button2", QStringLiteral("Close"));
    layOut(grid, {Button1, Button4, Button2});

    connect(Button1, &QPushButton::clicked, this, &TfrmThings::Button1Click);
    connect(Button4, &QPushButton::clicked, this, &TfrmThings::Button4Click);
    connect(Button2, &QPushButton::clicked, this, &TfrmThings::Button2Click);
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

void TfrmThings::Button1Click()
{
    saveAndClose();
}

void TfrmThings::Button4Click()
{
    submit([] { StartSendTThingsThread(); });
}

void TfrmThings::Button2Click()
{
    cancelAndClose();
}

QString TfrmUseThings::NewCaption()
{
    return QStringLiteral("Use Supplies");
}

TfrmUseThings::TfrmUseThings(db::DataSource &useThingsDS, QWidget *parent) : RecordDialog(useThingsDS, parent)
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

    auto *grid = new QGridLayout;
    grid->addWidget(caption("Use Date", Edit1), 0, 0);
    grid->addWidget(Edit1, 0, 1);
    grid->addWidget(caption("Department", Edit2), 1, 0);
    grid->addWidget(Edit2, 1, 1);
    grid->addWidget(caption("User", Edit3), 2, 0);
    grid->addWidget(Edit3, 2, 1);
    grid->addWidget(caption("Supplies Name", Edit4), 3, 0);
    grid->addWidget(Edit4, 3, 1);
    grid->addWidget(caption("State", ComboBox1), 4, 0);
    grid->addWidget(ComboBox1, 4, 1);
    Edit4->setMinimumWidth(260);

    Button1 = namedButton(this, "Button1", QStringLiteral("Save"));
    Button4 = namedButton(this, "Button4", QStringLiteral("Send to"));
    Button2 = namedButton(this, "Button2", QStringLiteral("Close"));
    layOut(grid, {Button1, Button4, Button2});

    connect(Button1, &QPushButton::clicked, this, &TfrmUseThings::Button1Click);
    connect(Button4, &QPushButton::clicked, this, &TfrmUseThings::Button4Click);
    connect(Button2, &QPushButton::clicked, this, &TfrmUseThings::Button2Click);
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

void TfrmUseThings::Button1Click()
{
    saveAndClose();
}

void TfrmUseThings::Button4Click()
{
    submit([] { StartSendTUseThingsThread(); });
}

void TfrmUseThings::Button2Click()
{
    cancelAndClose();
}
