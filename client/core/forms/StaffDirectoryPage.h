#pragma once
// The staff directory section of the configuration page (Panel14), group box "velbo address
// book": departments and colleagues edited in the data module's tables departmentT and userT,
// and the address-book file (import, export, empty).
//
// InstallStaffDirectory puts the section on the page when the page is first shown, and hooks
// the "linkmans" block into the main window's life: written as the last step of its creation,
// removed when it closes (and when the login is cancelled). Needs DataM.

#include <QGroupBox>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;
class TmainFrm;

class StaffDirectoryPage : public QGroupBox {
    Q_OBJECT
public:
    explicit StaffDirectoryPage(QWidget *parent = nullptr);

    // "Departments set up".
    QTableView *DBGrid26 = nullptr;    // department list (NAME)
    QLineEdit *DBEdit4 = nullptr;      // NAME
    QPushButton *Button217 = nullptr;  // "Add"
    QPushButton *Button182 = nullptr;  // "Delete"
    QPushButton *Button116 = nullptr;  // "Save"

    // "Staff".
    QLineEdit *DBEdit1 = nullptr;            // NAME
    QLineEdit *DBEdit2 = nullptr;            // IP
    QComboBox *DBLookupComboBox2 = nullptr;  // DEPARTMENT, one of the department names
    QTableView *DBGrid27 = nullptr;          // NAME, DEPARTMENT, IP
    QPushButton *Button187 = nullptr;        // "Add"
    QPushButton *Button191 = nullptr;        // "Delete"
    QPushButton *Button193 = nullptr;        // "Edit"
    QPushButton *Button194 = nullptr;        // "Save"

    QPushButton *Button183 = nullptr;  // "Import Address Book"
    QPushButton *Button184 = nullptr;  // "Export Address Book"
    QPushButton *Button195 = nullptr;  // "Empty Address Book"

    void Button217Click();
    void Button182Click();
    void Button116Click();
    void Button187Click();
    void Button191Click();
    void Button193Click();
    void Button194Click();
    void DBGrid27CellClick();
    void Button183Click();
    void Button184Click();
    void Button195Click();
};

void InstallStaffDirectory(TmainFrm &frame);
