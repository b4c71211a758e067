/*
 * Asks for the password and ends as accepted when it equals CurrentPassword. The Login button and
 * the Enter key in the password edit both lead to Button44Click; a mismatch shows a message and
 * leaves the dialog open for another try. Exit rejects, and the caller learns the outcome from the
 * dialog's result.
 */
#include "client/core/forms/TfrmLogin.h"

#include "client/core/Globals.h"
#include "platform/ui/MessageBox.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

TfrmLogin::TfrmLogin(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("Tavrel Login "));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);

    auto *grid = new QGridLayout(this);
    auto *userLabel = new QLabel(QStringLiteral("Username"), this);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setAccessibleName(QStringLiteral("Edit1"));
    userLabel->setBuddy(Edit1);
    auto *passwordLabel = new QLabel(QStringLiteral("Password"), this);
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setAccessibleName(QStringLiteral("Edit2"));
    Edit2->setEchoMode(QLineEdit::Password);
    passwordLabel->setBuddy(Edit2);
    grid->addWidget(userLabel, 0, 0);
    grid->addWidget(Edit1, 0, 1);
    grid->addWidget(passwordLabel, 1, 0);
    grid->addWidget(Edit2, 1, 1);

    auto *buttons = new QHBoxLayout;
    Button3 = new QPushButton(QStringLiteral("Login"), this);
    Button3->setObjectName(QStringLiteral("Button3"));
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter would then click one
    // of them. With this off for both buttons, Enter in the user name edit does nothing.
    Button3->setAutoDefault(false);
    Button1 = new QPushButton(QStringLiteral("Exit"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(Button3);
    buttons->addWidget(Button1);
    grid->addLayout(buttons, 2, 0, 1, 2);

    connect(Button3, &QPushButton::clicked, this, &TfrmLogin::Button44Click);
    connect(Button1, &QPushButton::clicked, this, &TfrmLogin::Button1Click);
    // Enter in the password edit logs in; handled here so the dialog's own default button does not.
    Edit2->installEventFilter(this);

    setFixedSize(320, 140);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    FormCreate();
    // The user name is already filled in by FormCreate, so typing starts in the password edit.
    Edit2->setFocus();
}

void TfrmLogin::FormCreate()
{
    Edit1->setText(CurrentUserName);
}

void TfrmLogin::Button44Click()
{
    // The match is exact, including case and spaces. After a mismatch the typed text stays in the
    // edit.
    if (Edit2->text() == CurrentPassword) {
        accept();
        return;
    }
    ui::message(this, QStringLiteral("您的密码错误, 请确认后重新输入!"));
}

void TfrmLogin::Button1Click()
{
    reject();
}

bool TfrmLogin::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Edit2 && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Qt reports the main key as Key_Return and the one on the keypad as Key_Enter, so both
        // are tested.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            Button44Click();
            // Returning true ends the key press here; otherwise it would go on to the edit and
            // from there to the dialog. Other keys fall through to the base class, which keeps
            // normal typing working.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
