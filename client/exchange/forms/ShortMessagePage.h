#pragma once
// The short-message page (Panel26): the messages of the table `message` in DBGrid25 (msgDS),
// filtered by inbox, outbox, all or a sender / recipient, and the commands that write, answer,
// forward, delete and clear them through TfrmMsg. The page's widgets are made at its first
// showing; the data source is shaped from the start.

#include <QWidget>

#include <functional>

class QLineEdit;
class QPushButton;
class QTableView;
class TfrmMsg;
class TmainFrm;

class ShortMessagePage : public QWidget {
    Q_OBJECT
public:
    // `messageStatus` is TmainFrm.UpdateMessageStatus, the status line of unread messages.
    ShortMessagePage(TmainFrm &frame, std::function<void()> messageStatus, QWidget *parent, quint16 remotePort = 8138);

    QTableView *DBGrid25 = nullptr;
    QLineEdit *Edit8 = nullptr;        // "Sender / recipient"
    QPushButton *Button203 = nullptr;  // "Write"
    QPushButton *Button204 = nullptr;  // "Query"
    QPushButton *Button205 = nullptr;  // "All"
    QPushButton *Button207 = nullptr;  // "Delete"
    QPushButton *Button209 = nullptr;  // "Inbox"
    QPushButton *Button208 = nullptr;  // "Outbox"
    QPushButton *Button210 = nullptr;  // "Reply"
    QPushButton *Button211 = nullptr;  // "Clear Inbox"
    QPushButton *Button213 = nullptr;  // "Clear Outbox"
    QPushButton *Button214 = nullptr;  // "Forward"

    // Makes the page's widgets now, when they are not made yet.
    void make() const;

    // The page entry, then "Inbox".
    void Image38Click();
    // A click on the message status line: the page only.
    void Label115Click();
    void Button203Click();
    void DBGrid25DblClick();
    void Button210Click();
    void Button214Click();
    void Button209Click();
    void Button208Click();
    void Button205Click();
    void Button204Click();
    void Button207Click();
    void Button211Click();
    void Button213Click();

    // A message was stored by the receiver: the grid shows it unless a row is being written.
    void messageArrived();

    // The dialog, made by the first command that needs it.
    TfrmMsg *frmMsg();

private:
    void build();
    // Reopens msgQuery on a statement (errors swallowed); a title click sorts within it.
    void reopen(const QString &sql, const QString &like = {});
    // "Clear Inbox" and "Clear Outbox": asks, then deletes and reopens. False when not asked to.
    bool clearBox(const QString &question, const QString &statement);

    TmainFrm &frame_;
    std::function<void()> messageStatus_;
    quint16 remotePort_;
    TfrmMsg *frmMsg_ = nullptr;
};
