#pragma once
// The mail page (Panel6): the folders "Inbox", "Ready", "Sent Messages" and "Drafts" as tabs
// over the data module's mailQuery, the current mail's header and its preview, and the page's
// commands. InstallMail puts it and the mass-mail page into the main window.

#include <QWidget>

class QLabel;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QTableView;
class QWebEngineView;
class TmainFrm;

class MailPage : public QWidget {
    Q_OBJECT
public:
    explicit MailPage(QWidget *parent = nullptr);

    QTabBar *PageControl1 = nullptr;
    QTableView *DBGrid10 = nullptr;   // Inbox
    QTableView *DBGridEh1 = nullptr;  // the other folders
    QLabel *LabelFrom = nullptr;
    QLabel *LabelTo = nullptr;
    QLabel *LabelSubject = nullptr;
    QLabel *LabelCc = nullptr;
    QLabel *Image29 = nullptr;        // clip image
    QPushButton *Label163 = nullptr;  // "View Annex"
    // Made when the page first shows a mail, so that a program that never opens the mail page
    // never starts the web engine.
    QWebEngineView *Web5 = nullptr;
    QWebEngineView *web();

    QPushButton *Button51 = nullptr;   // "Write"
    QPushButton *Button46 = nullptr;   // "Receive and  Send"
    QPushButton *Button50 = nullptr;   // "Reply"
    QPushButton *Button52 = nullptr;   // "Forward"
    QPushButton *Button41 = nullptr;   // "Delete"
    QPushButton *Button224 = nullptr;  // "Empty Inbox"
    QPushButton *Button225 = nullptr;  // "Empty Outbox"
    QPushButton *Button49 = nullptr;   // "Address"
    QPushButton *Button231 = nullptr;  // "Print"
    QPushButton *Button54 = nullptr;   // "Set"

    // The page opener: shows the page and refreshes the preview of the shown folder.
    void Image16Click();
    // A tab: the folder of that index.
    void PageControl1Change(int index);
    // The preview of the current mail, the shown grid taking the focus (a row click, Up or Down
    // released, a tab, the page opened).
    void GridCellClick();
    // Opens the current mail in the mail window.
    void GridDblClick();
    void Button51Click();
    void Button46Click();
    void Button50Click();
    void Button52Click();
    void Button41Click();
    void Button224Click();
    void Button225Click();
    void Button49Click();
    void Button231Click();
    void Button54Click();
    void ViewAnnexClick();

    int folder() const;
    QTableView *shownGrid() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The account check of Write, Reply and Forward: the account dialog when there is none.
    bool accountReady();
    void updateHeader();
    // The preview of the current mail; nothing in an empty folder.
    void previewCurrentMail();
    // Whatever made another mail current (a key, a click, a reopen, a deletion), the preview
    // shows the mail the header names while the page is on screen; not while the mail window
    // writes on a row of the query.
    void followCurrentMail();
    // After the mail window closed: the query again, the shown grid and its preview.
    void afterWindow();
    void replyOrForward(bool reply);

    QStackedWidget *grids_ = nullptr;
    QWidget *previewHost_ = nullptr;
    bool previewing_ = false;
};

// The main window's mail pages, its left-panel entries and the receive's preview refresh. The
// pages' widgets are made at their first showing.
void InstallMail(TmainFrm &frame);

// The page, once installed: made first when it was not yet.
MailPage *TheMailPage();
