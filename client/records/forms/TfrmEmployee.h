#pragma once
// The staff-file dialog ("Staff information"): one file of T_employee, its controls bound to the
// current row of TEmployeeDS, which the page has put into insert ("Register") or edit state
// before showing it; the photo named by the file is previewed stretched to fit its panel.

#include "client/records/forms/RecordDialog.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace db {
class DataSource;
}

class TfrmEmployee : public records_ui::RecordDialog {
    Q_OBJECT
public:
    // The caption of a new file; any other caption opens an existing row.
    static QString NewCaption();

    explicit TfrmEmployee(db::DataSource &employeeDS, QWidget *parent = nullptr);

    void FormActivate() override;

    void dt1Change();
    void dt2Change();
    void dt3Change();
    void Button3Click();  // "Photo"
    void Button6Click();  // "Attach"
    void Button7Click();  // "Open Annex"
    void Button9Click();  // "Save"
    void Button2Click();  // "Close"
    void Button1Click();  // "Request approval"
    void Button4Click();  // "Sign"
    void Button5Click();  // "Send to"

    // Shows the picture of `path` in the preview; false (and the preview empty) when it is none.
    bool LoadPhoto(const QString &path);

    QLineEdit *indateEdit = nullptr;
    QDateEdit *dt1 = nullptr;
    QLineEdit *noEdit = nullptr;
    QComboBox *departmentBox = nullptr;
    QLineEdit *nameEdit = nullptr;
    QLineEdit *highEdit = nullptr;
    QLineEdit *weightEdit = nullptr;
    QComboBox *sexBox = nullptr;
    QComboBox *marryBox = nullptr;
    QLineEdit *birthdayEdit = nullptr;
    QDateEdit *dt2 = nullptr;
    QLineEdit *homeplaceEdit = nullptr;
    QLineEdit *telEdit = nullptr;
    QLineEdit *emailEdit = nullptr;
    QLineEdit *cardidEdit = nullptr;
    QLineEdit *addressEdit = nullptr;
    QLineEdit *schoolEdit = nullptr;
    QLineEdit *outdateEdit = nullptr;
    QDateEdit *dt3 = nullptr;
    QLineEdit *position1Edit = nullptr;
    QLineEdit *position2Edit = nullptr;
    QLineEdit *position3Edit = nullptr;
    QLineEdit *positionEdit = nullptr;
    QLineEdit *fatherEdit = nullptr;
    QLineEdit *motherEdit = nullptr;
    QLineEdit *tel2Edit = nullptr;
    QLineEdit *photoEdit = nullptr;
    QLineEdit *attachEdit = nullptr;
    QLabel *photoPreview = nullptr;
    QLineEdit *checkedEdit = nullptr;
    QComboBox *statusBox = nullptr;
    QPushButton *Button3 = nullptr;
    QPushButton *Button6 = nullptr;
    QPushButton *Button9 = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *Button4 = nullptr;
    QPushButton *Button5 = nullptr;
    QPushButton *Button7 = nullptr;
    QPushButton *Button2 = nullptr;
};
