/*
 * Reads the staff table into a check list while the dialog is constructed, and on OK turns the
 * ticked entries into the recipient list. Department and IP address travel as item data, so after
 * loading no handler goes back to the database. OK closes the dialog only if at least one
 * recipient came out; otherwise it asks again and the ticks stay.
 */
#include "client/core/forms/TfrmFriend.h"

#include "client/core/StaffDirectory.h"
#include "client/core/TDataM.h"
#include "client/core/forms/Controls.h"
#include "platform/ui/MessageBox.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// Ticks or unticks every entry.
void checkAll(QListWidget *list, Qt::CheckState state)
{
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setCheckState(state);
}

}  // namespace

TfrmFriend::TfrmFriend(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmFriend"));
    setWindowTitle(QStringLiteral("velbo address book"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto *grid = new QGridLayout(this);
    auto *label = new QLabel(QStringLiteral("Contacts"), this);
    ListCheckBox1 = namedControl<QListWidget>(this, "ListCheckBox1");
    label->setBuddy(ListCheckBox1);
    Button1 = namedButton(this, "Button1", QStringLiteral("OK"));
    Button2 = namedButton(this, "Button2", QStringLiteral("Cancel"));
    Button7 = namedButton(this, "Button7", QStringLiteral("Select All"));
    Button8 = namedButton(this, "Button8", QStringLiteral("Deselect"));
    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {Button1, Button2, Button7, Button8})
        buttons->addWidget(b);
    buttons->addStretch();
    grid->addWidget(label, 0, 0);
    grid->addWidget(ListCheckBox1, 1, 0);
    grid->addLayout(buttons, 1, 1);

    connect(Button1, &QPushButton::clicked, this, &TfrmFriend::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TfrmFriend::Button2Click);
    connect(Button7, &QPushButton::clicked, this, &TfrmFriend::Button7Click);
    connect(Button8, &QPushButton::clicked, this, &TfrmFriend::Button8Click);
    connect(ListCheckBox1, &QListWidget::itemDoubleClicked, this, &TfrmFriend::ListCheckBox1DblClick);

    setFixedSize(360, 320);
    // rect().center() is half the window's size, so the fixed size has to be set first. At 360 by
    // 320 it is (179, 159), and a screen centre of (959, 519) puts the top left corner at (780,
    // 360).
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // Runs once per dialog object, after the controls exist. Showing the same object again offers
    // the list as it was read here; a new object reads the table afresh.
    FormCreate();
}

void TfrmFriend::FormCreate()
{
    // Cleared before the early returns, so a missing data module or a query that does not open
    // leaves an empty list.
    ListCheckBox1->clear();
    if (!DataM)
        return;
    // This query object belongs to the data module, and its previous SQL is replaced here. It is
    // closed once the rows have been copied into the entries.
    db::Query &users = DataM->ExecQuery2;
    users.setSQL(QStringLiteral("select * from t_user"));
    if (!users.Open())
        return;
    for (const StaffMember &m : StaffRows(users)) {
        auto *item = new QListWidgetItem(m.name, ListCheckBox1);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        // Qt draws a check box only for an item that has a check state; the flag above merely lets
        // the user change it.
        item->setCheckState(Qt::Unchecked);
        item->setData(DepartmentRole, m.department);
        item->setData(IPRole, m.ip);
    }
    users.Close();
    if (ListCheckBox1->count() > 0)
        ListCheckBox1->setCurrentRow(0);
}

void TfrmFriend::Button1Click()
{
    QList<StaffMember> chosen;
    for (int i = 0; i < ListCheckBox1->count(); ++i) {
        const QListWidgetItem *item = ListCheckBox1->item(i);
        if (item->checkState() == Qt::Checked)
            chosen << StaffMember{item->text(), item->data(DepartmentRole).toString(), item->data(IPRole).toString()};
    }
    // Callers must loop to this returned count, which comes from FillRecipients and not from the
    // size of chosen.
    SelectedCount = FillRecipients(chosen, &CheckerText);
    // The list was read into the entries themselves, so the data module's userT was never
    // walked and keeps its current row (moving it would post a half-edited staff row of the
    // configuration page past the directory's rules).
    if (SelectedCount > 0) {
        accept();
        return;
    }
    ui::message(this, QStringLiteral("Please select the contact, and then determine!"));
}

void TfrmFriend::Button2Click()
{
    reject();
}

void TfrmFriend::Button7Click()
{
    checkAll(ListCheckBox1, Qt::Checked);
}

void TfrmFriend::Button8Click()
{
    checkAll(ListCheckBox1, Qt::Unchecked);
}

// Takes no item from the signal: the first click of the pair has already made the entry current. A
// double click ticks and does not untick.
void TfrmFriend::ListCheckBox1DblClick()
{
    if (QListWidgetItem *item = ListCheckBox1->currentItem())
        item->setCheckState(Qt::Checked);
}
