#include "conference/ui/Prompts.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QPushButton *button(QWidget *parent, const QString &text, const QString &name)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

}  // namespace

CIncomingCallDlg::CIncomingCallDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CIncomingCallDlg"));
    setWindowTitle(QStringLiteral("Connection request"));
    setFont(QFont(QStringLiteral("Arial"), 9));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Received a video request"), this));
    auto *row = new QHBoxLayout;
    auto *accept = button(this, QStringLiteral("Accept"), QStringLiteral("IDOK"));
    auto *refuse = button(this, QStringLiteral("Refuse"), QStringLiteral("IDCANCEL"));
    accept->setDefault(true);
    row->addWidget(accept);
    row->addWidget(refuse);
    layout->addLayout(row);
    connect(accept, &QPushButton::clicked, this, &QDialog::accept);
    connect(refuse, &QPushButton::clicked, this, &QDialog::reject);
}

CRemoteAddressDlg::CRemoteAddressDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CRemoteAddressDlg"));
    setWindowTitle(QStringLiteral("Send a request"));
    setFont(QFont(QStringLiteral("Arial"), 9));
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(QStringLiteral("Remote IP"), this);
    edit_ = new QLineEdit(this);
    edit_->setObjectName(QStringLiteral("Edit1006"));
    edit_->setAccessibleName(QStringLiteral("Edit1006"));
    label->setBuddy(edit_);
    layout->addWidget(label);
    layout->addWidget(edit_);
    auto *row = new QHBoxLayout;
    auto *ok = button(this, QStringLiteral("OK"), QStringLiteral("IDOK"));
    auto *cancel = button(this, QStringLiteral("Cancel"), QStringLiteral("IDCANCEL"));
    ok->setDefault(true);
    row->addWidget(ok);
    row->addWidget(cancel);
    layout->addLayout(row);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString CRemoteAddressDlg::address() const
{
    return edit_->text().left(259);
}
