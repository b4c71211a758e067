/*
 * Shows the mail table one folder at a time: the index of the chosen tab is the value of the rows'
 * kind column. Both grids, the header labels, the preview and the commands work on one shared
 * query and its current row, so whatever moves that row changes what the commands act on. Grid
 * events arrive through GridCellClick and data source signals through followCurrentMail, and both
 * end in previewCurrentMail. InstallMail has to run first, since it shapes the data source and
 * records the frame on which the page is later made.
 */
#include "client/mail/forms/MailPage.h"

#include "client/core/forms/Controls.h"
#include "client/core/Globals.h"
#include "client/core/Helpers.h"
#include "client/core/TDataM.h"
#include "client/core/forms/TmainFrm.h"
#include "client/exchange/forms/LaunchEntry.h"
#include "client/mail/Mailbox.h"
#include "client/mail/MailStore.h"
#include "client/mail/forms/MailPreview.h"
#include "client/mail/forms/MassMailPage.h"
#include "client/mail/forms/ReceiveMail.h"
#include "client/mail/forms/SendMail.h"
#include "client/mail/forms/TattachFrm.h"
#include "client/mail/forms/TmailFrm.h"
#include "client/mail/forms/TsetAccountFrm.h"
#include "platform/ui/GridBinding.h"
#include "platform/ui/MessageBox.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>
#include <QWebEngineView>

#include <algorithm>

namespace {

// The page maker, the opener and the panel lookup are tied together by this one name, so they must
// all use the same constant.
const QString MailPanel = QStringLiteral("Panel6");

// The page is made at its first showing, on the frame that installed it.
QPointer<MailPage> thePage;
// Set by InstallMail. Until then, and again once the frame is destroyed, it is null and
// TheMailPage can make no page.
QPointer<TmainFrm> mailFrame;

// The columns of both grids over the one data source: the Inbox grid shows the first five, the
// other grid "Subject", "To" and "Date".
const QList<db::DataSource::Column> MailColumns{
    {QStringLiteral("ReadFlag"), QStringLiteral(" ")},     {QStringLiteral("SUBJECT"), QStringLiteral("Subject")},
    {QStringLiteral("FROM"), QStringLiteral("From")},      {QStringLiteral("DATE"), QStringLiteral(" Date")},
    {QStringLiteral("Size"), QStringLiteral(" Size(KB)")}, {QStringLiteral("TO"), QStringLiteral("To")},
    {QStringLiteral("DATE"), QStringLiteral("Date")},
};

// Returns the data module's own query by reference, so a new SQL text, a moved row or an edit
// started here is seen by the mail window as well.
db::Query &mailQuery()
{
    return DataM->mailQuery;
}

// The tab index, as text, is the folder's kind: 0 Inbox, 1 Ready, 2 Sent Messages, 3 Drafts.
// Reordering the tabs would put other folders' mail under the captions, and the literal kinds in
// the delete statements and in Button51Click follow the same numbering.
QString kindText(int index)
{
    return QString::number(index);
}

}  // namespace

// makePage runs the maker that InstallMail registered, and that maker sets thePage, which is why
// the pointer is read again after the call. The result can be null, so callers have to test it.
MailPage *TheMailPage()
{
    if (!thePage && mailFrame)
        mailFrame->makePage(MailPanel);
    return thePage;
}

// The signals are connected last. Adding the first tab already makes QTabBar emit currentChanged,
// and an earlier connection would run PageControl1Change before the grids and labels exist. So no
// folder is queried here; the page starts with whatever mailQuery holds.
MailPage::MailPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("MailPage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto *buttons = new QHBoxLayout;
    Button51 = namedButton(this, "Button51", QStringLiteral("Write"));
    Button46 = namedButton(this, "Button46", QStringLiteral("Receive and  Send"));
    Button50 = namedButton(this, "Button50", QStringLiteral("Reply"));
    Button52 = namedButton(this, "Button52", QStringLiteral("Forward"));
    Button41 = namedButton(this, "Button41", QStringLiteral("Delete"));
    Button224 = namedButton(this, "Button224", QStringLiteral("Empty Inbox"));
    Button225 = namedButton(this, "Button225", QStringLiteral("Empty Outbox"));
    Button49 = namedButton(this, "Button49", QStringLiteral("Address"));
    Button231 = namedButton(this, "Button231", QStringLiteral("Print"));
    Button54 = namedButton(this, "Button54", QStringLiteral("Set"));
    for (QPushButton *b :
         {Button51, Button46, Button50, Button52, Button41, Button224, Button225, Button49, Button231, Button54})
        buttons->addWidget(b);
    buttons->addStretch();
    layout->addLayout(buttons);

    PageControl1 = new QTabBar(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setAccessibleName(QStringLiteral("PageControl1"));
    PageControl1->setDrawBase(false);
    for (const char *tab : {"Inbox", "Ready", "Sent Messages", "Drafts"})
        PageControl1->addTab(QString::fromLatin1(tab));
    layout->addWidget(PageControl1);

    auto *split = new QSplitter(Qt::Vertical, this);
    grids_ = new QStackedWidget(split);
    // g refers to the member itself, so DBGrid10 or DBGridEh1 is set before the event filter and
    // the slots compare against it.
    auto grid = [&](QTableView *&g, const char *name, std::initializer_list<int> hidden) {
        g = new QTableView(grids_);
        g->setObjectName(QLatin1String(name));
        g->setAccessibleName(QLatin1String(name));
        // Binding comes before hiding, because a column can only be hidden once the header has it.
        // The columns are there since InstallMail sets them before a page can be made.
        ui::bindGrid(g, &DataM->mailDS);
        for (int column : hidden)
            g->setColumnHidden(column, true);
        g->horizontalHeader()->setStretchLastSection(true);
        g->verticalHeader()->hide();
        g->installEventFilter(this);
        connect(g, &QTableView::clicked, this, &MailPage::GridCellClick);
        connect(g, &QTableView::doubleClicked, this, &MailPage::GridDblClick);
        // The stack shows the first widget added to it, so DBGrid10 is in front at the start,
        // which agrees with tab 0.
        grids_->addWidget(g);
    };
    // The numbers are positions in MailColumns. Hiding 5 and 6 leaves 0 to 4 for the Inbox; hiding
    // 0, 2, 3 and 4 below leaves 1, 5 and 6. A column inserted into the list shifts these numbers
    // and the widths set below.
    grid(DBGrid10, "DBGrid10", {5, 6});
    grid(DBGridEh1, "DBGridEh1", {0, 2, 3, 4});
    DBGrid10->setColumnWidth(0, 36);
    DBGrid10->setColumnWidth(1, 260);
    DBGrid10->setColumnWidth(2, 200);
    DBGrid10->setColumnWidth(3, 140);
    DBGridEh1->setColumnWidth(1, 260);
    DBGridEh1->setColumnWidth(5, 240);

    auto *preview = new QWidget(split);
    auto *previewLayout = new QVBoxLayout(preview);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    auto *header = new QGridLayout;
    auto headerLabel = [&](QLabel *&value, const QString &caption, int row) {
        header->addWidget(new QLabel(caption, preview), row, 0);
        value = new QLabel(preview);
        // The values come from the mail itself. Left to detect the format, QLabel would render
        // markup in a subject or sender as rich text instead of showing it as written.
        value->setTextFormat(Qt::PlainText);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        header->addWidget(value, row, 1);
    };
    headerLabel(LabelFrom, QStringLiteral("From:"), 0);
    headerLabel(LabelTo, QStringLiteral("To:"), 1);
    headerLabel(LabelSubject, QStringLiteral("Subject:"), 2);
    headerLabel(LabelCc, QStringLiteral("CC:"), 3);
    header->setColumnStretch(1, 1);
    Image29 = new QLabel(preview);
    Image29->setObjectName(QStringLiteral("Image29"));
    Image29->setPixmap(style()->standardIcon(QStyle::SP_FileIcon).pixmap(16, 16));
    // A QLabel has no clicked signal, so eventFilter turns a mouse release on the image into
    // ViewAnnexClick.
    Image29->installEventFilter(this);
    Label163 = namedButton(preview, "Label163", QStringLiteral("View Annex"));
    Label163->setFlat(true);
    Label163->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline;"));
    Label163->setCursor(Qt::PointingHandCursor);
    connect(Label163, &QPushButton::clicked, this, &MailPage::ViewAnnexClick);
    header->addWidget(Image29, 0, 2);
    header->addWidget(Label163, 0, 3);
    previewLayout->addLayout(header);
    previewHost_ = new QWidget(preview);
    auto *hostLayout = new QVBoxLayout(previewHost_);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    previewLayout->addWidget(previewHost_, 1);
    split->addWidget(grids_);
    split->addWidget(preview);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 2);
    layout->addWidget(split, 1);
    // Both stay hidden until previewCurrentMail finds an Inbox mail with a non-empty attach field.
    Image29->hide();
    Label163->hide();

    connect(PageControl1, &QTabBar::currentChanged, this, &MailPage::PageControl1Change);
    // A moved row and a reset model are handled alike. The labels are refreshed at once in both
    // cases, even when followCurrentMail decides to leave the preview alone.
    connect(&DataM->mailDS, &db::DataSource::currentRowChanged, this, [this] {
        updateHeader();
        followCurrentMail();
    });
    connect(&DataM->mailDS, &QAbstractItemModel::modelReset, this, [this] {
        updateHeader();
        followCurrentMail();
    });
    connect(Button51, &QPushButton::clicked, this, &MailPage::Button51Click);
    connect(Button46, &QPushButton::clicked, this, &MailPage::Button46Click);
    connect(Button50, &QPushButton::clicked, this, &MailPage::Button50Click);
    connect(Button52, &QPushButton::clicked, this, &MailPage::Button52Click);
    connect(Button41, &QPushButton::clicked, this, &MailPage::Button41Click);
    connect(Button224, &QPushButton::clicked, this, &MailPage::Button224Click);
    connect(Button225, &QPushButton::clicked, this, &MailPage::Button225Click);
    connect(Button49, &QPushButton::clicked, this, &MailPage::Button49Click);
    connect(Button231, &QPushButton::clicked, this, &MailPage::Button231Click);
    connect(Button54, &QPushButton::clicked, this, &MailPage::Button54Click);
    updateHeader();
}

// Makes the view at first need and keeps it. If CreateMailView returns null, Web5 stays null and
// the next call tries again, so callers must be able to pass on a null view.
QWebEngineView *MailPage::web()
{
    if (!Web5) {
        Web5 = CreateMailView(previewHost_);
        if (!Web5)
            return nullptr;
        Web5->setObjectName(QStringLiteral("Web5"));
        previewHost_->layout()->addWidget(Web5);
    }
    return Web5;
}

int MailPage::folder() const
{
    return PageControl1->currentIndex();
}

// Goes by the tab, not by the stack, so the two agree only because PageControl1Change switches the
// stack on each tab change.
QTableView *MailPage::shownGrid() const
{
    return folder() == 0 ? DBGrid10 : DBGridEh1;
}

// Without a current row (a row number below 0) the labels are blanked, so that the header of an
// earlier mail does not stay.
void MailPage::updateHeader()
{
    const db::Query &q = mailQuery();
    const bool any = q.currentRow() >= 0;
    LabelFrom->setText(any ? q.asText(QStringLiteral("from")) : QString());
    LabelTo->setText(any ? q.asText(QStringLiteral("to")) : QString());
    LabelSubject->setText(any ? q.asText(QStringLiteral("subject")) : QString());
    LabelCc->setText(any ? q.asText(QStringLiteral("cc")) : QString());
}

void MailPage::Image16Click()
{
    // The page fills a panel of the frame, and that parent panel is what the frame shows. It has
    // to be shown before GridCellClick, which gives the focus only to a visible grid.
    if (mainFrm)
        mainFrm->ShowPage(parentWidget());
    GridCellClick();
}

void MailPage::PageControl1Change(int index)
{
    // The grid is switched before the query opens: signals raised by the opening reach
    // followCurrentMail, which does nothing unless the grid of the new tab is visible.
    grids_->setCurrentWidget(index == 0 ? DBGrid10 : DBGridEh1);
    db::Query &q = mailQuery();
    // For index 2 this gives: select * from mail where kind='2'. The index comes from the tab bar
    // and is a plain number, so nothing needs quoting.
    q.setSQL(QStringLiteral("select * from mail where kind='") + kindText(index) + QLatin1Char('\''));
    q.Open();
    // The sort statement names the folder too, so it has to change together with the query;
    // otherwise it would still select the rows of the previous tab.
    DataM->mailDS.setSortStatement(QStringLiteral("select * from mail where kind = '") + kindText(index)
                                   + QLatin1Char('\''));
    GridCellClick();
}

// The focus moves only when there is a current mail and the grid is on screen. The preview call is
// made regardless, because in an empty folder it is what hides the attachment image and link.
void MailPage::GridCellClick()
{
    const db::Query &q = mailQuery();
    if (!q.IsEmpty() && q.currentRow() >= 0 && shownGrid()->isVisible())
        shownGrid()->setFocus();
    previewCurrentMail();
}

void MailPage::followCurrentMail()
{
    // previewing_ is set while previewCurrentMail itself posts a row. The Browse test covers rows
    // being edited or appended, such as the new draft of Button51Click, whose empty content would
    // otherwise replace the preview.
    if (previewing_ || !shownGrid()->isVisible() || mailQuery().State() != db::DataSetState::Browse)
        return;
    previewCurrentMail();
}

void MailPage::previewCurrentMail()
{
    db::Query &q = mailQuery();
    // Returning before web() is reached means that an empty folder does not start the web engine.
    if (q.IsEmpty() || q.currentRow() < 0) {
        Image29->hide();
        Label163->hide();
        return;
    }
    // Clearing the "New" flag posts the row, which must not show the preview a second time.
    const QScopedValueRollback busy(previewing_, true);
    updateHeader();
    if (folder() == 0) {
        const bool annex = !q.asText(QStringLiteral("attach")).isEmpty();
        Image29->setVisible(annex);
        Label163->setVisible(annex);
        ShowMailText(web(), q.asText(QStringLiteral("content")), false);
        // The flag is written once per mail: it changes from "New" to a single blank, so the next
        // preview of the same row skips this step.
        if (q.asText(QStringLiteral("ReadFlag")) == QLatin1String("New")) {
            q.Edit();
            q.setValue(QStringLiteral("ReadFlag"), QStringLiteral(" "));
            // After a failed Post the edit is cancelled. Otherwise the query would stay out of the
            // Browse state, and followCurrentMail would ignore later row changes.
            if (!q.Post())
                q.Cancel();
            if (mainFrm)
                mainFrm->SetStatusText(QStringLiteral("On-line work"));
        }
    } else {
        // The other folders keep line ends as CR LF, which HTML would run together, so they are
        // shown as line breaks: "a", CR LF, "b" becomes "a<br>b".
        ShowMailText(web(), q.asText(QStringLiteral("content")), true);
        Image29->hide();
        Label163->hide();
    }
}

void MailPage::GridDblClick()
{
    db::Query &q = mailQuery();
    if (q.IsEmpty() || q.currentRow() < 0)
        return;
    TmailFrm *window = MailWindow();
    if (folder() == 3) {
        // A draft is put into edit before the window opens, because the window writes on this row
        // of the shared query. Mail of the other folders is only displayed, so its row is left in
        // Browse.
        q.Edit();
        window->setComposeMode();
        window->showText();
    } else {
        // The last argument follows the same rule as the preview: line breaks are converted for
        // each folder but the Inbox.
        ShowMailText(window->WebBrowser1, q.asText(QStringLiteral("content")), folder() != 0);
        window->showWeb();
        window->setReadMode();
    }
    window->exec();
    afterWindow();
}

// Returns true at once when an address is set. Otherwise the command goes on only if the account
// dialog is accepted; closing it in another way ends the command before any row is touched.
bool MailPage::accountReady()
{
    if (!MailAddress.isEmpty())
        return true;
    TsetAccountFrm dialog(this);
    return dialog.exec() == QDialog::Accepted;
}

void MailPage::afterWindow()
{
    ReopenMailQuery();
    // In the Inbox the grid is not given the focus here, and the preview is renewed only through
    // the signals that the reopened query raises.
    if (folder() != 0)
        GridCellClick();
}

void MailPage::Button51Click()
{
    // The account is checked before Append, since the new row takes its sender from MailAddress
    // and a refused dialog must not leave a half-made row behind.
    if (!accountReady())
        return;
    db::Query &q = mailQuery();
    q.Append();
    q.setValue(QStringLiteral("from"), MailAddress);
    // Kind 3 is the Drafts tab, whichever folder is shown at the moment.
    q.setValue(QStringLiteral("kind"), QStringLiteral("3"));
    TmailFrm *window = MailWindow();
    window->setComposeMode();
    window->showText();
    window->exec();
    afterWindow();
}

void MailPage::replyOrForward(bool reply)
{
    db::Query &q = mailQuery();
    // The current mail is checked before the account, so that the account dialog does not open
    // when there is nothing to answer or forward.
    if (q.IsEmpty() || q.currentRow() < 0)
        return;
    if (!accountReady())
        return;
    TmailFrm *window = MailWindow();
    // The window prepares the reply or the forward from the current row before exec, which blocks
    // until the window is closed.
    if (reply)
        window->Button7Click();
    else
        window->Button9Click();
    window->exec();
    // Unlike afterWindow, this refreshes the grid focus and the preview in the Inbox too.
    ReopenMailQuery();
    GridCellClick();
}

void MailPage::Button50Click()
{
    replyOrForward(true);
}

void MailPage::Button52Click()
{
    replyOrForward(false);
}

void MailPage::Button46Click()
{
    // The same two calls as in the send pump, but with true where the pump passes false for its
    // quiet runs, and without the pump's test for an empty MailAddress.
    ReceiveMail(true);
    StartSendMail(true);
}

void MailPage::Button41Click()
{
    db::Query &q = mailQuery();
    if (q.IsEmpty()) {
        ui::inform(this, QStringLiteral("No records delete!"));
        return;
    }
    if (ui::message(this, QStringLiteral("Are you sure you want to delete it?"), {}, ui::Icon::Warning, ui::Buttons::YesNo)
        != ui::Answer::Yes)
        return;
    // The selection decides; with nothing selected the current row is taken, so current row 4
    // gives the list {4}. The rows go over in one call, since row numbers no longer fit once a row
    // before them is gone.
    QList<int> rows = ui::selectedRows(shownGrid());
    if (rows.isEmpty() && q.currentRow() >= 0)
        rows << q.currentRow();
    DataM->mailDS.deleteRows(rows);
    GridCellClick();
}

void MailPage::Button224Click()
{
    if (ui::message(this, QStringLiteral("Are you sure you want to empty it?"), {}, ui::Icon::Warning, ui::Buttons::YesNo)
        != ui::Answer::Yes)
        return;
    // Web5 is passed directly instead of web(), so emptying the Inbox does not create a view just
    // to clear it; ClearMailView accepts null.
    ClearMailView(Web5);
    // A separate query on the same connection does the deletion, so mailQuery keeps the select of
    // the shown folder and can be reopened with it.
    db::Query del(DataM->ADOConnection1, QStringLiteral("delete from mail where kind='0'"));
    del.ExecSQL();
    ReopenMailQuery();
    // The preview file lies in this folder as well. ShowMailText prepares the folder again before
    // it writes the next preview.
    DeleteDirectoryTree(MailboxPath());
}

void MailPage::Button225Click()
{
    if (ui::message(this, QStringLiteral("Are you sure you want to empty it?"), {}, ui::Icon::Warning, ui::Buttons::YesNo)
        != ui::Answer::Yes)
        return;
    // Kind 2 is the tab "Sent Messages"; mail under "Ready", kind 1, stays.
    db::Query del(DataM->ADOConnection1, QStringLiteral("delete from mail where kind='2'"));
    del.ExecSQL();
    ReopenMailQuery();
}

void MailPage::Button49Click()
{
    if (mainFrm)
        mainFrm->OpenPage(QStringLiteral("Panel4"));
}

void MailPage::Button231Click()
{
    PrintPreviewMailView(web(), this);
}

void MailPage::Button54Click()
{
    TsetAccountFrm dialog(this);
    dialog.exec();
}

void MailPage::ViewAnnexClick()
{
    // The attach field of the current row tells the list which folder to show. The image and the
    // link that lead here are visible only when previewCurrentMail found that field filled.
    TattachFrm *list = MailWindow()->attachList();
    list->setFolder(mailQuery().asText(QStringLiteral("attach")));
    list->exec();
}

bool MailPage::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && (watched == DBGrid10 || watched == DBGridEh1)) {
        // The grids select whole rows: Home and End (with Ctrl or without) go to the first and
        // the last mail and select it, not to the first or last column of the same mail, nor to
        // a row left unselected.
        const auto *key = static_cast<QKeyEvent *>(event);
        // Ctrl and the keypad flag are masked out, so Ctrl+Home and the keypad's Home count as
        // Home. With Shift held, others is not empty and the key is left to the grid.
        const Qt::KeyboardModifiers others = key->modifiers() & ~(Qt::ControlModifier | Qt::KeypadModifier);
        if ((key->key() == Qt::Key_Home || key->key() == Qt::Key_End) && others == Qt::NoModifier) {
            auto *grid = static_cast<QTableView *>(watched);
            const int rows = grid->model()->rowCount();
            if (rows > 0) {
                // With 20 rows, Home gives row 0 and End gives row 19.
                const int row = key->key() == Qt::Key_Home ? 0 : rows - 1;
                // Without a current index the column is -1, which would make the new index
                // invalid, so it is raised to 0.
                const QModelIndex index = grid->model()->index(row, std::max(0, grid->currentIndex().column()));
                grid->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect
                                                                   | QItemSelectionModel::Rows);
                grid->scrollTo(index);
            }
            // The key is consumed even when the grid is empty, so the grid's own Home and End
            // handling does not run.
            return true;
        }
    }
    // The release is used because the grid has handled the press by then and the current row is
    // already the new one.
    if (event->type() == QEvent::KeyRelease && (watched == DBGrid10 || watched == DBGridEh1)) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down)
            GridCellClick();
    }
    if (event->type() == QEvent::MouseButtonRelease && watched == Image29)
        ViewAnnexClick();
    return QWidget::eventFilter(watched, event);
}

void InstallMail(TmainFrm &frame)
{
    // The send pump's mail steps run quietly, and not at all while no account is set up: a quiet
    // tick does not open the account dialog.
    frame.sendPump.set(SendPump::Step::ReceiveMail, [] {
        if (!MailAddress.isEmpty())
            ReceiveMail(false);
    });
    frame.sendPump.set(SendPump::Step::StartSendMail, [] {
        if (!MailAddress.isEmpty())
            StartSendMail(false);
    });
    // The data source is shaped now, whether or not the page is ever shown: the mail window
    // edits its rows.
    DataM->mailDS.setColumns(MailColumns);
    // Fits tab 0, with which the page starts; PageControl1Change replaces it for the other
    // folders.
    DataM->mailDS.setSortStatement(QStringLiteral("select * from mail where kind = '0'"));
    mailFrame = &frame;
    frame.addPageMaker(MailPanel, [&frame] {
        QWidget *panel = frame.page(MailPanel);
        thePage = new MailPage(panel);
        fillPanel(panel, thePage);
    });
    // Shared by the panel's opener and the launch entry. Going through TheMailPage makes the page
    // at the first use of either.
    const auto open = [] {
        if (MailPage *page = TheMailPage())
            page->Image16Click();
    };
    frame.setPageOpener(MailPanel, open);
    const QString network = QStringLiteral("leftPanel3");
    AddLaunchEntry(frame, network, "Image16", "Label43", QStringLiteral("e-mail"),
                   frame.style()->standardIcon(QStyle::SP_DriveNetIcon), open);
    // A page not made yet shows no preview to refresh.
    SetInboxPreviewRefresh([] {
        MailPage *page = thePage;
        // GridCellClick also takes the focus, so it runs only while the Inbox grid is on screen
        // and enabled; a user in another folder is not disturbed.
        if (page && mainFrm && mainFrm->isVisible() && page->DBGrid10->isVisible() && page->DBGrid10->isEnabled()
            && page->folder() == 0)
            page->GridCellClick();
    });
    InstallMassMail(frame);
}
