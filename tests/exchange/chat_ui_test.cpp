// The chat page, the short-message page and TfrmMsg on a real main window over a real database
// file, with the datagrams and the file offer on loopback sockets.

#include "client/core/Globals.h"
#include "client/core/Helpers.h"
#include "client/core/Lifecycle.h"
#include "client/core/TDataM.h"
#include "client/core/forms/Startup.h"
#include "client/core/forms/TaddFriendFrm.h"
#include "client/core/forms/TmainFrm.h"
#include "client/exchange/Exchange.h"
#include "client/exchange/forms/ChatPage.h"
#include "client/exchange/forms/InstallChat.h"
#include "client/exchange/forms/ShortMessagePage.h"
#include "client/exchange/forms/TfrmMsg.h"
#include "platform/ansi/Ansi.h"
#include "platform/net/UdpSocket.h"
#include "platform/sound/Sound.h"
#include "platform/thread/GuiThread.h"
#include "platform/ui/MessageBox.h"
#include "tests/core/StaffFixtures.h"
#include "tests/db/TestDatabase.h"
#include "tests/exchange/NotifyTestSupport.h"
#include "tests/support/ProgramFolder.h"
#include "tests/support/SocketTestSupport.h"

#include <QAction>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTextDocument>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>
#include <QtTest>

#include <memory>

using namespace socket_test;

namespace {

// Milliseconds a QTRY check may wait. These checks return as soon as their condition holds, so the
// long limit costs time only when a case fails.
constexpr int Wait = 30000;

QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// The colour of the log's text at a position.
QColor colourAt(QTextEdit *edit, int position)
{
    // QTextCursor::charFormat gives the format of the character before the cursor, so the cursor
    // goes one past the position asked for: for position 0 it stands at 1 and reads character 0.
    // Offsets found in log() can be passed in as they are, because a line end counts as one
    // character in both.
    QTextCursor c(edit->document());
    c.setPosition(position + 1);
    return c.charFormat().foreground().color();
}

}  // namespace

// QtTest calls init and cleanup around each case and around each data row, so a case starts with
// its own folder, database and identity. A case then calls makeFrame, or buildFrame when it
// matters that the pages are still unmade, and drives the click handlers directly. Datagrams and
// command lines go over loopback to ports picked for that window, and results are read from the
// log, the message boxes and the tables.
class ChatUiTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // Goes first because it installs a message handler of its own that answers OK; the
        // recording handler set below has to replace it.
        resetProgramState();
        sound::setPlayHandler([](const QString &) { return true; });
        messages.clear();
        // The handler reads the answer member at each call, so a case can change the reply halfway
        // through by assigning to it.
        ui::setMessageHandler([this](const ui::MessageRequest &r) {
            messages << r.text;
            return answer;
        });
        folder = std::make_unique<TestProgramFolder>();
        QString error;
        QVERIFY2(folder->open(&error), qPrintable(error));
        CurrentUserName = u("李四");
        CurrentDepartment = u("销售部");
        ConfigSavePath = folder->path();
        PublishIdentity();
    }

    // The order matters: the network steps are stopped and the threads waited for while the window
    // still exists, then the window goes, and last the folder with the database it worked on.
    void cleanup()
    {
        // There is no window when a case ends before buildFrame has made one.
        if (frame)
            lifecycle::runClose(lifecycle::ClosePhase::StopNetwork);
        QVERIFY(WaitForCounterThreads(std::chrono::seconds(30)));
        // Serves what the finished threads left queued for the GUI thread before the window is
        // destroyed.
        QCoreApplication::processEvents();
        frame.reset();
        folder.reset();
        lifecycle::reset();
        sound::setPlayHandler(nullptr);
        ConfigSavePath.clear();
    }

    void sendingNeedsAContactAndAText();
    void enterSendsAndTheLogShowsBothSidesInTheirColours();
    void aForgedHeaderShowsUnderTheSourceAndTheLogKeepsItsBound();
    void sendFilesRefusesTheOwnAddress();
    void anOfferShowsItsButtonsAndIsRefusedAtClosing();
    void aReceivedMessageIsListedAndTurnsReadWhenOpened();
    void replyGoesToTheStoredAddressAndClearingKeepsTheOtherBox();
    void aPageIsMadeAtItsFirstShowingOrTheFirstReportItShows_data();
    void aPageIsMadeAtItsFirstShowingOrTheFirstReportItShows();

private:
    // Works before or after the window is made. A failed QVERIFY in a helper returns from the
    // helper alone; the case that called it runs on.
    void addColleague(const QString &name, const QString &department, const QString &ip)
    {
        QVERIFY(insertColleague(DataM->ADOConnection1, name, department, ip));
        // The row was inserted through the connection, not through userT, so the table is opened
        // again for the contact list and its fields to show it.
        DataM->userT.Open();
    }

    // The main window with the exchange, the notifications and the chat, on ports of the test,
    // with the chat's pages made.
    void makeFrame()
    {
        // The widgets of both pages do not exist after buildFrame alone. Cases that touch
        // page->Memo2 or messagePage->Edit8 straight away need the two makePage calls first.
        buildFrame();
        frame->makePage(QStringLiteral("Panel13"));
        frame->makePage(QStringLiteral("Panel26"));
    }

    // The same window as it stands at the start: the pages are made when first needed.
    void buildFrame()
    {
        // Ports chosen for each window keep the cases clear of fixed ports and let a case address
        // its datagrams to this very window.
        commandPort = freePort();
        chatPort = freeUdpPort();
        messagePort = freeUdpPort();
        frame = std::make_unique<TmainFrm>();
        // The chat, installed below, gets the same commandPort, so a file offer sent to that port
        // reaches this window's command server.
        InstallExchange(*frame, ExchangeOptions{commandPort, std::make_shared<NoColleagues>()});
        InstallNotifications(*frame);
        // Datagrams come from loopback, where the directory of the datagram receivers has 王五.
        InstallChat(*frame,
                    ChatOptions{chatPort, messagePort, commandPort, std::make_shared<StaffPeerDirectory>([] {
                                    // The directory knows one entry, at 127.0.0.1. Whatever a case
                                    // sends over loopback is therefore attributed to 王五 of 技术部,
                                    // whatever name or address the datagram itself carries.
                                    return QList<StaffEntry>{{u("王五"), u("技术部"), QStringLiteral("127.0.0.1")}};
                                })});
        // The three installs come before FormCreate, and the activation steps run once the window
        // is shown.
        frame->FormCreate();
        frame->resize(1024, 768);
        frame->show();
        lifecycle::runActivate();
        // The page objects are there as soon as the chat is installed, even while their widgets
        // are still unmade.
        page = chatPage();
        messagePage = shortMessagePage();
        QVERIFY(page && messagePage);
    }

    // Needs the chat page to be made, since RichEdit1 is null until then.
    QString log() const { return page->RichEdit1->toPlainText(); }

    std::unique_ptr<TestProgramFolder> folder;
    // Declared after folder, so that even without cleanup the window is destroyed before the
    // folder.
    std::unique_ptr<TmainFrm> frame;
    // Both page pointers are set anew by buildFrame and are stale once cleanup has destroyed the
    // window.
    ChatPage *page = nullptr;
    ShortMessagePage *messagePage = nullptr;
    quint16 commandPort = 0;
    quint16 chatPort = 0;
    quint16 messagePort = 0;
    // The texts of the message boxes in the order shown, emptied by init.
    QStringList messages;
    ui::Answer answer = ui::Answer::Ok;
};

// Runs through the refusals in turn: with no contact, sending a text and sending files each raise
// a box; with a contact but an empty input, nothing is logged and no box appears.
void ChatUiTest::sendingNeedsAContactAndAText()
{
    makeFrame();
    page->Memo2->setPlainText(QStringLiteral("hello"));
    page->Button89Click();
    page->Button136Click();
    QCOMPARE(messages, (QStringList{u("Please select a contact!"), u("Please select a contact!")}));
    QCOMPARE(log(), QString());

    addColleague(u("王五"), u("技术部"), QStringLiteral("127.0.0.1"));
    QCOMPARE(page->DBEdit5->text(), u("王五"));
    QCOMPARE(page->DBEdit3->text(), u("技术部"));
    QCOMPARE(page->DBEdit6->text(), QStringLiteral("127.0.0.1"));
    QCOMPARE(page->DBGrid28->model()->columnCount(), 1);
    QCOMPARE(page->DBGrid28->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Contacts"));
    page->Memo2->clear();
    page->Button89Click();
    QCOMPARE(log(), QString());
    // Still the two boxes from before the contact was added: an empty text is dropped silently.
    QCOMPARE(messages.size(), 2);

    // "Add Contacts": the add-contact dialog on a new row of the staff table, then the list.
    QTimer::singleShot(0, this, [&] {
        // This runs inside the dialog's own event loop. Button92Click does not return until the
        // dialog closes, so the work on the dialog has to be queued before the click.
        auto *dialog = page->findChild<TaddFriendFrm *>();
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(DataM->userT.State(), db::DataSetState::Insert);
        dialog->DBEdit1->setText(u("赵六"));
        // QLineEdit emits textEdited for typing but not for setText, so the signal is sent by hand
        // to make the field take the value as user input.
        emit dialog->DBEdit1->textEdited(u("赵六"));
        dialog->DBEdit2->setText(QStringLiteral("10.0.0.6"));
        emit dialog->DBEdit2->textEdited(QStringLiteral("10.0.0.6"));
        dialog->Button1Click();
    });
    page->Button92Click();
    QCOMPARE(page->DBGrid28->model()->rowCount(), 2);
    // selectRows joins the fields of a row with a bar, so the second row shows that the dialog's
    // name and address were both stored.
    QCOMPARE(selectRows(DataM->ADOConnection1, QStringLiteral("select NAME, IP from T_user order by ID")),
             (QStringList{u("王五|127.0.0.1"), u("赵六|10.0.0.6")}));
}

// The contact's address is loopback and the chat sends to the window's own port, so one Enter
// gives two log entries: the own text at once and the received copy later.
void ChatUiTest::enterSendsAndTheLogShowsBothSidesInTheirColours()
{
    addColleague(u("王五"), u("技术部"), QStringLiteral("127.0.0.1"));
    makeFrame();
    page->Image17Click();
    QCOMPARE(frame->findChild<QWidget *>(QStringLiteral("Panel13"))->isVisible(), true);

    // Ctrl+Enter breaks the line; Enter sends and empties the input.
    QTest::keyClicks(page->Memo2, QStringLiteral("first"));
    QTest::keyClick(page->Memo2, Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClicks(page->Memo2, QStringLiteral("second"));
    QCOMPARE(page->Memo2->toPlainText(), QStringLiteral("first\nsecond"));
    QTest::keyClick(page->Memo2, Qt::Key_Return);
    QCOMPARE(page->Memo2->toPlainText(), QString());

    // The own text at once; the datagram comes back to this workstation's own chat port.
    const QStringList ownLines = log().split(QLatin1Char('\n'));
    QVERIFY2(ownLines[0].endsWith(QStringLiteral("  I said:")), qPrintable(ownLines[0]));
    QCOMPARE(ownLines.mid(1, 3), (QStringList{QString(), QStringLiteral("first"), QStringLiteral("second")}));
    QCOMPARE(colourAt(page->RichEdit1, 0), QColor(0, 128, 192));
    QCOMPARE(colourAt(page->RichEdit1, int(log().indexOf(QStringLiteral("first")))), QColor(0, 0, 233));
    // It shows under the directory's entry at its source address, whatever its header says.
    QTRY_VERIFY2_WITH_TIMEOUT(log().contains(u("(技术部)王五 said:")), qPrintable(log()), Wait);
    QVERIFY(!log().contains(u("(销售部)李四 said:")));

    const QString text = log();
    // Finds the header of the received copy by its two leading spaces and the first digit of the
    // year. Searching from "second" onwards skips the own entry, and the check below also catches
    // a result of -1.
    const qsizetype header = text.indexOf(u("  2"), text.indexOf(QStringLiteral("second")));
    QVERIFY(header > 0);
    QCOMPARE(colourAt(page->RichEdit1, int(header)), QColor(0, 148, 148));
    // Searching from the received header finds the second "first" in the log. Its blue is 255
    // where the own text has 233, so an exact comparison is needed to tell the two sides apart.
    QCOMPARE(colourAt(page->RichEdit1, int(text.indexOf(QStringLiteral("first"), header))), QColor(0, 0, 255));
    // The chat page is shown: only the status text tells of the arrival.
    QVERIFY(frame->statusText().endsWith(u("(技术部)王五 said: find you chat")));
    QVERIFY(!frame->Panel35->isVisible());
}

// The datagram's header names another department and person. The log and the status text must both
// show the directory's entry for the source address, and the forged name must not appear.
void ChatUiTest::aForgedHeaderShowsUnderTheSourceAndTheLogKeepsItsBound()
{
    makeFrame();
    page->Image17Click();
    net::UdpSocket out;
    // From 王五's address, in the name of somebody else.
    QVERIFY(out.sendTo(QStringLiteral("127.0.0.1"), chatPort,
                       BuildChatDatagram(QDateTime::currentDateTime(), u("总经理室"), u("老板"), u("今天放假"))));
    QTRY_VERIFY_WITH_TIMEOUT(log().contains(u("今天放假")), Wait);
    const QStringList lines = log().split(QLatin1Char('\n'));
    QVERIFY2(lines[0].startsWith(QStringLiteral("  ")) && lines[0].endsWith(u("  (技术部)王五 said:")),
             qPrintable(lines[0]));
    // A received entry has its text directly under the header, without the empty line of an own
    // entry.
    QCOMPARE(lines[1], u("今天放假"));
    QVERIFY(!log().contains(u("老板")));
    QVERIFY(frame->statusText().endsWith(u("(技术部)王五 said: find you chat")));

    // A flood keeps only the newest lines.
    for (int i = 0; i < ChatLogLineLimit + 500; ++i)
        page->appendLog(PromptEntry(QStringLiteral("line %1").arg(i)));
    QVERIFY(page->RichEdit1->document()->blockCount() <= ChatLogLineLimit);
    QVERIFY(!log().contains(u("今天放假")));
    QVERIFY(log().contains(QStringLiteral("line %1\n").arg(ChatLogLineLimit + 499)));
}

void ChatUiTest::sendFilesRefusesTheOwnAddress()
{
    // The contact carries this machine's detected address, which is what the refusal compares
    // against; a loopback address would not show that.
    addColleague(u("自己"), u("销售部"), DetectLocalIP());
    makeFrame();
    page->Button136Click();
    // Compares the whole log, so the prompt must be the one thing written: no offer entry may
    // precede or follow it.
    QCOMPARE(log(), u("Prompted: can not send files to their own!\n\n\n"));
    // The menus' "Send files" opens the page first.
    frame->ShowPage(frame->page(QStringLiteral("Panel1")));
    QAction *tray = frame->pmPopIcon->findChild<QAction *>(QStringLiteral("N147"));
    QVERIFY(tray);
    // The entry must stand directly before N1 in the tray menu.
    QCOMPARE(frame->pmPopIcon->actions().indexOf(tray) + 1, frame->pmPopIcon->actions().indexOf(frame->N1));
    tray->trigger();
    QVERIFY(page->isVisible());
    // One refusal came from the button and one from the menu, so the menu entry both opens the
    // page and starts the sending.
    QCOMPARE(log().count(QStringLiteral("their own")), 2);
}

// Plays the sending workstation over a plain connection and follows two offers: the first is
// refused with the button, the second by the closing steps without a click.
void ChatUiTest::anOfferShowsItsButtonsAndIsRefusedAtClosing()
{
    makeFrame();
    page->Image17Click();
    QVERIFY(!page->Button221->isVisible() && !page->Button222->isVisible() && !page->Label184->isVisible());
    auto first = connectTo(commandPort);
    QVERIFY(first);
    // The fields are the command, the sender, the file name and the size in bytes. The line is
    // encoded in the ANSI code page because of its Chinese text.
    first->writeLine(ansi::encode(u("SendFileCMD;(技术部)王五;报告.doc;2048")));
    QTRY_VERIFY_WITH_TIMEOUT(page->Button221->isVisible(), Wait);
    QVERIFY(page->Button222->isVisible() && page->Label184->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(page->Label184->text(), QStringLiteral("Response time: 100 seconds"), Wait);
    // The size is shown in units of 1024 bytes, so 2048 becomes 2.00KB.
    QVERIFY(log().startsWith(u("Prompted: (技术部)王五 send file to you. \"报告.doc\" file size: 2.00KB")));
    QVERIFY(frame->statusText().endsWith(u("(技术部)王五 send file to you")));

    // "Refuse".
    QTest::mouseClick(page->Button222, Qt::LeftButton);
    QCOMPARE(replyOf(*first), QByteArray("RpSendFile;ret=0"));
    QTRY_VERIFY_WITH_TIMEOUT(!page->Button221->isVisible() && !page->Label184->isVisible(), Wait);

    // A second offer waits until the program closes.
    auto second = connectTo(commandPort);
    second->writeLine("SendFileCMD;(x)y;a.txt;5");
    QTRY_VERIFY_WITH_TIMEOUT(page->Button221->isVisible(), Wait);
    // Set before the closing steps run, so that they find the program in its closing state.
    AppClosing = true;
    lifecycle::runClose(lifecycle::ClosePhase::RefuseFileOffer);
    // The connection waiting for an answer must get the same refusal as after a click, instead of
    // being left without a reply.
    QCOMPARE(replyOf(*second), QByteArray("RpSendFile;ret=0"));
    // init made this folder the save path, so an empty file list shows that neither refused offer
    // left a file behind.
    QCOMPARE(QDir(folder->path()).entryList(QDir::Files), QStringList{});
}

void ChatUiTest::aReceivedMessageIsListedAndTurnsReadWhenOpened()
{
    makeFrame();
    // Counts the status updates: the arrival makes it 1, and opening the new message makes it 2.
    int statusRuns = 0;
    SetUpdateMessageStatus([&] { ++statusRuns; });
    messagePage->Image38Click();
    QVERIFY(messagePage->isVisible());
    QCOMPARE(DataM->msgDS.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Sender"));

    net::UdpSocket out;
    QVERIFY(out.sendTo(QStringLiteral("127.0.0.1"), messagePort, ansi::encode(u("王五|10.0.0.9|晚上|聚餐"))));
    QTRY_COMPARE_WITH_TIMEOUT(DataM->msgQuery.RecordCount(), 1, Wait);
    QCOMPARE(statusRuns, 1);
    QCOMPARE(DataM->msgQuery.asText(QStringLiteral("state")), QStringLiteral("New"));

    // Opening it shows it read-only and marks it read; a second opening changes nothing.
    bool shown = false;
    // Queued before the double click because that call returns only when the dialog is closed. The
    // flag proves afterwards that the checks ran while the dialog was open.
    QTimer::singleShot(0, this, [&] {
        TfrmMsg *dialog = messagePage->frmMsg();
        shown = dialog->isVisible();
        QCOMPARE(dialog->Label2->text(), QStringLiteral("Sender"));
        QCOMPARE(dialog->DBMemo2->toPlainText(), u("王五"));
        QCOMPARE(dialog->DBMemo1->toPlainText(), u("晚上|聚餐"));
        QVERIFY(dialog->DBMemo1->isReadOnly());
        QVERIFY(!dialog->Button1->isEnabled() && dialog->Button5->isEnabled());
        // Closes the dialog, which lets DBGrid25DblClick return.
        dialog->Button2Click();
    });
    messagePage->DBGrid25DblClick();
    QVERIFY(shown);
    QCOMPARE(statusRuns, 2);
    QCOMPARE(selectRows(DataM->ADOConnection1, QStringLiteral("select name, ip, content, kind, state from message")),
             QStringList{u("王五|127.0.0.1|晚上|聚餐|1|Read")});

    // A message that arrives while one is being written is stored, and the one being written stays.
    QTimer::singleShot(0, this, [&] {
        TfrmMsg *dialog = messagePage->frmMsg();
        QTest::keyClicks(dialog->DBMemo1, QStringLiteral("draft"));
        QVERIFY(out.sendTo(QStringLiteral("127.0.0.1"), messagePort, QByteArray("Li|10.0.0.5|a|b")));
        // Waiting here keeps the event loop running under the open dialog, so the datagram can be
        // received and stored. The count comes from a query of its own because msgQuery is busy
        // with the new row.
        QTRY_COMPARE_WITH_TIMEOUT(selectRows(DataM->ADOConnection1, QStringLiteral("select id from message")).size(), 2,
                                  Wait);
        // Storing the arrival must not reopen or move msgQuery; either would lose the unsaved
        // draft.
        QCOMPARE(DataM->msgQuery.State(), db::DataSetState::Insert);
        QCOMPARE(DataM->msgQuery.asText(QStringLiteral("content")), QStringLiteral("draft"));
        dialog->Button1Click();
        // The text is filled but no recipient was entered, so the message is refused and the
        // dialog stays open for the cancel below.
        QCOMPARE(messages.last(), u("Can not be empty!"));
        dialog->Button2Click();
    });
    messagePage->Button203Click();
    // Two received rows and no "draft": cancelling discards the row being written.
    QCOMPARE(selectRows(DataM->ADOConnection1, QStringLiteral("select name, content from message order by id")),
             (QStringList{u("王五|晚上|聚餐"), u("王五|a|b")}));
    // The callback refers to the local counter, so it has to be removed before the case returns.
    SetUpdateMessageStatus(nullptr);
}

// The reply travels over loopback to this same window, so a single answer shows up both as a sent
// row and as a received one.
void ChatUiTest::replyGoesToTheStoredAddressAndClearingKeepsTheOtherBox()
{
    makeFrame();
    messagePage->Image38Click();
    net::UdpSocket out;
    // The stored address is this machine's loopback, so the answer comes back here.
    QVERIFY(out.sendTo(QStringLiteral("127.0.0.1"), messagePort, ansi::encode(u("王五|127.0.0.1|在吗"))));
    QTRY_COMPARE_WITH_TIMEOUT(DataM->msgQuery.RecordCount(), 1, Wait);

    QTimer::singleShot(0, this, [&] {
        TfrmMsg *dialog = messagePage->frmMsg();
        QCOMPARE(dialog->Label2->text(), QStringLiteral("Recipient"));
        // The reverse of reading a message: Button1, which sends, is enabled, and Button5 is not.
        QVERIFY(dialog->Button1->isEnabled() && !dialog->Button3->isEnabled() && !dialog->Button5->isEnabled());
        dialog->DBMemo1->insertPlainText(u("在"));
        dialog->Button1Click();
    });
    messagePage->Button210Click();
    // Waits for three rows: the first message, the stored copy of the reply, and the reply as it
    // comes back.
    QTRY_COMPARE_WITH_TIMEOUT(selectRows(DataM->ADOConnection1, QStringLiteral("select id from message")).size(), 3,
                              Wait);
    // Kind 1 marks received rows and kind 2 sent ones. The sent row has an empty ip field, which
    // gives the two bars in a row.
    QCOMPARE(selectRows(DataM->ADOConnection1,
                        QStringLiteral("select name, ip, content, kind, state from message order by id")),
             (QStringList{u("王五|127.0.0.1|在吗|1|New"), u("王五||在|2|Sent"), u("王五|127.0.0.1|在|1|New")}));

    messagePage->Edit8->setText(u("王"));
    messagePage->Button204Click();
    // The search covers both kinds: the three rows all carry the name 王五, which contains the text
    // searched for.
    QCOMPARE(DataM->msgQuery.RecordCount(), 3);
    messagePage->Button208Click();
    // One row of the three is left, which fits the single sent message.
    QCOMPARE(DataM->msgQuery.RecordCount(), 1);

    answer = ui::Answer::Yes;
    messagePage->Button211Click();
    QCOMPARE(messages.last(), u("Are you sure you want to empty Inbox?"));
    // Emptying the inbox removes both rows of kind 1 and must leave the sent one.
    QCOMPARE(selectRows(DataM->ADOConnection1, QStringLiteral("select kind from message")), QStringList{u("2")});
    messagePage->Button205Click();
    messagePage->Button207Click();
    QCOMPARE(messages.last(), u("Are you sure you want to delete it?"));
    QCOMPARE(selectRows(DataM->ADOConnection1, QStringLiteral("select kind from message")), QStringList{});
    messagePage->Button207Click();
    // With no row left the button reports that at once and does not ask for confirmation.
    QCOMPARE(messages.last(), u("No Records to delete!"));
}

namespace {

// The named widgets of the chat page and of the short-message page.
const QStringList ChatWidgets = {
    QStringLiteral("RichEdit1"), QStringLiteral("Memo2"),     QStringLiteral("DBGrid28"),  QStringLiteral("DBEdit3"),
    QStringLiteral("DBEdit5"),   QStringLiteral("DBEdit6"),   QStringLiteral("Button89"),  QStringLiteral("Button90"),
    QStringLiteral("Button92"),  QStringLiteral("Button93"),  QStringLiteral("Button137"), QStringLiteral("Button136"),
    QStringLiteral("Button221"), QStringLiteral("Button222"), QStringLiteral("Label184"),
};
// The last case compares the number of names found with the length of these lists, so a widget is
// checked only if its name is entered here.
const QStringList MessageWidgets = {
    QStringLiteral("DBGrid25"),  QStringLiteral("Edit8"),     QStringLiteral("Button203"), QStringLiteral("Button204"),
    QStringLiteral("Button205"), QStringLiteral("Button207"), QStringLiteral("Button208"), QStringLiteral("Button209"),
    QStringLiteral("Button210"), QStringLiteral("Button211"), QStringLiteral("Button213"), QStringLiteral("Button214"),
};

// How many of the names stand on a panel, and how many of them more than once.
int foundOn(QWidget *panel, const QStringList &names, int *twice)
{
    // A name counts once in the result however often it occurs, and repeats are counted apart. If
    // A stands on the panel once, B twice and C not at all, the result is 2 and twice is 1.
    int found = 0;
    *twice = 0;
    for (const QString &name : names) {
        const auto widgets = panel->findChildren<QWidget *>(name);
        found += widgets.isEmpty() ? 0 : 1;
        *twice += widgets.size() > 1 ? 1 : 0;
    }
    return found;
}

}  // namespace

void ChatUiTest::aPageIsMadeAtItsFirstShowingOrTheFirstReportItShows_data()
{
    QTest::addColumn<QString>("event");
    QTest::addColumn<QString>("madePanel");  // the panel the event makes; empty for none
    QTest::newRow("the chat page shown") << "open chat"
                                         << "Panel13";
    QTest::newRow("a chat message before the page was shown") << "chat"
                                                              << "Panel13";
    QTest::newRow("a file offer before the page was shown") << "offer"
                                                            << "Panel13";
    QTest::newRow("the short-message page shown") << "open messages"
                                                  << "Panel26";
    // A short message goes into the message table and needs no page. The empty name equals neither
    // panel, so both are expected to stay unmade.
    QTest::newRow("a short message before the page was shown") << "message" << QString();
}

void ChatUiTest::aPageIsMadeAtItsFirstShowingOrTheFirstReportItShows()
{
    QFETCH(QString, event);
    QFETCH(QString, madePanel);
    // Not makeFrame, which would make both pages beforehand and leave nothing to observe.
    buildFrame();
    const QList<QPair<QString, QStringList>> pages = {{QStringLiteral("Panel13"), ChatWidgets},
                                                      {QStringLiteral("Panel26"), MessageWidgets}};
    int twice = 0;
    for (const auto &[panel, names] : pages)
        QVERIFY2(foundOn(frame->page(panel), names, &twice) == 0, qPrintable(panel));

    // Kept outside the branches so that the connection stays open until the offer is answered at
    // the end.
    std::unique_ptr<net::TcpConnection> offer;
    net::UdpSocket out;
    if (event == QLatin1String("open chat")) {
        frame->OpenPage(QStringLiteral("Panel13"));
    } else if (event == QLatin1String("open messages")) {
        frame->OpenPage(QStringLiteral("Panel26"));
    } else if (event == QLatin1String("chat")) {
        QVERIFY(out.sendTo(QStringLiteral("127.0.0.1"), chatPort,
                           BuildChatDatagram(QDateTime::currentDateTime(), u("技术部"), u("王五"), u("在吗"))));
        // RichEdit1 is tested first because log() reads through it, and it is null until the
        // message has caused the page to be made.
        QTRY_VERIFY_WITH_TIMEOUT(page->RichEdit1 && log().contains(u("(技术部)王五 said:")), Wait);
        QVERIFY(log().contains(u("在吗")));
    } else if (event == QLatin1String("offer")) {
        offer = connectTo(commandPort);
        QVERIFY(offer);
        offer->writeLine(ansi::encode(u("SendFileCMD;(技术部)王五;报告.doc;2048")));
        // The page is made but not on show, so isVisible would be false here. isVisibleTo asks
        // whether the button would show once the page does.
        QTRY_VERIFY_WITH_TIMEOUT(page->Button221 && page->Button221->isVisibleTo(page), Wait);
        QVERIFY(page->Button222->isVisibleTo(page) && page->Label184->isVisibleTo(page));
        QVERIFY(log().startsWith(u("Prompted: (技术部)王五 send file to you.")));
    } else if (event == QLatin1String("message")) {
        QVERIFY(out.sendTo(QStringLiteral("127.0.0.1"), messagePort, ansi::encode(u("王五|10.0.0.9|晚上|聚餐"))));
        // Waits for the stored row, so that the checks below look at the panels after the message
        // has been handled and not before.
        QTRY_COMPARE_WITH_TIMEOUT(DataM->msgQuery.RecordCount(), 1, Wait);
    }

    // The page the event needs is whole, once, in its panel; the other stays unmade.
    for (const auto &[panel, names] : pages) {
        QWidget *host = frame->page(panel);
        const int found = foundOn(host, names, &twice);
        if (panel == madePanel) {
            QCOMPARE(found, names.size());
            QCOMPARE(twice, 0);
            QWidget *content = panel == QLatin1String("Panel13") ? static_cast<QWidget *>(page) : messagePage;
            // indexOf gives -1 for a widget that is not in the layout, so this checks that the
            // content was really placed in its panel.
            QVERIFY(host->layout() && host->layout()->indexOf(content) >= 0);
        } else {
            QVERIFY2(found == 0, qPrintable(panel));
        }
    }
    // Only the two "open" events switch the window to the page; the reports make a page without
    // showing it, so they are left out here.
    if (event.startsWith(QLatin1String("open"))) {
        QTRY_VERIFY_WITH_TIMEOUT(frame->page(madePanel)->isVisible(), Wait);
        QCOMPARE(frame->currentPage(), frame->page(madePanel));
    }
    if (offer) {
        // Refuses the offer so that the case does not end with the sender still waiting for a
        // reply.
        page->Button222Click();
        QCOMPARE(replyOf(*offer), QByteArray("RpSendFile;ret=0"));
    }
}

int main(int argc, char **argv)
{
    // Widgets need the application object first, and gui_thread::init runs on the thread that will
    // execute the cases.
    VelboApplication app(argc, argv);
    gui_thread::init();
    ChatUiTest test;
    // The number of failed cases becomes the exit code, so 0 means that none failed.
    return QTest::qExec(&test, argc, argv);
}

#include "chat_ui_test.moc"
