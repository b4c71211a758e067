#pragma once
// The two modal prompts of the main dialog: whether to take an incoming call, and the address to
// call when no contact has been chosen.

#include <QDialog>

class QLineEdit;

// "Accept" ends it with Accepted; "Refuse", Esc and the close box with Rejected.
class CIncomingCallDlg : public QDialog {
    Q_OBJECT
public:
    explicit CIncomingCallDlg(QWidget *parent = nullptr);
};

class CRemoteAddressDlg : public QDialog {
    Q_OBJECT
public:
    explicit CRemoteAddressDlg(QWidget *parent = nullptr);
    // The typed address, at most 259 characters.
    QString address() const;

private:
    QLineEdit *edit_;
};
