#pragma once
// The wage base data dialog ("Wage information"): one member of staff's fixed pay in T_payInfo,
// its controls bound to the current row of the tab's data source.

#include "client/records/forms/RecordDialog.h"

#include <QHash>
#include <QString>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TfrmPayInfo : public records_ui::RecordDialog {
    Q_OBJECT
public:
    static QString RegisterCaption();

    explicit TfrmPayInfo(db::DataSource &payInfoDS, QWidget *parent = nullptr);

    void FormActivate() override;
    // However the dialog closes: the tab's query refreshed, which completes a pending edit: a
    // changed row is kept, a new row without changes dropped. "Close" has cancelled before.
    void FormClose() override;

    void Button9Click();  // "Save"
    void Button2Click();  // "Close"

    QComboBox *departmentBox = nullptr;
    QComboBox *nameBox = nullptr;
    QLineEdit *noEdit = nullptr;
    QLineEdit *accountEdit = nullptr;
    QLineEdit *basicEdit = nullptr;
    QLineEdit *allowanceEdit = nullptr;
    QLineEdit *premiumEdit = nullptr;
    QComboBox *levelBox = nullptr;
    QPlainTextEdit *noteMemo = nullptr;
    QPushButton *Button9 = nullptr;
    QPushButton *Button2 = nullptr;

private:
    QHash<QString, QString> shown_;  // the row as the dialog opened on it
};
