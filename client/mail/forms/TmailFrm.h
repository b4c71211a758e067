#pragma once
// "E-mail": the mail window on the current row of the data module's mailQuery, in reading mode
// (the mail in a web view, "Reply", "Forward" and "Print") or composing mode (the text field,
// "Save Draft", "Send", "Attach", "Cc", "Recipient"). Made on first use and kept.

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QWebEngineView;
class TattachFrm;
class TemailFrm;

class TmailFrm : public QDialog {
    Q_OBJECT
public:
    explicit TmailFrm(QWidget *parent = nullptr);

    QLineEdit *DBEdit3 = nullptr;       // from
    QLineEdit *DBEdit1 = nullptr;       // to
    QLineEdit *DBEdit2 = nullptr;       // cc
    QLineEdit *DBEdit4 = nullptr;       // subject
    QLineEdit *DBEdit5 = nullptr;       // attach
    QPlainTextEdit *DBMemo1 = nullptr;  // content
    QWebEngineView *WebBrowser1 = nullptr;
    QLabel *Image1 = nullptr;       // clip image
    QPushButton *Label7 = nullptr;  // "View Annex"

    QPushButton *Button69 = nullptr;  // "Send"
    QPushButton *Button68 = nullptr;  // "Save Draft"
    QPushButton *Button2 = nullptr;   // "Close"
    QPushButton *Button1 = nullptr;   // "Attach"
    QPushButton *Button5 = nullptr;   // "Recipient"
    QPushButton *Button4 = nullptr;   // "Cc"
    QPushButton *Button7 = nullptr;   // "Reply"
    QPushButton *Button9 = nullptr;   // "Forward"
    QPushButton *Button6 = nullptr;   // "Print"
    QPushButton *Button8 = nullptr;   // "Reading"
    QPushButton *Button3 = nullptr;   // "Stop Reading"

    // The mode and which of the two views is in front.
    void setReadMode();
    void setComposeMode();
    void showWeb();
    void showText();

    void Button69Click();
    void Button68Click();
    void Button2Click();
    void Button1Click();
    void Button5Click();
    void Button4Click();
    void Button7Click();
    void Button9Click();
    void Button6Click();
    void Button8Click();
    void Button3Click();
    void ViewAnnexClick();

    TemailFrm *addressList();
    TattachFrm *attachList();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Reply and Forward: a new draft quoting the current mail.
    void quoteInto(const QString &subjectPrefix, bool keepRecipient);
    void chooseRecipients(QLineEdit *field, const QString &column);

    QStackedWidget *views_ = nullptr;
    TemailFrm *emailFrm_ = nullptr;
    TattachFrm *attachFrm_ = nullptr;
    bool closingByButton_ = false;
};

// The one mail window (made on first use).
TmailFrm *MailWindow();

// The quoted text of a reply or forward: five line breaks, nineteen ">", the date, two blanks,
// the sender, "  Wrote:", two line breaks and the mail text, every line ended by CR LF as the
// text field keeps a mail's lines.
QString QuotedMailText(const QString &date, const QString &from, const QString &content);

// Hooks for the windows' helpers that live in other modules: reading aloud.
void SetMailReadAloud(std::function<void(const QString &)> start, std::function<void()> stop);
