/*
 * Edits one row of the asset register. The constructor builds the controls from a field table,
 * FormActivate gives a new asset its starting values, and the buttons check the input or pass the
 * row on to the base class. A new asset is recognised by the window caption alone, so the caller
 * must set RegisterCaption() before the dialog is activated.
 */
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
#include "platform/ui/MessageBox.h"

#include <QComboBox>
#include <QGridLayout>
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

    using Kind = records_ui::DialogField::Kind;
    // The two lists take their rows from DataM, which must exist before this dialog is
    // constructed. The state choices are one string divided by '|'; "Normal" has to stay among
    // them because FormActivate sets it.
    const records_ui::DialogField fields[] = {
        {"noEdit", "no", Kind::Edit, "NO.", 0, 0},
        {"titleEdit", "title", Kind::Edit, "Asset Name", 0, 2},
        {"descriptionMemo", "description", Kind::Memo, "Description", 1, 0, 3},
        {"departmentEdit", "department", Kind::Fixed, "Department", 2, 0},
        {"DBLookupComboBox19", "department", Kind::Lookup, nullptr, 0, 0, 1, nullptr, &DataM->departmentDS},
        {"nameEdit", "name", Kind::Fixed, "User", 2, 2},
        {"DBLookupComboBox20", "name", Kind::Lookup, nullptr, 0, 0, 1, nullptr, &DataM->userDS},
        {"stateBox", "state", Kind::Choice, "State", 3, 0, 1, "Normal|Maintenance|Stock|Damaged"},
    };
    auto *grid = new QGridLayout;
    addFields(grid, fields);
    noEdit = control<QLineEdit>("noEdit");
    titleEdit = control<QLineEdit>("titleEdit");
    descriptionMemo = control<QPlainTextEdit>("descriptionMemo");
    // QPlainTextEdit has no maximum length of its own, so the limit of 2000 characters is set up
    // separately.
    keepMaxLength(descriptionMemo, DescriptionMaxLength);
    descriptionMemo->setMinimumSize(460, 120);
    departmentEdit = control<QLineEdit>("departmentEdit");
    DBLookupComboBox19 = control<QComboBox>("DBLookupComboBox19");
    nameEdit = control<QLineEdit>("nameEdit");
    DBLookupComboBox20 = control<QComboBox>("DBLookupComboBox20");
    stateBox = control<QComboBox>("stateBox");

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
    // An existing asset keeps its stored values. A new one starts with a tick count as its number,
    // and with the current user and department, so only the name still has to be typed before
    // "Save" accepts it.
    if (windowTitle() != RegisterCaption())
        return;
    set(QStringLiteral("no"), QString::number(TickCount()));
    set(QStringLiteral("department"), CurrentDepartment);
    set(QStringLiteral("name"), CurrentUserName);
    set(QStringLiteral("state"), QStringLiteral("Normal"));
}

void TfrmAsset::Button1Click()
{
    // The check reads the controls, not the row. On failure nothing is posted and the dialog stays
    // open with the input kept.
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

// Ends the insert or edit state the page began, through the base class.
void TfrmAsset::Button2Click()
{
    cancelAndClose();
}
