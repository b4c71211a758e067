#include "client/records/forms/TfrmPayInfo.h"

#include "client/core/TDataM.h"
#include "client/core/forms/Controls.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/ui/FieldBinding.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

QString TfrmPayInfo::RegisterCaption()
{
    return QStringLiteral("Register");
}

TfrmPayInfo::TfrmPayInfo(db::DataSource &payInfoDS, QWidget *parent) : RecordDialog(payInfoDS, parent)
{
    setObjectName(QStringLiteral("frmPayInfo"));
    setWindowTitle(QStringLiteral("Wage information"));

    departmentBox = namedControl<QComboBox>(this, "departmentBox");
    nameBox = namedControl<QComboBox>(this, "nameBox");
    noEdit = namedControl<QLineEdit>(this, "noEdit");
    accountEdit = namedControl<QLineEdit>(this, "accountEdit");
    basicEdit = amountEdit("basicEdit");
    allowanceEdit = amountEdit("allowanceEdit");
    premiumEdit = amountEdit("premiumEdit");
    levelBox = namedControl<QComboBox>(this, "levelBox");
    for (int level = 1; level <= 20; ++level)
        levelBox->addItem(QString::number(level));
    noteMemo = memoEdit("noteMemo");
    noteMemo->setMinimumSize(360, 90);

    if (DataM) {
        ui::bindLookup(departmentBox, &payInfoDS, QStringLiteral("Department"), &DataM->departmentDS,
                       QStringLiteral("NAME"));
        ui::bindLookup(nameBox, &payInfoDS, QStringLiteral("Name"), &DataM->userDS, QStringLiteral("NAME"));
    }
    ui::bindEdit(noEdit, &payInfoDS, QStringLiteral("NO"));
    ui::bindEdit(accountEdit, &payInfoDS, QStringLiteral("Account"));
    ui::bindEdit(basicEdit, &payInfoDS, QStringLiteral("Basic"));
    ui::bindEdit(allowanceEdit, &payInfoDS, QStringLiteral("Allowance"));
    ui::bindEdit(premiumEdit, &payInfoDS, QStringLiteral("Deduct"));
    ui::bindComboBox(levelBox, &payInfoDS, QStringLiteral("Level"));
    ui::bindMemo(noteMemo, &payInfoDS, QStringLiteral("Desc"));

    auto *grid = new QGridLayout;
    const std::pair<const char *, QWidget *> fields[] = {
        {"Department", departmentBox}, {"Name", nameBox},        {"No. staff", noEdit},
        {"Bank Account", accountEdit}, {"Basic wages($)", basicEdit}, {"Allowance", allowanceEdit},
        {"Premium", premiumEdit},      {"Wage level", levelBox},
    };
    int i = 0;
    for (const auto &[text, widget] : fields) {
        grid->addWidget(caption(text, widget), i / 2, (i % 2) * 2);
        grid->addWidget(widget, i / 2, (i % 2) * 2 + 1);
        ++i;
    }
    grid->addWidget(caption("Other note", noteMemo), 4, 0, Qt::AlignTop);
    grid->addWidget(noteMemo, 4, 1, 1, 3);

    Button9 = namedButton(this, "Button9", QStringLiteral("Save"));
    Button2 = namedButton(this, "Button2", QStringLiteral("Close"));
    layOut(grid, {Button9, Button2});
    connect(Button9, &QPushButton::clicked, this, &TfrmPayInfo::Button9Click);
    connect(Button2, &QPushButton::clicked, this, &TfrmPayInfo::Button2Click);
}

void TfrmPayInfo::FormActivate()
{
    for (const QString &field : query().fieldNames())
        shown_.insert(field, query().asText(field));
}

void TfrmPayInfo::FormClose()
{
    const auto state = query().State();
    if (state == db::DataSetState::Edit || state == db::DataSetState::Insert) {
        bool changed = false;
        for (const QString &field : query().fieldNames())
            changed = changed || query().asText(field) != shown_.value(field);
        if (!changed || !query().Post())
            query().Cancel();
    }
    query().Requery();
}

void TfrmPayInfo::Button9Click()
{
    postOrCancel();
    accept();
}

void TfrmPayInfo::Button2Click()
{
    query().Cancel();
    reject();
}
