#include "client/core/forms/TaddFriendFrm.h"

#include "client/core/StaffDirectory.h"
#include "client/core/TDataM.h"
#include "platform/ui/FieldBinding.h"
#include "platform/ui/MessageBox.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

template <class Control>
Control *makeControl(QWidget *parent, const char *name)
{
    auto *control = new Control(parent);
    control->setObjectName(QLatin1String(name));
    control->setAccessibleName(QLatin1String(name));
    return control;
}

}  // namespace

TaddFriendFrm::TaddFriendFrm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("addFriendFrm"));
    setWindowTitle(QStringLiteral("添加联系人"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    DBEdit1 = makeControl<QLineEdit>(this, "DBEdit1");
    DBEdit2 = makeControl<QLineEdit>(this, "DBEdit2");
    DBLookupComboBox1 = makeControl<QComboBox>(this, "DBLookupComboBox1");
    auto *grid = new QGridLayout(this);
    const std::pair<const char *, QWidget *> rows[] = {
        {"姓名:", DBEdit1}, {"IP地址:", DBEdit2}, {"所属部门", DBLookupComboBox1}};
    int row = 0;
    for (const auto &[text, control] : rows) {
        auto *label = new QLabel(QString::fromUtf8(text), this);
        label->setBuddy(control);
        grid->addWidget(label, row, 0);
        grid->addWidget(control, row++, 1);
    }
    auto *buttons = new QHBoxLayout;
    Button1 = new QPushButton(QStringLiteral("确定"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setAutoDefault(false);
    Button2 = new QPushButton(QStringLiteral("取消"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    grid->addLayout(buttons, row, 0, 1, 2);

    connect(Button1, &QPushButton::clicked, this, &TaddFriendFrm::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TaddFriendFrm::Button2Click);

    if (DataM) {
        ui::bindEdit(DBEdit1, &DataM->userDS, QStringLiteral("NAME"));
        ui::bindEdit(DBEdit2, &DataM->userDS, QStringLiteral("IP"));
        ui::bindLookup(DBLookupComboBox1, &DataM->userDS, QStringLiteral("DEPARTMENT"), &DataM->departmentDS,
                       QStringLiteral("NAME"));
    }
    setFixedSize(300, 150);
}

void TaddFriendFrm::Button1Click()
{
    if (!DataM)
        return;
    db::Query &users = DataM->userT;
    const QString name = users.asText(QStringLiteral("NAME"));
    const QString ip = users.asText(QStringLiteral("IP"));
    if (name.isEmpty() || ip.isEmpty()) {
        ui::message(this, QStringLiteral("填写项不能为空!"));
        return;
    }
    if (!IsDirectoryText(name) || !IsDirectoryText(users.asText(QStringLiteral("DEPARTMENT")))) {
        ui::message(this, QStringLiteral("填写项不能包含\";\"、\"|\"或换行!"));
        return;
    }
    if (!IsDottedIPv4(ip)) {
        ui::message(this, QStringLiteral("IP地址不正确!"));
        return;
    }
    if (users.Post())
        accept();
}

void TaddFriendFrm::Button2Click()
{
    if (DataM)
        DataM->userT.Cancel();
    QDialog::reject();
}

void TaddFriendFrm::reject()
{
    Button2Click();
}
