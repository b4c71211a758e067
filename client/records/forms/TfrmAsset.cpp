#include "client/records/forms/TfrmAsset.h"

#include "client/core/Globals.h"
#include "client/core/TDataM.h"
#include "client/core/forms/Controls.h"
#include "client/exchange/PeerSender.h"
#include "client/records/Approval.h"
#include "client/records/Asset.h"
#include "client/records/forms/RecordChoosers.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/ui/FieldBinding.h"
#include "platform/ui/MessageBox.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

QString TfrmAsset::RegisterCaption()
{
    return QStringLiteral("Register");
}

TfrmAsset::TfrmAsset(db::DataSource &assetDS, QWidget *parent) : RecordDialog(records::AssetType(), assetDS, parent)
{
    setObjectName(QStringLiteral("frmAsset"));
    setWindowTitle(QStringLiteral("Asset"));

    noEdit = namedControl<QLineEdit>(this, "noEdit");
    titleEdit = namedControl<QLineEdit>(this, "titleEdit");
    descriptionMemo = memoEdit("descriptionMemo");
    keepMaxLength(descriptionMemo, DescriptionMaxLength);
    departmentEdit = fixedEdit("departmentEdit");
    DBLookupComboBox19 = namedControl<QComboBox>(this, "DBLookupComboBox19");
    nameEdit = fixedEdit("nameEdit");
    DBLookupComboBox20 = namedControl<QComboBox>(this, "DBLookupComboBox20");
    stateBox = namedControl<QComboBox>(this, "stateBox");
    stateBox->setEditable(true);
    stateBox->addItems({QStringLiteral("Normal"), QStringLiteral("Maintenance"), QStringLiteral("Stock"),
                        QStringLiteral("Damaged")});
    stateBox->setCurrentIndex(-1);

    ui::bindEdit(noEdit, &assetDS, QStringLiteral("no"));
    ui::bindEdit(titleEdit, &assetDS, QStringLiteral("title"));
    ui::bindMemo(descriptionMemo, &assetDS, QStringLiteral("description"));
    ui::bindEdit(departmentEdit, &assetDS, QStringLiteral("department"));
    ui::bindEdit(nameEdit, &assetDS, QStringLiteral("name"));
    ui::bindLookup(DBLookupComboBox19, &assetDS, QStringLiteral("department"), &DataM->departmentDS,
                   QStringLiteral("NAME"));
    ui::bindLookup(DBLookupComboBox20, &assetDS, QStringLiteral("name"), &DataM->userDS, QStringLiteral("NAME"));
    ui::bindComboBox(stateBox, &assetDS, QStringLiteral("state"));

    auto *grid = new QGridLayout;
    grid->addWidget(caption("NO.", noEdit), 0, 0);
    grid->addWidget(noEdit, 0, 1);
    grid->addWidget(caption("Asset Name", titleEdit), 0, 2);
    grid->addWidget(titleEdit, 0, 3);
    grid->addWidget(caption("Description", descriptionMemo), 1, 0, Qt::AlignTop);
    grid->addWidget(descriptionMemo, 1, 1, 1, 3);
    auto withList = [](QLineEdit *edit, QComboBox *list) {
        auto *row = new QHBoxLayout;
        row->addWidget(edit, 1);
        row->addWidget(list, 1);
        return row;
    };
    grid->addWidget(caption("Department", DBLookupComboBox19), 2, 0);
    grid->addLayout(withList(departmentEdit, DBLookupComboBox19), 2, 1);
    grid->addWidget(caption("User", DBLookupComboBox20), 2, 2);
    grid->addLayout(withList(nameEdit, DBLookupComboBox20), 2, 3);
    grid->addWidget(caption("State", stateBox), 3, 0);
    grid->addWidget(stateBox, 3, 1);
    descriptionMemo->setMinimumSize(460, 120);

    Button1 = namedButton(this, "Button1", QStringLiteral("Save"));
    Button3 = namedButton(this, "Button3", QStringLiteral("Send to"));
    Button2 = namedButton(this, "Button2", QStringLiteral("Close"));
    layOut(grid, {Button1, Button3, Button2});

    connect(Button1, &QPushButton::clicked, this, &TfrmAsset::Button1Click);
    connect(Button3, &QPushButton::clicked, this, &TfrmAsset::Button3Click);
    connect(Button2, &QPushButton::clicked, this, &TfrmAsset::Button2Click);
}

void TfrmAsset::FormActivate()
{
    if (windowTitle() != RegisterCaption())
        return;
    set(QStringLiteral("no"), QString::number(TickCount()));
    set(QStringLiteral("department"), CurrentDepartment);
    set(QStringLiteral("name"), CurrentUserName);
    set(QStringLiteral("state"), QStringLiteral("Normal"));
}

void TfrmAsset::Button1Click()
{
    if (titleEdit->text().isEmpty() || stateBox->currentText().isEmpty()) {
        ui::message(this, QStringLiteral("Asset Name and State can not be empty! "));
        return;
    }
    saveAndClose();
}

void TfrmAsset::Button3Click()
{
    // As "Send to" elsewhere, but the dialog stays open; a later "Save" finds nothing to post.
    submit(false);
}

void TfrmAsset::Button2Click()
{
    cancelAndClose();
}
