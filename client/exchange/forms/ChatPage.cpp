/*
 * Shows the chat page: the coloured log, the message box, the contact list and the controls for
 * sending and answering file transfers. The page object exists from the start but build() makes
 * its controls later, so the methods through which the engines report call make() first. Outgoing
 * actions take the contact from the current row of the staff table, which the grid and the three
 * read-only fields follow, and hand it to ChatService or FileTransfer. What these report comes
 * back as log entries, progress text and button states.
 */
#include "client/exchange/forms/ChatPage.h"

#include "client/core/Helpers.h"
#include "client/core/TDataM.h"
#include "client/core/forms/Controls.h"
#include "client/core/forms/PageMaker.h"
#include "client/core/forms/TaddFriendFrm.h"
#include "client/core/forms/TmainFrm.h"
#include "client/exchange/Chat.h"
#include "platform/ui/FieldBinding.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/SystemColours.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// Each "\r" becomes a paragraph break when it is inserted in the log, so a text that ends with
// this is followed by a blank line.
const QString CRCR = QStringLiteral("\r\r");
// The frame knows the page by this name; the constructor, make() and Image17Click() must all use
// the same one.
const QString Panel = QStringLiteral("Panel13");

// Gives each kind of log text its fixed colour. A prompt has none of its own and takes `text`, the
// widget's normal text colour, so it stays readable under any palette.
QColor toneColour(ChatTone tone, const QColor &text)
{
    switch (tone) {
    case ChatTone::OwnHeader:
        return QColor(0, 128, 192);
    case ChatTone::OwnText:
        return QColor(0, 0, 233);
    case ChatTone::PeerHeader:
        return QColor(0, 148, 148);
    case ChatTone::PeerText:
        return QColor(0, 0, 255);
    case ChatTone::NotOnline:
        return QColor(255, 0, 0);
    case ChatTone::Prompt:
        break;
    }
    return text;
}

// The staff table as the contact list shows it: its NAME column only, titled "Contacts".
class ContactsModel : public QSortFilterProxyModel {
public:
    explicit ContactsModel(db::DataSource &source, QObject *parent) : QSortFilterProxyModel(parent), source_(source)
    {
        setSourceModel(&source);
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        // The proxy shows a single column, so the section number does not matter.
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return QStringLiteral("Contacts");
        return QSortFilterProxyModel::headerData(section, orientation, role);
    }

protected:
    bool filterAcceptsColumn(int column, const QModelIndex &) const override
    {
        // Columns are picked by field name, not by position, so a changed column order in the
        // table does no harm. Rows are not filtered.
        return source_.fieldOfColumn(column).compare(QLatin1String("NAME"), Qt::CaseInsensitive) == 0;
    }

private:
    db::DataSource &source_;
};

// The menu owns the action. The object name is set so that the item can be found by name.
QAction *menuItem(QMenu *menu, const char *name, const char *caption)
{
    QAction *a = menu->addAction(QLatin1String(caption));
    a->setObjectName(QLatin1String(name));
    return a;
}

}  // namespace

ChatPage::ChatPage(TmainFrm &frame, ChatService &chat, FileTransfer &transfer, QWidget *parent)
    : QWidget(parent), frame_(frame), chat_(chat), transfer_(transfer)
{
    setObjectName(QStringLiteral("ChatPage"));
    // What the engines report is shown from the start; the first report makes the page.
    connect(&chat_, &ChatService::logged, this, &ChatPage::appendLog);
    // The transfer engine keeps a pointer to this page from here until the destructor takes it
    // back.
    transfer_.setView(this);
    // Only registers build(); no control exists until the frame makes the page.
    addPageMakerOf(frame_, Panel, this, &ChatPage::build);
}

void ChatPage::make() const
{
    // RichEdit1 doubles as the mark that the page is made: it is the first control that build()
    // sets. Once it exists, further calls cost nothing.
    if (!RichEdit1)
        frame_.makePage(Panel);
}

void ChatPage::build()
{
    fillPanel(parentWidget(), this);

    RichEdit1 = namedControl<QTextEdit>(this, "RichEdit1");
    RichEdit1->setReadOnly(true);
    RichEdit1->setAcceptRichText(false);
    RichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RichEdit1->setContextMenuPolicy(Qt::CustomContextMenu);
    // The oldest lines go once the log holds its most (which also keeps no undo history).
    RichEdit1->document()->setMaximumBlockCount(ChatLogLineLimit);
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    connect(menuItem(PopupMenu1, "N70", "Copy"), &QAction::triggered, this, &ChatPage::N70Click);
    connect(menuItem(PopupMenu1, "N71", "Select all"), &QAction::triggered, this, &ChatPage::N71Click);
    connect(RichEdit1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu1->popup(RichEdit1->mapToGlobal(pos)); });

    Memo2 = namedControl<QPlainTextEdit>(this, "Memo2");
    Memo2->setFixedHeight(90);
    // Sends the key presses of the message box through eventFilter(), where Enter is handled.
    Memo2->installEventFilter(this);
    Memo2->setContextMenuPolicy(Qt::CustomContextMenu);
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    connect(menuItem(PopupMenu2, "MenuItem3", "Paste"), &QAction::triggered, this, &ChatPage::MenuItem3Click);
    connect(menuItem(PopupMenu2, "MenuItem4", "Send Message"), &QAction::triggered, this, &ChatPage::Button89Click);
    connect(menuItem(PopupMenu2, "N72", "Clear"), &QAction::triggered, this, &ChatPage::Button90Click);
    connect(Memo2, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu2->popup(Memo2->mapToGlobal(pos)); });

    Button89 = namedButton(this, "Button89", QStringLiteral("Send"));
    Button89->setToolTip(QStringLiteral("按 Enter 发送"));
    Button90 = namedButton(this, "Button90", QStringLiteral("Clear"));
    Button136 = namedButton(this, "Button136", QStringLiteral("Send files"));
    Button221 = namedButton(this, "Button221", QStringLiteral("Accept"));
    Button222 = namedButton(this, "Button222", QStringLiteral("Refuse"));
    // An offer has to arrive before there is anything to accept or refuse; showAnswerButtons()
    // brings both buttons up.
    Button221->hide();
    Button222->hide();
    Label184 = new QLabel(this);
    Label184->setObjectName(QStringLiteral("Label184"));
    // The text is set by the transfer engine. With QLabel's default format, a text that looks like
    // HTML would be rendered as such.
    Label184->setTextFormat(Qt::PlainText);
    QPalette red = Label184->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    Label184->setPalette(red);
    Label184->hide();

    DBGrid28 = namedControl<QTableView>(this, "DBGrid28");
    DBGrid28->setFixedWidth(200);
    // The grid is the model's parent and deletes it. The model keeps a reference to userDS, so the
    // table must outlive the grid.
    DBGrid28->setModel(new ContactsModel(DataM->userDS, DBGrid28));
    DBGrid28->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid28->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid28->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid28->horizontalHeader()->setStretchLastSection(true);
    DBGrid28->verticalHeader()->hide();
    // The grid's current row is the staff table's current row, both ways.
    connect(DBGrid28->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [](const QModelIndex &current) {
        // The proxy filters columns only and is not sorted here, so its row numbers are those of
        // the staff table and need no mapping.
        if (current.isValid())
            DataM->userDS.setCurrentRow(current.row());
    });
    // Brings the grid to the table's current row. The comparison with the current index stops the
    // echo: a row picked in the grid changes the table's row, whose signal comes back here and
    // finds nothing to do. A row outside the grid, such as -1, clears the mark instead.
    auto follow = [this] {
        const int row = DataM->userDS.currentRow();
        QItemSelectionModel *selection = DBGrid28->selectionModel();
        if (row < 0 || row >= DBGrid28->model()->rowCount())
            selection->clearCurrentIndex();
        else if (selection->currentIndex().row() != row)
            selection->setCurrentIndex(DBGrid28->model()->index(row, 0),
                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    };
    connect(&DataM->userDS, &db::DataSource::currentRowChanged, this, follow);
    // A reset makes the grid lose its current index, so the row has to be set again even when its
    // number is the same as before.
    connect(&DataM->userDS, &QAbstractItemModel::modelReset, this, follow);

    auto *contactLabel = new QLabel(QStringLiteral("Contact"), this);
    DBEdit3 = namedControl<QLineEdit>(this, "DBEdit3");
    DBEdit5 = namedControl<QLineEdit>(this, "DBEdit5");
    DBEdit6 = namedControl<QLineEdit>(this, "DBEdit6");
    ui::bindEdit(DBEdit3, &DataM->userDS, QStringLiteral("DEPARTMENT"));
    ui::bindEdit(DBEdit5, &DataM->userDS, QStringLiteral("NAME"));
    ui::bindEdit(DBEdit6, &DataM->userDS, QStringLiteral("IP"));
    for (QLineEdit *e : {DBEdit3, DBEdit5, DBEdit6}) {
        // The fields are bound to the staff table for display; read-only keeps typing here from
        // changing a contact.
        e->setReadOnly(true);
        ui::setTextColour(e, Qt::blue);
    }
    Button92 = namedButton(this, "Button92", QStringLiteral("Add Contacts"));
    Button93 = namedButton(this, "Button93", QStringLiteral("velbo address book"));
    Button137 = namedButton(this, "Button137", QStringLiteral("Refresh"));

    auto *chatColumn = new QVBoxLayout;
    chatColumn->addWidget(RichEdit1, 1);
    // While the label and both buttons are hidden, this row takes next to no height and the log
    // gets the space.
    auto *offerRow = new QHBoxLayout;
    offerRow->addWidget(Label184, 1);
    offerRow->addWidget(Button221);
    offerRow->addWidget(Button222);
    chatColumn->addLayout(offerRow);
    chatColumn->addWidget(Memo2);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->addWidget(Button136);
    buttonRow->addStretch(1);
    buttonRow->addWidget(Button90);
    buttonRow->addWidget(Button89);
    chatColumn->addLayout(buttonRow);

    auto *contactColumn = new QVBoxLayout;
    auto *contactBox = new QGridLayout;
    contactBox->addWidget(contactLabel, 0, 0);
    contactBox->addWidget(DBEdit3, 1, 0);
    contactBox->addWidget(DBEdit5, 2, 0);
    contactBox->addWidget(DBEdit6, 3, 0);
    contactColumn->addLayout(contactBox);
    contactColumn->addWidget(DBGrid28, 1);
    contactColumn->addWidget(Button137);
    contactColumn->addWidget(Button92);
    contactColumn->addWidget(Button93);

    auto *row = new QHBoxLayout(this);
    row->addLayout(chatColumn, 1);
    row->addLayout(contactColumn);

    connect(Button89, &QPushButton::clicked, this, &ChatPage::Button89Click);
    connect(Button90, &QPushButton::clicked, this, &ChatPage::Button90Click);
    connect(Button92, &QPushButton::clicked, this, &ChatPage::Button92Click);
    connect(Button93, &QPushButton::clicked, this, &ChatPage::Button93Click);
    connect(Button137, &QPushButton::clicked, this, &ChatPage::Button137Click);
    connect(Button136, &QPushButton::clicked, this, &ChatPage::Button136Click);
    connect(Button221, &QPushButton::clicked, this, &ChatPage::Button221Click);
    connect(Button222, &QPushButton::clicked, this, &ChatPage::Button222Click);

    // The signals report later changes only; this call picks up a row that is current already.
    follow();
}

ChatPage::~ChatPage()
{
    // The engine is only referenced here and may live on, so it must not keep a pointer to a page
    // that is gone.
    transfer_.setView(nullptr);
}

void ChatPage::Image17Click()
{
    // Must come before the focus call: Memo2 is used right after it, so showing the page has to
    // have made the controls.
    frame_.ShowPage(frame_.page(Panel));
    Memo2->setFocus();
    Button137Click();
}

// Reads the staff table's current record, not the grid, so it works before the page is made. On
// false, with the table closed or empty, `contact` is left as it was.
bool ChatPage::currentContact(FileContact *contact) const
{
    db::Query &users = DataM->userT;
    if (!users.Active() || users.IsEmpty())
        return false;
    contact->name = users.asText(QStringLiteral("NAME"));
    contact->department = users.asText(QStringLiteral("DEPARTMENT"));
    contact->ip = users.asText(QStringLiteral("IP"));
    return true;
}

// Sends the message box to the current contact. The contact is checked first, so with none
// selected the draft stays as typed.
void ChatPage::Button89Click()
{
    FileContact c;
    if (!currentContact(&c)) {
        ui::message(this, QStringLiteral("Please select a contact!"));
        return;
    }
    make();
    // Copied before the box is cleared, since both the log and send() need it. An empty box sends
    // nothing, though a text of spaces alone does go out.
    const QString text = Memo2->toPlainText();
    if (text.isEmpty())
        return;
    // Logged before send(), so the user's own line stands above whatever the engine reports about
    // this message.
    appendLog(OwnChatEntry(QDateTime::currentDateTime(), text));
    Memo2->clear();
    Memo2->setFocus();
    chat_.send({c.name, c.department, c.ip}, text);
}

void ChatPage::Button90Click()
{
    make();
    Memo2->clear();
}

void ChatPage::Button92Click()
{
    // The dialog is made at the first use and kept; as a child of this page it is deleted with it.
    if (!addFriend_)
        addFriend_ = new TaddFriendFrm(this);
    // The new record has to be open before the dialog runs. Since exec() blocks, the repaint after
    // it comes once the dialog is closed.
    DataM->userT.Append();
    addFriend_->exec();
    Button137Click();
}

void ChatPage::Button93Click()
{
    frame_.OpenPage(QStringLiteral("Panel14"));
}

void ChatPage::Button137Click()
{
    // The timer's repaint of the contacts: a page not made yet has none to repaint.
    if (DBGrid28)
        DBGrid28->viewport()->update();
}

// Picks a file and offers it to the current contact. The checks that need no file come before the
// dialog, so the user does not choose one in vain.
void ChatPage::Button136Click()
{
    FileContact c;
    if (!currentContact(&c)) {
        ui::message(this, QStringLiteral("Please select a contact!"));
        return;
    }
    // One sending at a time: a running one is cut off only after a Yes. Any other answer leaves it
    // going and ends the click.
    if (transfer_.sending()) {
        if (ui::message(this, QStringLiteral("Sending files, you want to disconnect it?"), {}, ui::Icon::Warning,
                        ui::Buttons::YesNo)
            != ui::Answer::Yes)
            return;
        transfer_.disconnect();
    }
    // Compares address texts, so it matches only when the contact's IP is written exactly as
    // DetectLocalIP() returns it.
    if (DetectLocalIP() == c.ip) {
        log(QStringLiteral("Prompted: can not send files to their own!") + CRCR);
        return;
    }
    const QString path = ui::getOpenFileName(this);
    if (path.isEmpty())
        return;
    transfer_.startSend(c, path);
}

void ChatPage::Button221Click()
{
    // The answer is the transfer engine's business; the page only passes the click on, as with the
    // refusal below.
    transfer_.Button221Click();
}

void ChatPage::Button222Click()
{
    transfer_.Button222Click();
}

void ChatPage::N70Click()
{
    make();
    RichEdit1->copy();
}

void ChatPage::N71Click()
{
    make();
    RichEdit1->selectAll();
}

void ChatPage::MenuItem3Click()
{
    make();
    Memo2->setPlainText(QApplication::clipboard()->text());
}

// Chains three steps whose order counts: the frame handles a left click of the tray icon, the chat
// page comes to the front with its controls made, and then the file dialog opens over it.
void ChatPage::N147Click()
{
    frame_.WMTrayIcon(TmainFrm::WM_LBUTTONDOWN);
    Image17Click();
    Button136Click();
}

void ChatPage::appendLog(const ChatLogEntry &entry)
{
    // A report can arrive before the page was ever opened, and there has to be a log to hold it.
    make();
    // A cursor of its own inserts at the end of the document, wherever the user has clicked in the
    // log.
    QTextCursor cursor(RichEdit1->document());
    cursor.movePosition(QTextCursor::End);
    // Read anew for each entry, so a changed palette applies to the next one.
    const QColor text = RichEdit1->palette().color(QPalette::Text);
    for (const ChatLogPiece &piece : entry) {
        QTextCharFormat format;
        format.setForeground(toneColour(piece.tone, text));
        cursor.insertText(piece.text, format);
    }
    // Moves the visible cursor to the end, so that the log scrolls to the new entry; this also
    // drops a selection in the log.
    RichEdit1->setTextCursor(cursor);
    RichEdit1->ensureCursorVisible();
}

// Wraps a plain text as a prompt entry, so it takes the same way as the engine's entries.
void ChatPage::log(const QString &text)
{
    appendLog(PromptEntry(text));
}

void ChatPage::setProgress(const QString &text)
{
    // Needed in these setters too: the engine may call them in any order, and before the page has
    // been opened.
    make();
    Label184->setText(text);
}

void ChatPage::showProgress(bool shown)
{
    make();
    Label184->setVisible(shown);
}

void ChatPage::showAnswerButtons(bool shown)
{
    make();
    // Both buttons change together, as an offer can be either accepted or refused.
    Button221->setVisible(shown);
    Button222->setVisible(shown);
}

void ChatPage::setSendEnabled(bool enabled)
{
    make();
    Button136->setEnabled(enabled);
}

QString ChatPage::askSavePath(const QString &suggested)
{
    // Needs no make(): the dialog's parent is the page widget itself, which exists from the
    // constructor on.
    return ui::getSaveFileName(this, {}, suggested);
}

bool ChatPage::eventFilter(QObject *watched, QEvent *event)
{
    // Memo2 is null until build() has run, and a watched object is not, so nothing matches before
    // then.
    if (watched == Memo2 && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Qt reports the main Enter key as Key_Return and the one of the number pad as Key_Enter;
        // both count.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Enter sends; Ctrl+Enter breaks the line.
            if (key->modifiers() & Qt::ControlModifier)
                Memo2->insertPlainText(QStringLiteral("\n"));
            else
                Button89Click();
            // The key is used up here. Passed on, it would also put a line break into the box that
            // was just cleared.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
