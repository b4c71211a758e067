#pragma once
// The office-supply dialogs: a purchase of T_things ("Procurement") and a requisition of
// T_use_things ("Use Supplies"), each bound to the current row of its page's data source, which
// the page has put into insert or edit state before showing it.

#include "client/records/forms/RecordDialog.h"

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

namespace db {
class DataSource;
}

// What both dialogs share: their fields one under the other, each with its caption, above
// "Save", "Send to" and "Close"; "Send to" starts the type's send run.
class TfrmOfficeSupply : public records_ui::RecordDialog {
    Q_OBJECT
public:
    void Button1Click();  // "Save"
    void Button4Click();  // "Send to"
    void Button2Click();  // "Close"

    QPushButton *Button1 = nullptr;
    QPushButton *Button4 = nullptr;
    QPushButton *Button2 = nullptr;

protected:
    TfrmOfficeSupply(db::DataSource &source, const records::RecordType &type, QWidget *parent);
    // The fields one under the other, each with its caption, above the buttons.
    void layOutRows(std::span<const records_ui::DialogField> fields);
};

class TfrmThings : public TfrmOfficeSupply {
    Q_OBJECT
public:
    // The caption of a new purchase; any other caption opens an existing row.
    static QString NewCaption();

    explicit TfrmThings(db::DataSource &thingsDS, QWidget *parent = nullptr);

    void FormActivate() override;
    void dt1Change();

    QLineEdit *Edit1 = nullptr;  // purchasing date
    QDateEdit *dt1 = nullptr;
    QLineEdit *Edit2 = nullptr;      // department
    QLineEdit *Edit3 = nullptr;      // purchaser
    QLineEdit *Edit4 = nullptr;      // supplies name
    QLineEdit *Edit5 = nullptr;      // price
    QLineEdit *Edit6 = nullptr;      // quantity
    QLineEdit *Edit7 = nullptr;      // surplus
    QComboBox *ComboBox1 = nullptr;  // state
};

class TfrmUseThings : public TfrmOfficeSupply {
    Q_OBJECT
public:
    // The caption of a new requisition; any other caption opens an existing row.
    static QString NewCaption();

    explicit TfrmUseThings(db::DataSource &useThingsDS, QWidget *parent = nullptr);

    void FormActivate() override;

    QLineEdit *Edit1 = nullptr;      // use date
    QLineEdit *Edit2 = nullptr;      // department
    QLineEdit *Edit3 = nullptr;      // user
    QLineEdit *Edit4 = nullptr;      // supplies name
    QComboBox *ComboBox1 = nullptr;  // state
};
