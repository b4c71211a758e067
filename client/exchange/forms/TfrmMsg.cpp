/*
 * Composes, sends and displays short messages directly on the current row of the shared msgQuery,
 * so callers must position or append that row before exec(). Whether Send is enabled decides the
 * mode: FormActivate reads it and sets up either a new outgoing row or a read-only view. Typing is
 * written to the row at once, and sending takes the content from the row, not from the editor.
 * Reply and Forward both go through compose(), which appends a row and switches to compose mode.
 * Each way out either posts the row or cancels it.
 */
#include "client/exchange/forms/TfrmMsg.h"

#include "client/core/Globals.h"
#include "client/core/Helpers.h"
#include "client/core/StaffDirectory.h"
#include "client/core/TDataM.h"
#include "client/core/forms/Controls.h"
#include "client/core/forms/TfrmFriend.h"
#include "client/exchange/ShortMessage.h"
#include "platform/locale/Locale.h"
#include "platform/net/UdpSocket.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WindowPlace.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>

namespace {

db::Query &msg()
{
    return DataM->msgQuery;
}

QString now()
{
    return locale_fmt::DateTimeToStr(QDateTime::currentDateTime());
}

}  // namespace

TfrmMsg::TfrmMsg(QWidget *parent, quint16 remotePort) : QDialog(parent), remotePort_(remotePort)
{
    setObjectName(QStringLiteral("frmMsg"));
    setWindowTitle(QStringLiteral("Short Message"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(435, 381);

    // The socket is a child of the dialog, so it lives as long as the dialog and is reused for
    // each send.
    UDP1 = new net::UdpSocket(this);

    Label2 = new QLabel(QStringLiteral("Recipient"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    DBMemo2 = namedControl<QPlainTextEdit>(this, "DBMemo2");
    DBMemo2->setReadOnly(true);
    DBMemo2->setFixedHeight(60);
    Button3 = namedButton(this, "Button3", QStringLiteral("Add"));
    Label3 = new QLabel(QStringLiteral("Time"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    DBEdit2 = namedControl<QLineEdit>(this, "DBEdit2");
    DBEdit2->setReadOnly(true);
    auto *contentLabel = new QLabel(QStringLiteral("Content"), this);
    DBMemo1 = namedControl<QPlainTextEdit>(this, "DBMemo1");
    Button1 = namedButton(this, "Button1", QStringLiteral("Send"));
    Button5 = namedButton(this, "Button5", QStringLiteral("Reply"));
    Button4 = namedButton(this, "Button4", QStringLiteral("Forward"));
    Button2 = namedButton(this, "Button2", QStringLiteral("Close"));

    auto *grid = new QGridLayout(this);
    grid->addWidget(Label2, 0, 0, Qt::AlignTop);
    grid->addWidget(DBMemo2, 0, 1);
    grid->addWidget(Button3, 0, 2, Qt::AlignTop);
    grid->addWidget(Label3, 1, 0);
    grid->addWidget(DBEdit2, 1, 1, 1, 2);
    grid->addWidget(contentLabel, 2, 0, Qt::AlignTop);
    grid->addWidget(DBMemo1, 2, 1, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton *b : {Button1, Button5, Button4, Button2})
        buttons->addWidget(b);
    grid->addLayout(buttons, 3, 0, 1, 3);
    grid->setRowStretch(2, 1);

    // The content goes straight into the row being written; it holds at most 200 characters.
    connect(DBMemo1, &QPlainTextEdit::textChanged, this, [this] {
        // View mode shows text in a read-only editor, and that must never be written back to the
        // row.
        if (DBMemo1->isReadOnly())
            return;
        QString text = DBMemo1->toPlainText();
        if (text.size() > ShortMessageContentLimit) {
            text.truncate(ShortMessageContentLimit);
            // Replacing the text would emit textChanged again and re-enter this handler, so
            // signals are blocked until the cut is done. With a limit of 200, a paste that makes
            // 205 characters keeps the first 200. setPlainText puts the cursor at the start, hence
            // the move to the end.
            const QSignalBlocker block(DBMemo1);
            DBMemo1->setPlainText(text);
            DBMemo1->moveCursor(QTextCursor::End);
        }
        // A row that is only being browsed has to enter edit state before a field can be set; an
        // appended row is already writable.
        if (msg().State() == db::DataSetState::Browse)
            msg().Edit();
        msg().setValue(QStringLiteral("content"), text);
    });
    connect(Button3, &QPushButton::clicked, this, &TfrmMsg::Button3Click);
    connect(Button1, &QPushButton::clicked, this, &TfrmMsg::Button1Click);
    connect(Button5, &QPushButton::clicked, this, &TfrmMsg::Button5Click);
    connect(Button4, &QPushButton::clicked, this, &TfrmMsg::Button4Click);
    connect(Button2, &QPushButton::clicked, this, &TfrmMsg::Button2Click);
}

// Enabling Send also chooses compose mode in FormActivate, so this must be called before exec().
void TfrmMsg::setButtons(bool send, bool add, bool reply, bool forward)
{
    Button1->setEnabled(send);
    Button3->setEnabled(add);
    Button5->setEnabled(reply);
    Button4->setEnabled(forward);
}

// The row and buttons are prepared before the window appears, so it never shows the previous
// message's fields.
int TfrmMsg::exec()
{
    FormActivate();
    return QDialog::exec();
}

void TfrmMsg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Not when the window system shows it again (restored from the task bar).
    if (!event->spontaneous())
        ui::centreOnDesktop(this);
}

// QDialog calls this for Esc and for the close box, so those also cancel the pending row just as
// the Close button does.
void TfrmMsg::reject()
{
    Button2Click();
}

// Compose mode stamps kind and time on the row, which must already be in insert or edit state.
// View mode allows Reply only for received messages. A message still marked new becomes read and
// is posted at once, which relies on the caller having called Edit(). Otherwise the row stays in
// edit state until the dialog is closed.
void TfrmMsg::FormActivate()
{
    if (Button1->isEnabled()) {
        msg().setValue(QStringLiteral("kind"), message_text::Sent);
        msg().setValue(QStringLiteral("time"), now());
        Label2->setText(QStringLiteral("Recipient"));
        Label3->setText(QStringLiteral("Time"));
        setContentEditable(true);
    } else {
        setContentEditable(false);
        if (msg().asText(QStringLiteral("kind")) != message_text::Received) {
            Label2->setText(QStringLiteral("Recipient"));
            Button5->setEnabled(false);
        } else {
            Label2->setText(QStringLiteral("Sender"));
        }
        if (msg().asText(QStringLiteral("state")) == message_text::New) {
            msg().setValue(QStringLiteral("state"), message_text::Read);
            msg().Post();
        }
    }
    showRow();
}

// Signals are blocked so that filling the editor does not count as typing and write the content
// back to the row.
void TfrmMsg::showRow()
{
    const QSignalBlocker block(DBMemo1);
    DBMemo2->setPlainText(msg().asText(QStringLiteral("name")));
    DBEdit2->setText(msg().asText(QStringLiteral("time")));
    DBMemo1->setPlainText(msg().asText(QStringLiteral("content")));
}

void TfrmMsg::setContentEditable(bool editable)
{
    DBMemo1->setReadOnly(!editable);
}

void TfrmMsg::Button3Click()
{
    TfrmFriend chooser(this);
    if (chooser.exec() != QDialog::Accepted)
        return;
    if (msg().State() == db::DataSetState::Browse)
        msg().Edit();
    // The chooser's text loses its last character before it is stored, so a text of 8 characters
    // is saved as 7. RecipientCount tells Button1Click how many entries of Recipients to send to.
    msg().setValue(QStringLiteral("name"), chooser.CheckerText.chopped(1));
    RecipientCount = chooser.SelectedCount;
    showRow();
}

// Refuses to send without a name or content and leaves the dialog open. The message is stored
// whether or not sending worked; only its state field differs.
void TfrmMsg::Button1Click()
{
    const QString content = msg().asText(QStringLiteral("content"));
    if (msg().asText(QStringLiteral("name")).isEmpty() || content.isEmpty()) {
        ui::message(this, QStringLiteral("Can not be empty!"));
        return;
    }
    msg().setValue(QStringLiteral("kind"), message_text::Sent);
    const QByteArray datagram = BuildShortMessageDatagram(CurrentUserName, DetectLocalIP(), content);
    QStringList ips;
    // Bounded by both the count and the list's size: a count of 3 with 2 entries gives 2
    // addresses.
    for (int i = 0; i < RecipientCount && i < int(Recipients.size()); ++i)
        ips << Recipients[size_t(i)].IP;
    const bool sent = SendShortMessage(*UDP1, ips, datagram, remotePort_);
    msg().setValue(QStringLiteral("state"), sent ? message_text::SentState : message_text::Failure);
    msg().Post();
    msg().Open();
    // Calls the base class directly, because the overridden reject() would go through Button2Click
    // and cancel on the query that has just been posted and reopened.
    QDialog::reject();
}

// Address and name must be read before compose() appends a row, since later reads would come from
// the new, blank one. The list is resized only when empty, so that entry 0 exists, and a count of
// 1 makes the sender the only recipient.
void TfrmMsg::Button5Click()
{
    const QString ip = msg().asText(QStringLiteral("ip"));
    const QString name = msg().asText(QStringLiteral("name"));
    if (Recipients.empty())
        Recipients.resize(RecipientsStep);
    Recipients[0] = TRecipient{name, ip, {}};
    RecipientCount = 1;
    compose(QStringLiteral("name"), name, false);
}

// The content is read as an argument, before compose() moves to the new row. The name stays blank
// until recipients are added.
void TfrmMsg::Button4Click()
{
    compose(QStringLiteral("content"), msg().asText(QStringLiteral("content")), true);
}

// Leaves kind unset, as Button1Click writes it before sending. Send ends up enabled, so a
// following exec() keeps compose mode.
void TfrmMsg::compose(const QString &field, const QString &value, bool add)
{
    setButtons(true, add, false, false);
    setContentEditable(true);
    msg().Append();
    msg().setValue(field, value);
    msg().setValue(QStringLiteral("time"), now());
    showRow();
}

void TfrmMsg::Button2Click()
{
    msg().Cancel();
    // The base version is named explicitly; calling reject() here would come straight back to this
    // method without end.
    QDialog::reject();
}
