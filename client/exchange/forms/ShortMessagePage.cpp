/*
 * Runs a message list whose grid, search box and buttons all work on one shared query,
 * DataM->msgQuery, and the dialog writes to that same query's current row. The constructor only
 * shapes the data source and registers build(), so the widget pointers stay null until the page is
 * made. List commands give the query another statement and reopen it. Writing commands first put a
 * row in the state the dialog expects, then run the dialog modally. The optional messageStatus_
 * callback is called after opening, deleting or receiving a message and after clearing the inbox.
 */
#include "client/exchange/forms/ShortMessagePage.h"

#include "client/core/TDataM.h"
#include "client/core/forms/Controls.h"
#include "client/core/forms/PageMaker.h"
#include "client/core/forms/TmainFrm.h"
#include "client/exchange/forms/TfrmMsg.h"
#include "platform/ui/GridBinding.h"
#include "platform/ui/MessageBox.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString Panel = QStringLiteral("Panel26");
const QString Inbox = QStringLiteral("select * from message where kind='1'");
const QString Outbox = QStringLiteral("select * from message where kind='2'");
const QString Everything = QStringLiteral("select * from message");

db::Query &msg()
{
    return DataM->msgQuery;
}

// True while a row has unposted changes, whether it is an existing row or a newly appended one.
bool editing()
{
    return msg().State() == db::DataSetState::Edit || msg().State() == db::DataSetState::Insert;
}

}  // namespace

ShortMessagePage::ShortMessagePage(TmainFrm &frame, std::function<void()> messageStatus, QWidget *parent,
                                   quint16 remotePort)
    : QWidget(parent), frame_(frame), messageStatus_(std::move(messageStatus)), remotePort_(remotePort)
{
    setObjectName(QStringLiteral("ShortMessagePage"));
    DataM->msgDS.setColumns({{QStringLiteral("STATE"), QStringLiteral("State")},
                             {QStringLiteral("NAME"), QStringLiteral("Sender")},
                             {QStringLiteral("TIME"), QStringLiteral("Time")},
                             {QStringLiteral("CONTENT"), QStringLiteral("Content")}});
    // The data source starts with the inbox as its sort statement, matching the list that
    // Image38Click opens first.
    DataM->msgDS.setSortStatement(Inbox);
    addPageMakerOf(frame_, Panel, this, &ShortMessagePage::build);
}

// DBGrid25 doubles as the "already built" flag, since build() is what sets it. The method can be
// const because the work goes through frame_, which calls back the maker registered in the
// constructor.
void ShortMessagePage::make() const
{
    if (!DBGrid25)
        frame_.makePage(Panel);
}

void ShortMessagePage::build()
{
    fillPanel(parentWidget(), this);
    auto *title = new QLabel(QStringLiteral("Short Message"), this);
    QFont big = title->font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    title->setFont(big);

    DBGrid25 = namedControl<QTableView>(this, "DBGrid25");
    ui::bindGrid(DBGrid25, &DataM->msgDS);
    DBGrid25->horizontalHeader()->setStretchLastSection(true);
    connect(DBGrid25, &QTableView::doubleClicked, this, &ShortMessagePage::DBGrid25DblClick);

    auto *findLabel = new QLabel(QStringLiteral("Sender / recipient"), this);
    Edit8 = namedControl<QLineEdit>(this, "Edit8");
    findLabel->setBuddy(Edit8);

    Button203 = namedButton(this, "Button203", QStringLiteral("Write"));
    Button204 = namedButton(this, "Button204", QStringLiteral("Query"));
    Button205 = namedButton(this, "Button205", QStringLiteral("All"));
    Button207 = namedButton(this, "Button207", QStringLiteral("Delete"));
    Button209 = namedButton(this, "Button209", QStringLiteral("Inbox"));
    Button208 = namedButton(this, "Button208", QStringLiteral("Outbox"));
    Button210 = namedButton(this, "Button210", QStringLiteral("Reply"));
    Button211 = namedButton(this, "Button211", QStringLiteral("Clear Inbox"));
    Button213 = namedButton(this, "Button213", QStringLiteral("Clear Outbox"));
    Button214 = namedButton(this, "Button214", QStringLiteral("Forward"));

    auto *findRow = new QHBoxLayout;
    findRow->addWidget(findLabel);
    findRow->addWidget(Edit8, 1);
    findRow->addWidget(Button204);
    findRow->addWidget(Button205);
    auto *commands = new QHBoxLayout;
    for (QPushButton *b : {Button203, Button210, Button214, Button207, Button209, Button208, Button211, Button213})
        commands->addWidget(b);
    commands->addStretch(1);
    auto *column = new QVBoxLayout(this);
    column->addWidget(title);
    column->addLayout(findRow);
    column->addWidget(DBGrid25, 1);
    column->addLayout(commands);

    connect(Button203, &QPushButton::clicked, this, &ShortMessagePage::Button203Click);
    connect(Button204, &QPushButton::clicked, this, &ShortMessagePage::Button204Click);
    connect(Button205, &QPushButton::clicked, this, &ShortMessagePage::Button205Click);
    connect(Button207, &QPushButton::clicked, this, &ShortMessagePage::Button207Click);
    connect(Button209, &QPushButton::clicked, this, &ShortMessagePage::Button209Click);
    connect(Button208, &QPushButton::clicked, this, &ShortMessagePage::Button208Click);
    connect(Button210, &QPushButton::clicked, this, &ShortMessagePage::Button210Click);
    connect(Button211, &QPushButton::clicked, this, &ShortMessagePage::Button211Click);
    connect(Button213, &QPushButton::clicked, this, &ShortMessagePage::Button213Click);
    connect(Button214, &QPushButton::clicked, this, &ShortMessagePage::Button214Click);
}

// The dialog is a child of the page, so Qt deletes it with the page; closing it only hides it and
// the same object serves the next command.
TfrmMsg *ShortMessagePage::frmMsg()
{
    if (!frmMsg_)
        frmMsg_ = new TfrmMsg(this, remotePort_);
    return frmMsg_;
}

// With a search text the data source gets the unfiltered statement for sorting, because the
// filtered one carries a :name parameter. The text is bound between percent signs, so "ann"
// becomes "%ann%" and matches any name containing it. The statement must be set before the bind,
// and both before Open.
void ShortMessagePage::reopen(const QString &sql, const QString &like)
{
    DataM->msgDS.setSortStatement(like.isEmpty() ? sql : Everything);
    msg().setSQL(sql);
    if (!like.isEmpty())
        msg().bind(QStringLiteral("name"), QStringLiteral("%") + like + QStringLiteral("%"));
    msg().Open();
}

// The page is shown before the inbox is opened, so the rows load into a page that is already on
// screen.
void ShortMessagePage::Image38Click()
{
    frame_.ShowPage(frame_.page(Panel));
    Button209Click();
}

void ShortMessagePage::Label115Click()
{
    frame_.ShowPage(frame_.page(Panel));
}

// Append must come before exec(), because the dialog writes kind and time into the current row as
// it starts. Enabling Send is what selects its compose mode.
void ShortMessagePage::Button203Click()
{
    TfrmMsg *dialog = frmMsg();
    msg().Append();
    dialog->setButtons(true, true, false, false);
    dialog->exec();
}

// The row goes into edit state first because the dialog may mark a new message as read and post
// it. That can change the unread count, so the status callback runs once the dialog has closed.
void ShortMessagePage::DBGrid25DblClick()
{
    if (msg().IsEmpty())
        return;
    TfrmMsg *dialog = frmMsg();
    msg().Edit();
    dialog->setButtons(false, false, true, true);
    dialog->exec();
    if (messageStatus_)
        messageStatus_();
}

// No Append here: the dialog's own reply handler reads the sender from the current row and then
// appends the new one. Calling it before exec() also leaves Send enabled, so the dialog opens in
// compose mode.
void ShortMessagePage::Button210Click()
{
    TfrmMsg *dialog = frmMsg();
    dialog->Button5Click();
    dialog->exec();
}

// Works like the reply command, but the dialog's handler carries over the content and leaves Add
// enabled for choosing recipients.
void ShortMessagePage::Button214Click()
{
    TfrmMsg *dialog = frmMsg();
    dialog->Button4Click();
    dialog->exec();
}

void ShortMessagePage::Button209Click()
{
    reopen(Inbox);
}

void ShortMessagePage::Button208Click()
{
    reopen(Outbox);
}

// Only the opened statement has the order by, which lists kind '1' (inbox) before kind '2'
// (outbox). The sort statement stays a plain select.
void ShortMessagePage::Button205Click()
{
    DataM->msgDS.setSortStatement(Everything);
    msg().setSQL(Everything + QStringLiteral(" order by kind"));
    msg().Open();
}

void ShortMessagePage::Button204Click()
{
    // Edit8 is null until the page is built, so the widgets must exist before its text is read. An
    // empty search text leaves the current list as it is.
    make();
    if (Edit8->text().isEmpty())
        return;
    reopen(QStringLiteral("select * from message where name like :name"), Edit8->text());
}

// Deletes the current row only, after a Yes. The status callback runs in every case, even when the
// list was empty or the answer was No.
void ShortMessagePage::Button207Click()
{
    if (msg().IsEmpty()) {
        ui::message(this, QStringLiteral("No Records to delete!"));
    } else if (ui::message(this, QStringLiteral("Are you sure you want to delete it?"), {}, ui::Icon::Warning,
                           ui::Buttons::YesNo)
               == ui::Answer::Yes) {
        msg().Delete();
    }
    if (messageStatus_)
        messageStatus_();
}

// The delete runs on the separate ExecQuery, so msgQuery keeps its statement and Open just reloads
// the list on view. Clearing the inbox while the outbox is shown therefore leaves the outbox on
// screen.
bool ShortMessagePage::clearBox(const QString &question, const QString &statement)
{
    if (!ui::confirm(this, question))
        return false;
    DataM->ExecQuery.setSQL(statement);
    DataM->ExecQuery.ExecSQL();
    msg().Open();
    return true;
}

void ShortMessagePage::Button211Click()
{
    // The callback is tested only after a confirmed deletion, so a refused question leaves the
    // status line alone.
    if (clearBox(QStringLiteral("Are you sure you want to empty Inbox?"),
                 QStringLiteral("delete from  message where kind='1'"))
        && messageStatus_)
        messageStatus_();
}

void ShortMessagePage::Button213Click()
{
    clearBox(QStringLiteral("Are you sure you want to empty Outbox?"),
             QStringLiteral("delete from  message where kind='2'"));
}

// The modal dialog still lets events through, so a message can arrive while one is being composed.
// The editing() check keeps the query from being reopened under that unposted row, while the
// status line is updated either way.
void ShortMessagePage::messageArrived()
{
    if (!editing())
        msg().Open();
    if (messageStatus_)
        messageStatus_();
}
