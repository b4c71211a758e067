/*
 * Builds the dialog for one wage base row and decides what becomes of that row when the dialog
 * closes. FormActivate keeps a copy of the row's texts, and FormClose compares the row with that
 * copy to choose between posting and cancelling. Save and Close settle the row themselves before
 * they close the dialog.
 */
#include "client/records/forms/TfrmPayInfo.h"

#include "client/core/TDataM.h"
#include "client/core/forms/Controls.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"

#include <QComboBox>
#include <QGridLayout>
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

    db::DataSource *departments = DataM ? &DataM->departmentDS : nullptr;
    db::DataSource *users = DataM ? &DataM->userDS : nullptr;
    using Kind = records_ui::DialogField::Kind;
    // The names here must match the control() lookups below. Rows with choices or a lookup source
    // spell out the third number because those values follow it in the initialiser.
    const records_ui::DialogField fields[] = {
        {"departmentBox", "Department", Kind::Lookup, "Department", 0, 0, 1, nullptr, departments},
        {"nameBox", "Name", Kind::Lookup, "Name", 0, 2, 1, nullptr, users},
        {"noEdit", "NO", Kind::Edit, "No. staff", 1, 0},
        {"accountEdit", "Account", Kind::Edit, "Bank Account", 1, 2},
        {"basicEdit", "Basic", Kind::Amount, "Basic wages($)", 2, 0},
        {"allowanceEdit", "Allowance", Kind::Amount, "Allowance", 2, 2},
        {"premiumEdit", "Deduct", Kind::Amount, "Premium", 3, 0},
        {"levelBox", "Level", Kind::FirstChoice, "Wage level", 3, 2, 1,
         "1|2|3|4|5|6|7|8|9|10|11|12|13|14|15|16|17|18|19|20"},
        {"noteMemo", "Desc", Kind::Memo, "Other note", 4, 0, 3},
    };
    auto *grid = new QGridLayout;
    addFields(grid, fields);
    departmentBox = control<QComboBox>("departmentBox");
    nameBox = control<QComboBox>("nameBox");
    noEdit = control<QLineEdit>("noEdit");
    accountEdit = control<QLineEdit>("accountEdit");
    basicEdit = control<QLineEdit>("basicEdit");
    allowanceEdit = control<QLineEdit>("allowanceEdit");
    premiumEdit = control<QLineEdit>("premiumEdit");
    levelBox = control<QComboBox>("levelBox");
    noteMemo = control<QPlainTextEdit>("noteMemo");
    noteMemo->setMinimumSize(360, 90);

    Button9 = namedButton(this, "Button9", QStringLiteral("Save"));
    Button2 = namedButton(this, "Button2", QStringLiteral("Close"));
    layOut(grid, {Button9, Button2});
    connect(Button9, &QPushButton::clicked, this, &TfrmPayInfo::Button9Click);
    connect(Button2, &QPushButton::clicked, this, &TfrmPayInfo::Button2Click);
}

void TfrmPayInfo::FormActivate()
{
    // Inserting under an existing key replaces its text, so a later activation compares against
    // the row as it is then.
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
        // An unchanged row skips Post and is cancelled; a changed one, say Basic from 1000 to
        // 1200, is posted, and cancelled if Post fails. Either way no edit is pending at the
        // Requery.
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
    // Cancel must come before reject: FormClose would otherwise find the row still in edit state
    // and post what was typed.
    query().Cancel();
    reject();
}
