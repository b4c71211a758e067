/*
 * Shows one mail for reading or writing. The fields are bound to the current row of the data
 * module's shared mail query, so whoever opens the window must first place that query on a row or
 * append one, then choose the read or compose mode and the text or web page. Send and Save Draft
 * mark the row through its kind column, post it and close; Reply and Forward replace it with a new
 * row holding the quoted text. Each button that finishes the row itself sets closingByButton_,
 * which tells closeEvent to leave the row alone.
 */
#include "client/mail/forms/TmailFrm.h"

#include "client/core/forms/Controls.h"
#include "client/core/Globals.h"
#include "client/core/TDataM.h"
#include "client/mail/MailCompose.h"
#include "client/mail/MailStore.h"
#include "client/mail/forms/MailPreview.h"
#include "client/mail/forms/SendMail.h"
#include "client/mail/forms/TattachFrm.h"
#include "client/mail/forms/TemailFrm.h"
#include "platform/ui/FieldBinding.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBox.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>
#include <QWebEngineView>

namespace {

// Made by the first MailWindow call and then reused, so state left on the window carries over to
// the next mail.
TmailFrm *theWindow = nullptr;
// Both callbacks are empty until SetMailReadAloud installs them, so they are tested before each
// call.
std::function<void(const QString &)> readAloud;
std::function<void()> stopReading;

// DataM is used without a check here and in the constructor, so the data module must exist before
// the window is made.
db::Query &mailQuery()
{
    return DataM->mailQuery;
}

}  // namespace

QString QuotedMailText(const QString &date, const QString &from, const QString &content)
{
    // Five line ends leave room for the answer above the quote. Then come 19 ">" signs followed
    // directly by the date, the sender and "Wrote:", a blank line and the old content.
    const QString lineEnd = QStringLiteral("\r\n");
    return lineEnd.repeated(5) + QString(19, QLatin1Char('>')) + date + QStringLiteral("  ") + from
           + QStringLiteral("  Wrote:") + lineEnd.repeated(2) + WireLines(content);
}

void SetMailReadAloud(std::function<void(const QString &)> start, std::function<void()> stop)
{
    readAloud = std::move(start);
    stopReading = std::move(stop);
}

TmailFrm *MailWindow()
{
    if (!theWindow)
        theWindow = new TmailFrm;
    return theWindow;
}

TmailFrm::TmailFrm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("mailFrm"));
    setWindowTitle(QStringLiteral("E-mail"));
    auto *layout = new QVBoxLayout(this);
    auto *fields = new QGridLayout;
    // The pointer is taken by reference so that the new field lands in the member itself; name
    // serves tests and accessibility alike, and column ties the field to the mail row.
    auto edit = [&](QLineEdit *&e, const char *name, const char *column) {
        e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setAccessibleName(QLatin1String(name));
        ui::bindEdit(e, &DataM->mailDS, QLatin1String(column));
    };
    edit(DBEdit3, "DBEdit3", "from");
    edit(DBEdit1, "DBEdit1", "to");
    edit(DBEdit2, "DBEdit2", "cc");
    edit(DBEdit4, "DBEdit4", "subject");
    edit(DBEdit5, "DBEdit5", "attach");
    Button5 = namedButton(this, "Button5", QStringLiteral("Recipient"));
    Button4 = namedButton(this, "Button4", QStringLiteral("Cc"));
    Button1 = namedButton(this, "Button1", QStringLiteral("Attach"));
    fields->addWidget(new QLabel(QStringLiteral("From"), this), 0, 0);
    fields->addWidget(DBEdit3, 0, 1);
    fields->addWidget(Button5, 1, 0);
    fields->addWidget(DBEdit1, 1, 1);
    fields->addWidget(Button4, 2, 0);
    fields->addWidget(DBEdit2, 2, 1);
    fields->addWidget(new QLabel(QStringLiteral("Subject"), this), 3, 0);
    fields->addWidget(DBEdit4, 3, 1);
    fields->addWidget(Button1, 4, 0);
    fields->addWidget(DBEdit5, 4, 1);
    layout->addLayout(fields);

    auto *annex = new QHBoxLayout;
    annex->addWidget(new QLabel(QStringLiteral("Content"), this));
    annex->addStretch();
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(style()->standardIcon(QStyle::SP_FileIcon).pixmap(16, 16));
    Label7 = namedButton(this, "Label7", QStringLiteral("View Annex"));
    Label7->setFlat(true);
    Label7->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline;"));
    Label7->setCursor(Qt::PointingHandCursor);
    annex->addWidget(Image1);
    annex->addWidget(Label7);
    layout->addLayout(annex);
    connect(Label7, &QPushButton::clicked, this, &TmailFrm::ViewAnnexClick);
    // A QLabel has no clicked signal, so the icon's mouse release is caught in eventFilter and
    // treated like a click on Label7.
    Image1->installEventFilter(this);

    // The web view lies exactly over the text field: one of the two is in front.
    views_ = new QStackedWidget(this);
    DBMemo1 = new QPlainTextEdit(this);
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    DBMemo1->setAccessibleName(QStringLiteral("DBMemo1"));
    // The memo holds plain line feeds inside, while the content column is written with CR LF, as
    // in the text quoteInto builds.
    ui::bindMemo(DBMemo1, &DataM->mailDS, QStringLiteral("content"), ui::MemoLineEnds::CrLf);
    WebBrowser1 = CreateMailView(this);
    views_->addWidget(DBMemo1);
    // CreateMailView may give no view. The stack then has only the text page, and showWeb leaves
    // it in front.
    if (WebBrowser1) {
        WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
        views_->addWidget(WebBrowser1);
    }
    layout->addWidget(views_, 1);

    auto *buttons = new QHBoxLayout;
    Button69 = namedButton(this, "Button69", QStringLiteral("Send"));
    Button68 = namedButton(this, "Button68", QStringLiteral("Save Draft"));
    Button7 = namedButton(this, "Button7", QStringLiteral("Reply"));
    Button9 = namedButton(this, "Button9", QStringLiteral("Forward"));
    Button6 = namedButton(this, "Button6", QStringLiteral("Print"));
    Button8 = namedButton(this, "Button8", QStringLiteral("Reading"));
    Button3 = namedButton(this, "Button3", QStringLiteral("Stop Reading"));
    Button2 = namedButton(this, "Button2", QStringLiteral("Close"));
    for (QPushButton *b : {Button69, Button68, Button7, Button9, Button6, Button8, Button3, Button2})
        buttons->addWidget(b);
    layout->addLayout(buttons);

    connect(Button69, &QPushButton::clicked, this, &TmailFrm::Button69Click);
    connect(Button68, &QPushButton::clicked, this, &TmailFrm::Button68Click);
    connect(Button2, &QPushButton::clicked, this, &TmailFrm::Button2Click);
    connect(Button1, &QPushButton::clicked, this, &TmailFrm::Button1Click);
    connect(Button5, &QPushButton::clicked, this, &TmailFrm::Button5Click);
    connect(Button4, &QPushButton::clicked, this, &TmailFrm::Button4Click);
    connect(Button7, &QPushButton::clicked, this, &TmailFrm::Button7Click);
    connect(Button9, &QPushButton::clicked, this, &TmailFrm::Button9Click);
    connect(Button6, &QPushButton::clicked, this, &TmailFrm::Button6Click);
    connect(Button8, &QPushButton::clicked, this, &TmailFrm::Button8Click);
    connect(Button3, &QPushButton::clicked, this, &TmailFrm::Button3Click);
    // The filter lets a double-click in either recipient field open the contact list.
    DBEdit1->installEventFilter(this);
    DBEdit2->installEventFilter(this);
    resize(640, 520);
}

void TmailFrm::setReadMode()
{
    // Reading allows reply, forward and print, and turns off whatever would change or send the
    // row. Reading aloud, its stop and Close are not touched by either mode.
    for (QPushButton *b : {Button7, Button9, Button6})
        b->setEnabled(true);
    for (QPushButton *b : {Button68, Button69, Button1, Button4, Button5})
        b->setEnabled(false);
}

void TmailFrm::setComposeMode()
{
    for (QPushButton *b : {Button7, Button9, Button6})
        b->setEnabled(false);
    for (QPushButton *b : {Button68, Button69, Button1, Button4, Button5})
        b->setEnabled(true);
}

void TmailFrm::showWeb()
{
    if (WebBrowser1)
        views_->setCurrentWidget(WebBrowser1);
}

void TmailFrm::showText()
{
    views_->setCurrentWidget(DBMemo1);
}

void TmailFrm::showEvent(QShowEvent *event)
{
    const db::Query &q = mailQuery();
    // Only kind "0" gets the annex link, because there attach names a folder of saved files; in a
    // mail being written Button1Click stores the path of a single file in the same column. This is
    // worked out at each showing, so the query must be on the right row before the window is
    // shown.
    const bool annex = q.asText(QStringLiteral("kind")) == QLatin1String("0")
                       && !q.asText(QStringLiteral("attach")).isEmpty();
    Image1->setVisible(annex);
    Label7->setVisible(annex);
    QDialog::showEvent(event);
}

void TmailFrm::closeEvent(QCloseEvent *event)
{
    // Refreshing the query stores a changed unposted row as it stands (a new mail becomes a
    // draft); one without changes is dropped.
    db::Query &q = mailQuery();
    // Reached with an open row only when the window is closed by other means than its own buttons,
    // which have already posted or cancelled. If the post fails, the change is cancelled so that
    // the query is not reopened with an edit pending.
    if (!closingByButton_ && (q.State() == db::DataSetState::Edit || q.State() == db::DataSetState::Insert)) {
        if (!q.Post())
            q.Cancel();
    }
    // The window is reused, so a flag left set would make the next close skip storing the row.
    closingByButton_ = false;
    ReopenMailQuery();
    QDialog::closeEvent(event);
}

void TmailFrm::Button69Click()
{
    db::Query &q = mailQuery();
    // Blanks alone count as no recipient; the window stays open and the row is untouched.
    if (q.asText(QStringLiteral("to")).trimmed().isEmpty()) {
        ui::inform(this, QStringLiteral("Recipient can not be empty!"));
        return;
    }
    // A row being read is in Browse and has to enter Edit before values are set. One already in
    // Edit or Insert keeps its state, so what has been entered is not lost.
    if (q.State() == db::DataSetState::Browse)
        q.Edit();
    q.setValue(QStringLiteral("kind"), QStringLiteral("1"));
    q.setValue(QStringLiteral("ReadFlag"), QStringLiteral(" "));
    // On failure the window stays open with the row unposted, and no sending run is started.
    if (!q.Post()) {
        ui::inform(this, QStringLiteral("The e-mail could not be stored: ") + q.lastError());
        return;
    }
    // The run receives only the account and the database connection, not the mail, so the row has
    // to be posted before this call.
    StartSendMail(true);
    closingByButton_ = true;
    close();
}

void TmailFrm::Button68Click()
{
    db::Query &q = mailQuery();
    // Unlike sending, a draft needs no recipient.
    if (q.State() == db::DataSetState::Browse)
        q.Edit();
    q.setValue(QStringLiteral("kind"), QStringLiteral("3"));
    if (!q.Post()) {
        // The draft stays in the window, so that it is not lost.
        ui::inform(this, QStringLiteral("The draft could not be saved: ") + q.lastError());
        return;
    }
    closingByButton_ = true;
    close();
}

void TmailFrm::Button2Click()
{
    // Cancelling first drops unposted changes, so Close discards what the window's close box would
    // have stored.
    mailQuery().Cancel();
    if (stopReading)
        stopReading();
    closingByButton_ = true;
    close();
}

void TmailFrm::Button1Click()
{
    const QString file = ui::getOpenFileName(this);
    if (file.isEmpty())
        return;
    // Both the field and the column are set, so the stored path does not depend on the binding
    // noticing a text set by code. Attach holds one path; choosing another file replaces it.
    DBEdit5->setText(file);
    db::Query &q = mailQuery();
    if (q.State() == db::DataSetState::Browse)
        q.Edit();
    q.setValue(QStringLiteral("attach"), file);
}

TemailFrm *TmailFrm::addressList()
{
    // Made on first use and kept. The contacts are read in its constructor, so later openings show
    // the same entries.
    if (!emailFrm_)
        emailFrm_ = new TemailFrm(this);
    return emailFrm_;
}

TattachFrm *TmailFrm::attachList()
{
    if (!attachFrm_)
        attachFrm_ = new TattachFrm(this);
    return attachFrm_;
}

void TmailFrm::chooseRecipients(QLineEdit *field, const QString &column)
{
    TemailFrm *list = addressList();
    if (list->exec() != QDialog::Accepted)
        return;
    // The choice replaces the field's old text and is not added to it; accepting with nothing
    // checked empties the field, while cancelling changes nothing.
    field->setText(list->result);
    db::Query &q = mailQuery();
    if (q.State() == db::DataSetState::Browse)
        q.Edit();
    q.setValue(column, list->result);
}

void TmailFrm::Button5Click()
{
    chooseRecipients(DBEdit1, QStringLiteral("to"));
}

void TmailFrm::Button4Click()
{
    chooseRecipients(DBEdit2, QStringLiteral("cc"));
}

void TmailFrm::quoteInto(const QString &subjectPrefix, bool keepRecipient)
{
    db::Query &q = mailQuery();
    // Everything needed from the old mail is copied before Cancel and Append, since after Append
    // the same query stands on the new, empty row.
    const QString date = HeaderSafeText(q.asText(QStringLiteral("date")));
    const QString from = HeaderSafeText(q.asText(QStringLiteral("from")));
    const QString subject = HeaderSafeText(q.asText(QStringLiteral("subject")));
    const QString quoted = QuotedMailText(date, from, q.asText(QStringLiteral("content")));
    // An edit still open on the old mail is dropped, so that quoting never alters the mail being
    // quoted.
    if (q.State() != db::DataSetState::Browse)
        q.Cancel();
    q.Append();
    q.setValue(QStringLiteral("from"), MailAddress);
    // The new row is a draft from the start, so closing the window without sending stores it as
    // one.
    q.setValue(QStringLiteral("kind"), QStringLiteral("3"));
    if (keepRecipient)
        q.setValue(QStringLiteral("to"), from);
    // The prefix is added each time without looking for an earlier one: "Lunch" becomes "Reply:
    // Lunch", and replying to that gives "Reply: Reply: Lunch".
    q.setValue(QStringLiteral("subject"), subjectPrefix + subject);
    q.setValue(QStringLiteral("content"), quoted);
    // The quoted text is in the bound memo, so that page must be in front even if the old mail was
    // shown in the web view.
    showText();
}

void TmailFrm::Button7Click()
{
    for (QPushButton *b : {Button7, Button9, Button6})
        b->setEnabled(false);
    // Only saving and sending are turned on, since quoteInto fills the recipient from the old
    // sender; the recipient, Cc and attach buttons keep their state.
    Button68->setEnabled(true);
    Button69->setEnabled(true);
    quoteInto(QStringLiteral("Reply: "), true);
}

void TmailFrm::Button9Click()
{
    // A forwarded mail starts without a recipient, so the full compose mode is needed to choose
    // one.
    setComposeMode();
    quoteInto(QStringLiteral("Forward: "), false);
}

void TmailFrm::Button6Click()
{
    PrintPreviewMailView(WebBrowser1, this);
}

void TmailFrm::Button8Click()
{
    // The text comes from the memo even while the web view is in front.
    if (readAloud)
        readAloud(DBMemo1->toPlainText());
}

void TmailFrm::Button3Click()
{
    if (stopReading)
        stopReading();
}

void TmailFrm::ViewAnnexClick()
{
    TattachFrm *list = attachList();
    // The dialog is kept between uses, so its folder is set again from the current row each time.
    list->setFolder(mailQuery().asText(QStringLiteral("attach")));
    list->exec();
}

bool TmailFrm::eventFilter(QObject *watched, QEvent *event)
{
    // Testing the button keeps the double-click from changing recipients in read mode. Returning
    // true keeps the event from the field, so it does not also select a word.
    if (event->type() == QEvent::MouseButtonDblClick && watched == DBEdit1 && Button5->isEnabled()) {
        Button5Click();
        return true;
    }
    if (event->type() == QEvent::MouseButtonDblClick && watched == DBEdit2 && Button4->isEnabled()) {
        Button4Click();
        return true;
    }
    if (event->type() == QEvent::MouseButtonRelease && watched == Image1) {
        ViewAnnexClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
