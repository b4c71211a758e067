#pragma once
// "Mass e-mail" (Panel36): the sender's account, the prepared mail, the address import and the
// log of the sending run, which a worker thread writes through the GUI thread.

#include <QWidget>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TmainFrm;
struct MassMailSettings;

class MassMailPage : public QWidget {
    Q_OBJECT
public:
    explicit MassMailPage(QWidget *parent = nullptr);

    QLineEdit *Edit10 = nullptr;       // "E-mail"
    QLineEdit *Edit11 = nullptr;       // "Password"
    QLineEdit *Edit12 = nullptr;       // "SMTP"
    QLineEdit *Edit13 = nullptr;       // attachment path
    QLineEdit *Edit14 = nullptr;       // "Subject"
    QPlainTextEdit *Memo5 = nullptr;   // "Content"
    QCheckBox *CheckBox12 = nullptr;   // "Anonymous"
    QPlainTextEdit *Memo1 = nullptr;   // log
    QPushButton *Button56 = nullptr;   // "Import e-mail address"
    QPushButton *Button232 = nullptr;  // "Open the configuration"
    QPushButton *Button233 = nullptr;  // "Save Configuration"
    QPushButton *Button236 = nullptr;  // "Began to send"
    QPushButton *Button238 = nullptr;  // "Stop"
    QPushButton *Button239 = nullptr;  // "Attach"

    void Image48Click();
    void Edit10Exit();
    void Button56Click();
    void Button232Click();
    void Button233Click();
    void Button236Click();
    void Button238Click();
    void Button239Click();

    // Whether a run is going on.
    bool running() const { return running_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The four required fields, each with its message; false at the first empty one.
    bool fieldsFilled();
    MassMailSettings settings() const;
    bool running_ = false;
};

void InstallMassMail(TmainFrm &frame);

// The SMTP port of mass mailing: 25, unless a test points it at a server of its own.
void SetMassMailSmtpPort(int port);
