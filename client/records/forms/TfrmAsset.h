#pragma once
// The asset dialog: one row of the asset register T_asset, its controls bound to the current row
// of the page's data source, which the page has put into insert ("Register") or edit state.

#include "client/records/forms/RecordDialog.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace db {
class DataSource;
}  // namespace db

class TfrmAsset : public records_ui::RecordDialog {
    Q_OBJECT
public:
    // The caption of a new asset; any other caption opens an existing row.
    static QString RegisterCaption();
    static constexpr int DescriptionMaxLength = 2000;

    explicit TfrmAsset(db::DataSource &assetDS, QWidget *parent = nullptr);

    void FormActivate() override;

    void Button1Click();  // "Save"
    void Button3Click();  // "Send to"
    void Button2Click();  // "Close"

    QLineEdit *noEdit = nullptr;
    QLineEdit *titleEdit = nullptr;
    QPlainTextEdit *descriptionMemo = nullptr;
    // The stored department and user, whatever the lists hold, with the lists to choose from.
    QLineEdit *departmentEdit = nullptr;
    QComboBox *DBLookupComboBox19 = nullptr;
    QLineEdit *nameEdit = nullptr;
    QComboBox *DBLookupComboBox20 = nullptr;
    QComboBox *stateBox = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *Button3 = nullptr;
    QPushButton *Button2 = nullptr;
};
