#pragma once
// The add-contact dialog "添加联系人": name, IP address and department of one new colleague,
// edited straight in the data module's staff table (userDS).
//
// The chat page makes it once, appends an empty row to DataM->userT, shows it modally and then
// refreshes its contact grid. "确定" stores the row when it keeps the directory's rules and
// closes; "取消" (also Esc and the close box) drops the row and closes.

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

class TaddFriendFrm : public QDialog {
    Q_OBJECT
public:
    explicit TaddFriendFrm(QWidget *parent = nullptr);

    QLineEdit *DBEdit1 = nullptr;            // NAME
    QLineEdit *DBEdit2 = nullptr;            // IP
    QComboBox *DBLookupComboBox1 = nullptr;  // DEPARTMENT, one of the department names
    QPushButton *Button1 = nullptr;          // "确定"
    QPushButton *Button2 = nullptr;          // "取消"

    void Button1Click();
    void Button2Click();

    void reject() override;
};
