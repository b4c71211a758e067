#pragma once
// The chat page (Panel13): the coloured conversation log, the input, the contact list on the
// staff table (userDS) with the current contact's department, name and IP, and the buttons of
// the chat and of the direct file transfer. The engines (ChatService, FileTransfer) do the
// network work; the page shows what they report, always as plain text. The page's widgets are
// made at its first showing, or when a message or a file offer has to be shown before that.

#include "client/exchange/ChatDatagram.h"
#include "client/exchange/FileTransfer.h"

#include <QWidget>

class ChatService;
class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class QTextEdit;
class TaddFriendFrm;
class TmainFrm;

class ChatPage : public QWidget, public FileTransferView {
    Q_OBJECT
public:
    ChatPage(TmainFrm &frame, ChatService &chat, FileTransfer &transfer, QWidget *parent);
    ~ChatPage() override;

    // Makes the page's widgets now, when they are not made yet.
    void make() const;

    QTextEdit *RichEdit1 = nullptr;    // the log
    QPlainTextEdit *Memo2 = nullptr;   // the text being written
    QTableView *DBGrid28 = nullptr;    // contacts
    QLineEdit *DBEdit3 = nullptr;      // DEPARTMENT of the current contact
    QLineEdit *DBEdit5 = nullptr;      // NAME
    QLineEdit *DBEdit6 = nullptr;      // IP
    QPushButton *Button89 = nullptr;   // "Send"
    QPushButton *Button90 = nullptr;   // "Clear"
    QPushButton *Button92 = nullptr;   // "Add Contacts"
    QPushButton *Button93 = nullptr;   // "velbo address book"
    QPushButton *Button137 = nullptr;  // "Refresh"
    QPushButton *Button136 = nullptr;  // "Send files"
    QPushButton *Button221 = nullptr;  // "Accept"
    QPushButton *Button222 = nullptr;  // "Refuse"
    QLabel *Label184 = nullptr;        // countdown and progress
    QMenu *PopupMenu1 = nullptr;       // of the log: N70 "Copy", N71 "Select all"
    QMenu *PopupMenu2 = nullptr;       // of the input: MenuItem3 "Paste", MenuItem4 "Send Message", N72 "Clear"

    // The page entry: the page, the focus in the input, the contact list repainted.
    void Image17Click();
    void Button89Click();
    void Button90Click();
    void Button92Click();
    void Button93Click();
    void Button137Click();
    void Button136Click();
    void Button221Click();
    void Button222Click();
    void N70Click();
    void N71Click();
    void MenuItem3Click();
    // The tray and File menu "Send files": the window, the page, then a file send.
    void N147Click();

    // Appends one entry to the log and shows its end.
    void appendLog(const ChatLogEntry &entry);

    // FileTransferView
    void log(const QString &text) override;
    void setProgress(const QString &text) override;
    void showProgress(bool shown) override;
    void showAnswerButtons(bool shown) override;
    void setSendEnabled(bool enabled) override;
    QString askSavePath(const QString &suggested) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    // The current row of the staff table, or false when it has none.
    bool currentContact(FileContact *contact) const;

    TmainFrm &frame_;
    ChatService &chat_;
    FileTransfer &transfer_;
    TaddFriendFrm *addFriend_ = nullptr;
};
