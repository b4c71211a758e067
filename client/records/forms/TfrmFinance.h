#pragma once
// The finance voucher dialog: one voucher of T_finance, its controls bound to the current row of
// the page's data source, which the page has put into insert ("Add") or edit state before
// showing it.

#include "client/records/forms/RecordDialog.h"

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TfrmFinance : public records_ui::RecordDialog {
    Q_OBJECT
public:
    // The caption of a new voucher; the form's own caption opens an existing one.
    static QString AddCaption();

    explicit TfrmFinance(db::DataSource &financeDS, QWidget *parent = nullptr);

    void FormActivate() override;

    void Button9Click();  // "Save"
    void Button1Click();  // "Request approval"
    void Button4Click();  // "Sign"
    void Button5Click();  // "Sent to"
    void Button2Click();  // "Close"
    void dt1Change();

    QLineEdit *dateEdit = nullptr;
    QDateEdit *dt1 = nullptr;
    QComboBox *kindBox = nullptr;
    QLineEdit *titleEdit = nullptr;
    QLineEdit *moneyEdit = nullptr;
    QPlainTextEdit *explainMemo = nullptr;
    QLineEdit *checkedEdit = nullptr;
    QLineEdit *statusEdit = nullptr;
    QPushButton *Button9 = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *Button4 = nullptr;
    QPushButton *Button5 = nullptr;
    QPushButton *Button2 = nullptr;
};
