#pragma once
// The short-message dialog "Short Message": composes a message (the recipients from the chooser
// or the replied sender, the content of at most 200 characters) or shows a stored one, on the
// current row of the data module's msgQuery. Created once by the first page command that needs
// it and shown modally each time.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace net {
class UdpSocket;
}

class TfrmMsg : public QDialog {
    Q_OBJECT
public:
    // Where the datagrams go (8138, or a test's own).
    explicit TfrmMsg(QWidget *parent = nullptr, quint16 remotePort = 8138);

    QLabel *Label2 = nullptr;           // "Recipient" or "Sender"
    QPlainTextEdit *DBMemo2 = nullptr;  // NAME (read-only)
    QPushButton *Button3 = nullptr;     // "Add"
    QLabel *Label3 = nullptr;           // "Time"
    QLineEdit *DBEdit2 = nullptr;       // TIME (read-only)
    QPlainTextEdit *DBMemo1 = nullptr;  // CONTENT
    QPushButton *Button1 = nullptr;     // "Send"
    QPushButton *Button5 = nullptr;     // "Reply"
    QPushButton *Button4 = nullptr;     // "Forward"
    QPushButton *Button2 = nullptr;     // "Close"

    // Compose mode (Send enabled) or view mode, then the row's fields in the controls.
    void FormActivate();
    void Button3Click();
    void Button1Click();
    void Button5Click();
    void Button4Click();
    void Button2Click();

    // The page's commands set which buttons the next showing starts with.
    void setButtons(bool send, bool add, bool reply, bool forward);

    // Shows the dialog modally; FormActivate runs first.
    int exec() override;
    void reject() override;

protected:
    // Each showing opens centred on the desktop, wherever the main window is.
    void showEvent(QShowEvent *event) override;

private:
    // A new row taking one field of the current one: Send (and Add when asked) enabled.
    void compose(const QString &field, const QString &value, bool add);
    void showRow();
    void setContentEditable(bool editable);

    net::UdpSocket *UDP1 = nullptr;
    quint16 remotePort_;
};
