#pragma once
// "E-mail account settings": the address (also the login name), the password, the POP3 and
// SMTP hosts and whether received mails stay on the server. OK saves Data/config.dat and the
// account globals; Cancel leaves both as they were.

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

class TsetAccountFrm : public QDialog {
    Q_OBJECT
public:
    explicit TsetAccountFrm(QWidget *parent = nullptr);

    QLineEdit *Edit1 = nullptr;      // address
    QLineEdit *Edit2 = nullptr;      // password
    QLineEdit *Edit3 = nullptr;      // POP3 host
    QLineEdit *Edit4 = nullptr;      // SMTP host
    QPushButton *Button1 = nullptr;  // "OK"
    QPushButton *Button2 = nullptr;  // "Cancel"
    QCheckBox *CheckBox1 = nullptr;  // keep a copy on the server

    void FormCreate();
    // Leaving the address field fills both host fields from the address's domain, unless both
    // are filled already.
    void Edit1Exit();
    void Button1Click();
    void Button2Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
