#pragma once
// The wage-record dialog ("Records of wages"): one record of T_pay, its controls bound to the
// current row of the page's data source, which the page has put into insert ("Wages") or edit
// state before showing it. It fills a new record from the wage base data and computes the totals
// as the amounts are typed.

#include "client/records/forms/RecordDialog.h"

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TfrmPay : public records_ui::RecordDialog {
    Q_OBJECT
public:
    // The caption of a new record; an opened record keeps the form's own caption.
    static QString WagesCaption();

    explicit TfrmPay(db::DataSource &payDS, QWidget *parent = nullptr);

    void FormActivate() override;

    enum class FillBy { Name, Number };
    // The record's staff fields and fixed amounts from the one wage base row that matches.
    void FillFromWageBase(FillBy mode);
    // The computed boxes from the amounts shown; nothing while ComputeEnabled is false.
    void ComputeWages();
    bool ComputeEnabled = false;

    void Button9Click();  // "Save"
    void Button1Click();  // "Request approval"
    void Button4Click();  // "Sign"
    void Button5Click();  // "Send to"
    void Button2Click();  // "Close"
    void dt1Change();

    QLineEdit *dateEdit = nullptr;
    QDateEdit *dt1 = nullptr;
    QLineEdit *noEdit = nullptr;
    QComboBox *nameBox = nullptr;
    QComboBox *departmentBox = nullptr;
    QLineEdit *accountEdit = nullptr;
    QLineEdit *basicEdit = nullptr;
    QLineEdit *allowanceEdit = nullptr;
    QLineEdit *overtimeEdit = nullptr;
    QLineEdit *otherEdit = nullptr;
    QLineEdit *totalEdit = nullptr;
    QLineEdit *rateEdit = nullptr;
    QLineEdit *taxEdit = nullptr;
    QLineEdit *afterTaxEdit = nullptr;
    QLineEdit *absentEdit = nullptr;
    QLineEdit *premiumEdit = nullptr;
    QLineEdit *otherDeductEdit = nullptr;
    QLineEdit *realWagesEdit = nullptr;
    QPlainTextEdit *noteMemo = nullptr;
    QLineEdit *checkedEdit = nullptr;
    QComboBox *statusBox = nullptr;
    QPushButton *Button9 = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *Button4 = nullptr;
    QPushButton *Button5 = nullptr;
    QPushButton *Button2 = nullptr;

private:
    bool computing_ = false;
};
