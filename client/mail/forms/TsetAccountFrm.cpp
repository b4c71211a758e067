/*
 * Lets the user edit the mail account in a dialog that starts from the account globals. FormCreate
 * copies the globals into the fields, an event filter on the address field proposes the two host
 * names, and OK checks the fields before handing them to SaveMailAccount. Until then the edits
 * live in the widgets alone, so closing by Cancel has nothing to undo.
 */
#include "client/mail/forms/TsetAccountFrm.h"

#include "client/core/Config.h"
#include "client/core/forms/Controls.h"
#include "client/core/Globals.h"
#include "platform/ui/MessageBox.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

QLineEdit *addField(QWidget *parent, QGridLayout *grid, int row, const QString &label, const QString &name)
{
    auto *caption = new QLabel(label, parent);
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setAccessibleName(name);
    caption->setBuddy(edit);
    grid->addWidget(caption, row, 0);
    grid->addWidget(edit, row, 1);
    return edit;
}

}  // namespace

TsetAccountFrm::TsetAccountFrm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("setAccountFrm"));
    setWindowTitle(QStringLiteral("E-mail account settings"));

    auto *grid = new QGridLayout(this);
    Edit1 = addField(this, grid, 0, QStringLiteral("Username"), QStringLiteral("Edit1"));
    Edit2 = addField(this, grid, 1, QStringLiteral("Password"), QStringLiteral("Edit2"));
    Edit2->setEchoMode(QLineEdit::Password);
    // 42 is the character code of "*", shown for each typed character.
    Edit2->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    Edit3 = addField(this, grid, 2, QStringLiteral("POP3"), QStringLiteral("Edit3"));
    Edit4 = addField(this, grid, 3, QStringLiteral("SMTP"), QStringLiteral("Edit4"));

    CheckBox1 = new QCheckBox(QStringLiteral("On the server to retain a copy of the e-mail"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setChecked(true);
    grid->addWidget(CheckBox1, 4, 0, 1, 2);

    auto *buttons = new QHBoxLayout;
    Button1 = namedButton(this, "Button1", QStringLiteral("OK"));
    Button2 = namedButton(this, "Button2", QStringLiteral("Cancel"));
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    grid->addLayout(buttons, 5, 0, 1, 2);

    setTabOrder(Edit1, Edit2);
    setTabOrder(Edit2, Edit3);
    setTabOrder(Edit3, Edit4);
    setTabOrder(Edit4, Button1);
    setTabOrder(Button1, Button2);
    setTabOrder(Button2, CheckBox1);

    connect(Button1, &QPushButton::clicked, this, &TsetAccountFrm::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TsetAccountFrm::Button2Click);
    // The line edit's focus events reach this dialog through the filter, which is what makes
    // eventFilter call Edit1Exit.
    Edit1->installEventFilter(this);
    FormCreate();
}

// Overwrites whatever the fields hold, so it must run after the widgets exist and before the user
// types.
void TsetAccountFrm::FormCreate()
{
    Edit1->setText(MailAddress);
    Edit2->setText(MailPassword);
    Edit3->setText(MailPop3Host);
    Edit4->setText(MailSmtpHost);
    CheckBox1->setChecked(MailKeepCopy);
}

// One filled host does not stop this: when either is empty, both are written again. The domain is
// what follows the first "@", so example.org gives pop.example.org and smtp.example.org. Without
// an "@" the hosts stay untouched.
void TsetAccountFrm::Edit1Exit()
{
    if (!Edit3->text().isEmpty() && !Edit4->text().isEmpty())
        return;
    const QString address = Edit1->text();
    const qsizetype at = address.indexOf(QLatin1Char('@'));
    if (at < 0)
        return;
    const QString domain = address.mid(at + 1);
    Edit3->setText(QStringLiteral("pop.") + domain);
    Edit4->setText(QStringLiteral("smtp.") + domain);
}

void TsetAccountFrm::Button1Click()
{
    // The first empty field ends the attempt before anything is saved, and the dialog stays open
    // with the input kept. SaveMailAccount takes the password after both hosts, unlike the order
    // of the fields.
    for (const QLineEdit *edit : {Edit1, Edit2, Edit3, Edit4}) {
        if (edit->text().isEmpty()) {
            ui::message(this, QStringLiteral("Items can not be empty!"));
            return;
        }
    }
    // A file that cannot be written keeps the dialog open; the error handler shows nothing.
    if (!SaveMailAccount(Edit1->text(), Edit3->text(), Edit4->text(), Edit2->text(), CheckBox1->isChecked()))
        return;
    accept();
}

void TsetAccountFrm::Button2Click()
{
    reject();
}

bool TsetAccountFrm::eventFilter(QObject *watched, QEvent *event)
{
    // Focus also leaves when another window is activated, so Edit1Exit can run many times. The
    // event is passed on afterwards, because the line edit needs it for its own focus handling.
    if (watched == Edit1 && event->type() == QEvent::FocusOut)
        Edit1Exit();
    return QDialog::eventFilter(watched, event);
}
