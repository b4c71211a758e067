#pragma once
// The password prompt "Authentication": asks for the login password again before a destructive
// command (the "Delete" and "Clear" commands of the record pages) is carried out.
//
//     if (TfrmValidate::instance()->exec() != QDialog::Accepted)
//         return;  // cancelled: the guarded command does nothing
//
// One prompt serves the whole run (frmValidate, owned by the main window and made by its first
// caller); it starts empty at every showing and accepts exactly CurrentPassword as it is at
// that moment, so a password changed on the configuration page counts at once.

#include <QDialog>
#include <QPointer>

class QLineEdit;
class QPushButton;

class TfrmValidate : public QDialog {
    Q_OBJECT
public:
    explicit TfrmValidate(QWidget *parent = nullptr);

    // frmValidate, made on first use with the main window as its owner.
    static TfrmValidate *instance();

    QLineEdit *Edit1 = nullptr;      // the password, shown as "*"
    QPushButton *Button1 = nullptr;  // "OK"
    QPushButton *Button2 = nullptr;  // "Cancel"

    void FormShow();
    void Button1Click();
    void Button2Click();

protected:
    void showEvent(QShowEvent *event) override;
};

extern QPointer<TfrmValidate> frmValidate;
