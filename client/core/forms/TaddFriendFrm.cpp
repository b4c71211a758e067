/*
 * Binds the dialog's controls to the staff table and decides whether the row being edited is
 * stored or dropped. Entries go through userDS into the row, so Button1Click reads the values back
 * from userT and not from the controls. Nothing here appends a row: the caller must do that before
 * showing the dialog.
 */
#include "client/core/forms/TaddFriendFrm.h"

#include "client/core/StaffDirectory.h"
#include "client/core/TDataM.h"
#include "client/core/forms/Controls.h"
#include "platform/ui/FieldBinding.h"
#include "platform/ui/MessageBox.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TaddFriendFrm::TaddFriendFrm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("addFriendFrm"));
    setWindowTitle(QStringLiteral("添加联系人"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    DBEdit1 = namedControl<QLineEdit>(this, "DBEdit1");
    DBEdit2 = namedControl<QLineEdit>(this, "DBEdit2");
    DBLookupComboBox1 = namedControl<QComboBox>(this, "DBLookupComboBox1");
    auto *grid = new QGridLayout(this);
    const std::pair<const char *, QWidget *> rows[] = {{"姓名:", DBEdit1},
                                                       {"IP地址:", DBEdit2},
                                                       {"所属部门", DBLookupComboBox1}};
    int row = 0;
    for (const auto &[text, control] : rows) {
        auto *label = new QLabel(QString::fromUtf8(text), this);
        label->setBuddy(control);
        grid->addWidget(label, row, 0);
        grid->addWidget(control, row++, 1);
    }
    auto *buttons = new QHBoxLayout;
    Button1 = namedButton(this, "Button1", QStringLiteral("确定"));
    Button2 = namedButton(this, "Button2", QStringLiteral("取消"));
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    // row is 3 after the three control rows, so the buttons take the next grid row and span both
    // columns.
    grid->addLayout(buttons, row, 0, 1, 2);

    connect(Button1, &QPushButton::clicked, this, &TaddFriendFrm::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TaddFriendFrm::Button2Click);

    // Without a data module the controls stay unbound and Button1Click returns at once.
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
    // A failed Post keeps the dialog open, so the user can change the entries or cancel.
    if (users.Post())
        accept();
}

void TaddFriendFrm::Button2Click()
{
    if (DataM)
        DataM->userT.Cancel();
    // The base class is named because reject() is overridden to call this method: a plain reject()
    // would recurse without end.
    QDialog::reject();
}

// QDialog sends Esc and the close box through reject(), so they cancel the row just as the button
// does.
void TaddFriendFrm::reject()
{
    Button2Click();
}
