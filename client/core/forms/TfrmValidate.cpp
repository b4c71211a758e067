/*
 * Keeps one reusable password prompt and checks the entry against CurrentPassword. instance()
 * makes the dialog at the first call and hands out the same object afterwards, so each showing has
 * to reset it: showEvent calls FormShow for that. A wrong password shows a message and leaves the
 * prompt open.
 */
#include "client/core/forms/TfrmValidate.h"

#include "client/core/Globals.h"
#include "client/core/forms/Controls.h"
#include "client/core/forms/TmainFrm.h"
#include "platform/ui/MessageBox.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// A QPointer becomes null when the main window deletes the prompt with its other children, so
// instance() does not return a dangling pointer.
QPointer<TfrmValidate> frmValidate;

TfrmValidate::TfrmValidate(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmValidate"));
    setWindowTitle(QStringLiteral("Authentication"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto *grid = new QGridLayout(this);
    auto *label = new QLabel(QStringLiteral("Please enter your password"), this);
    Edit1 = namedControl<QLineEdit>(this, "Edit1");
    Edit1->setEchoMode(QLineEdit::Password);
    label->setBuddy(Edit1);
    auto *buttons = new QHBoxLayout;
    Button1 = namedButton(this, "Button1", QStringLiteral("OK"));
    Button2 = namedButton(this, "Button2", QStringLiteral("Cancel"));
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    grid->addWidget(label, 0, 0);
    grid->addWidget(Edit1, 1, 0);
    grid->addLayout(buttons, 2, 0);

    connect(Button1, &QPushButton::clicked, this, &TfrmValidate::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TfrmValidate::Button2Click);
    // Qt centres a dialog over its owner, the main window.
    setFixedSize(300, 120);
}

TfrmValidate *TfrmValidate::instance()
{
    if (!frmValidate)
        frmValidate = new TfrmValidate(mainFrm);
    return frmValidate;
}

void TfrmValidate::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TfrmValidate::FormShow()
{
    // The object outlives each exec(), so the text of the last showing would otherwise still be
    // there.
    Edit1->clear();
    Edit1->setFocus();
}

void TfrmValidate::Button1Click()
{
    if (Edit1->text() == CurrentPassword) {
        accept();
        return;
    }
    ui::message(this, QStringLiteral("Password error, please re-enter!"));
}

void TfrmValidate::Button2Click()
{
    reject();
}
