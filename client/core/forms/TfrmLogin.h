#pragma once
// The login dialog: the configured user name is filled in, the password decides.

#include <QDialog>

class QLineEdit;
class QPushButton;

class TfrmLogin : public QDialog {
    Q_OBJECT
public:
    explicit TfrmLogin(QWidget *parent = nullptr);

    QLineEdit *Edit1 = nullptr;      // user name
    QLineEdit *Edit2 = nullptr;      // password
    QPushButton *Button3 = nullptr;  // "Login"
    QPushButton *Button1 = nullptr;  // "Exit"

    void FormCreate();
    void Button44Click();
    void Button1Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
