/*
 * Builds two small prompts from plain Qt widgets, each a column of content closed by the same
 * two-button row. The buttons only set the dialog's result code, so whoever runs a prompt learns
 * the answer from that result and, for the address prompt, reads the text separately.
 */
#include "conference/ui/Prompts.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The row of a prompt's two buttons: the first is the default one and accepts, the second
// rejects.
void addAnswerRow(QDialog *dialog, QVBoxLayout *layout, const QString &yes, const QString &no)
{
    auto *row = new QHBoxLayout;
    auto *accept = new QPushButton(yes, dialog);
    accept->setObjectName(QStringLiteral("IDOK"));
    auto *reject = new QPushButton(no, dialog);
    reject->setObjectName(QStringLiteral("IDCANCEL"));
    // Enter typed in the address field presses this button, so it answers yes without a click.
    accept->setDefault(true);
    row->addWidget(accept);
    row->addWidget(reject);
    // The row is created without a parent; adding it here hands its ownership to the dialog's
    // layout.
    layout->addLayout(row);
    QObject::connect(accept, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(reject, &QPushButton::clicked, dialog, &QDialog::reject);
}

}  // namespace

CIncomingCallDlg::CIncomingCallDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CIncomingCallDlg"));
    setWindowTitle(QStringLiteral("Connection request"));
    setFont(QFont(QStringLiteral("Arial"), 9));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Received a video request"), this));
    addAnswerRow(this, layout, QStringLiteral("Accept"), QStringLiteral("Refuse"));
}

CRemoteAddressDlg::CRemoteAddressDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CRemoteAddressDlg"));
    setWindowTitle(QStringLiteral("Send a request"));
    setFont(QFont(QStringLiteral("Arial"), 9));
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(QStringLiteral("Remote IP"), this);
    // The dialog owns the field as its child, so address() works only while the dialog exists.
    edit_ = new QLineEdit(this);
    edit_->setObjectName(QStringLiteral("Edit1006"));
    edit_->setAccessibleName(QStringLiteral("Edit1006"));
    label->setBuddy(edit_);
    layout->addWidget(label);
    layout->addWidget(edit_);
    addAnswerRow(this, layout, QStringLiteral("OK"), QStringLiteral("Cancel"));
}

QString CRemoteAddressDlg::address() const
{
    // Longer input is cut silently: 300 typed characters give the first 259. Spaces are kept, an
    // empty field gives an empty string, and the text is returned even after Cancel.
    return edit_->text().left(259);
}
