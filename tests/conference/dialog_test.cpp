// The main dialog: contacts from a real shared-memory block, its window rules, and its calls and
// chats against sipp on loopback.

#include "conference/ui/CConferenceDlg.h"
#include "conference/ui/Prompts.h"
#include "platform/ansi/Ansi.h"
#include "platform/shm/SharedMemory.h"
#include "platform/ui/MessageBox.h"
#include "tests/conference/SippPeer.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QSlider>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QUdpSocket>
#include <QtTest>

#include <algorithm>
#include <array>
#include <cstring>

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const std::array<quint16, 4> Ports = freeUdpPorts<4>();
const quint16 ParlexPort = Ports[0];
const quint16 SippPort = Ports[1];
const quint16 SecondSippPort = Ports[2];
// The port of a second engine of its own.
const quint16 SecondParlexPort = Ports[3];
constexpr int Patience = 30000;

// Answers the next modal prompt of class T by pressing the button named `button`, and counts it.
template <class T>
void answerNextPrompt(const QString &button, int *count, std::function<void(T *)> before = {})
{
    auto *timer = new QTimer;
    timer->setInterval(50);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, button, count, before] {
        auto *prompt = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!prompt)
            return;
        timer->stop();
        timer->deleteLater();
        if (before)
            before(prompt);
        ++*count;
        prompt->template findChild<QPushButton *>(button)->click();
    });
    timer->start();
}

// Stand-ins for the VNC server and viewer, first on the PATH while they exist. Each writes its
// arguments (and the viewer its password) beside its gate files and waits: the server for the
// file "<gate>.port" before it tells its port, and once asked to end for "<gate>.end".
class FakeVnc {
public:
    FakeVnc()
    {
        write(QStringLiteral("x11vnc"),
              QStringLiteral("#!/bin/sh\n"
                             "printf '%s\\n' \"$@\" > '%1/server.args'\n"
                             "trap 'while [ ! -e \"%1/server.end\" ]; do sleep 0.05; done; exit 0' TERM\n"
                             "while [ ! -e '%1/server.port' ]; do sleep 0.05; done\n"
                             "echo PORT=5999\n"
                             "while :; do sleep 0.05; done\n")
                  .arg(dir.path()));
        write(QStringLiteral("xtigervncviewer"),
              QStringLiteral("#!/bin/sh\n"
                             "printf '%s\\n' \"$@\" \"$VNC_PASSWORD\" > '%1/viewer.args'\n"
                             "trap 'exit 0' TERM\n"
                             "while :; do sleep 0.05; done\n")
                  .arg(dir.path()));
        path = qgetenv("PATH");
        qputenv("PATH", dir.path().toLocal8Bit() + ':' + path);
        display = qgetenv("DISPLAY");
        if (display.isEmpty())
            qputenv("DISPLAY", ":0");
    }
    ~FakeVnc()
    {
        qputenv("PATH", path);
        if (display.isEmpty())
            qunsetenv("DISPLAY");
    }
    void open(const char *gate) { QFile(dir.filePath(QString::fromLatin1(gate))).open(QIODevice::WriteOnly); }
    QStringList args(const char *who) const
    {
        QFile f(dir.filePath(QString::fromLatin1(who) + QStringLiteral(".args")));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    void write(const QString &name, const QString &script)
    {
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(script.toUtf8());
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QTemporaryDir dir;
    QByteArray path;
    QByteArray display;
};

// The open questions about screen shares.
int openQuestions()
{
    const auto windows = QApplication::topLevelWidgets();
    return int(std::count_if(windows.begin(), windows.end(), [](QWidget *w) {
        return w->objectName() == QLatin1String("RemoteAssistanceQuestion") && w->isVisible();
    }));
}

// Whether the GUI thread gets to a posted call: the window answers.
bool windowAnswers(QObject *context)
{
    bool answered = false;
    QMetaObject::invokeMethod(
        context, [&answered] { answered = true; }, Qt::QueuedConnection);
    return QTest::qWaitFor([&] { return answered; }, Patience);
}

}  // namespace

class DialogTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir dir;
    QString blockName = QStringLiteral("/tav-linkmans-test-%1").arg(::getpid());
    SharedMemoryBlock block;
    QStringList messages;

    void writeBlock(const QString &text)
    {
        const QByteArray bytes = ansi::encode(text);
        std::memset(block.writableData(), 0, block.size());
        std::memcpy(block.writableData(), bytes.constData(), std::size_t(bytes.size()));
    }

    ConferenceOptions options(quint16 port = ParlexPort)
    {
        ConferenceOptions o;
        o.linkmansName = blockName;
        o.rtc.sipPort = port;
        o.rtc.settingsFile = dir.filePath(QStringLiteral("rtc.conf"));
        return o;
    }

    static QStringList entries(const CConferenceDlg &dlg)
    {
        QStringList out;
        auto *list = dlg.findChild<QListWidget *>(QStringLiteral("ContactList"));
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }
    static QListWidget *list(const CConferenceDlg &dlg)
    {
        return dlg.findChild<QListWidget *>(QStringLiteral("ContactList"));
    }
    static QPushButton *button(const CConferenceDlg &dlg, int id)
    {
        return dlg.findChild<QPushButton *>(QStringLiteral("Button%1").arg(id));
    }

private slots:
    void initTestCase()
    {
        SharedMemoryBlock::unlink(blockName);
        QVERIFY(block.create(blockName, LinkmansSize, 0600));
    }
    void cleanupTestCase()
    {
        block.close();
        SharedMemoryBlock::unlink(blockName);
    }
    void init()
    {
        messages.clear();
        ui::setMessageHandler([this](const ui::MessageRequest &r) {
            messages << r.text;
            return ui::Answer::Ok;
        });
        writeBlock(QStringLiteral("(销售部)张三;销售部;李四;127.0.0.1:%1;Sales;Wang;127.0.0.2").arg(SippPort));
    }

    void contactsComeFromTheBlockAndAreReread()
    {
        CConferenceDlg dlg(options());
        QVERIFY(messages.isEmpty());
        dlg.show();
        QCOMPARE(entries(dlg), (QStringList{QStringLiteral("(销售部)李四"), QStringLiteral("(Sales)Wang")}));
        QCOMPARE(dlg.LocalDisplayName, QStringLiteral("(销售部)张三"));
        // The first load selects the first contact and calls it.
        QCOMPARE(list(dlg)->currentRow(), 0);
        QCOMPARE(dlg.callTarget(), QStringLiteral("127.0.0.1:%1").arg(SippPort));

        // Choosing another contact makes it the target.
        list(dlg)->setCurrentRow(1);
        QCOMPARE(dlg.callTarget(), QStringLiteral("127.0.0.2"));

        // velbo rewrites the block: a hide shows the new list, with no selection, and the target
        // stays the one chosen before.
        const QString longDept(40, QLatin1Char('D'));
        writeBlock(QStringLiteral("(R&D)Zhao;%1;Qian;10.0.0.9").arg(longDept));
        dlg.hide();
        QCOMPARE(entries(dlg), QStringList{QStringLiteral("(%1)Qian").arg(longDept)});
        QCOMPARE(dlg.contacts()[0].departmentText(), longDept.left(29));
        QCOMPARE(dlg.LocalDisplayName, QStringLiteral("(R&D)Zhao"));
        QVERIFY(list(dlg)->selectedItems().isEmpty());
        QCOMPARE(dlg.callTarget(), QStringLiteral("127.0.0.2"));

        // "Refresh Contacts" reads it again too.
        writeBlock(QStringLiteral("(R&D)Zhao"));
        button(dlg, 1022)->click();
        QVERIFY(entries(dlg).isEmpty());
        QCOMPARE(dlg.LocalDisplayName, QStringLiteral("(R&D)Zhao"));
    }

    void missingBlockLeavesTheListEmpty()
    {
        ConferenceOptions o = options();
        o.linkmansName = blockName + QStringLiteral("-none");
        CConferenceDlg dlg(o);
        dlg.show();
        QVERIFY(entries(dlg).isEmpty());
        QVERIFY(!dlg.hasCallTarget());
        QVERIFY(messages.isEmpty());

        // "Video Request" then asks for the address; Cancel stores nothing, OK stores it for good.
        int prompts = 0;
        answerNextPrompt<CRemoteAddressDlg>(QStringLiteral("IDCANCEL"), &prompts);
        button(dlg, 1000)->click();
        QCOMPARE(prompts, 1);
        QVERIFY(!dlg.hasCallTarget());
        answerNextPrompt<CRemoteAddressDlg>(QStringLiteral("IDOK"), &prompts, [](CRemoteAddressDlg *p) {
            p->findChild<QLineEdit *>(QStringLiteral("Edit1006"))->setText(QString(300, QLatin1Char('9')));
        });
        button(dlg, 1000)->click();
        QCOMPARE(prompts, 2);
        QCOMPARE(dlg.callTarget(), QString(259, QLatin1Char('9')));
        // That address cannot be called; it fails without a message.
        QVERIFY(messages.isEmpty());
        QVERIFY(dlg.contactsNotice().isEmpty());
    }

    // A block of the name that somebody else made first (or that others may write) holds no
    // contacts of velbo's: nothing of it is listed, and the dialog says why.
    void aBlockOfAnotherUserIsRefusedAndSaidSo()
    {
        const QString squatted = blockName + QStringLiteral("-squatted");
        struct Case {
            const char *what;
            mode_t mode;
            uid_t owner;
        };
        std::vector<Case> cases = {{"open to others", 0666, ::geteuid()}};
        if (::geteuid() == 0)
            cases.push_back({"another user's", 0644, 65534});
        for (const Case &c : cases) {
            SharedMemoryBlock::unlink(squatted);
            const QByteArray posix = squatted.toLocal8Bit();
            const int fd = ::shm_open(posix.constData(), O_RDWR | O_CREAT | O_EXCL, 0600);
            QVERIFY2(fd >= 0, c.what);
            const QByteArray text = ansi::encode(QStringLiteral("(假)冒;假;冒充;10.9.9.9"));
            QCOMPARE(::ftruncate(fd, off_t(LinkmansSize)), 0);
            QCOMPARE(::write(fd, text.constData(), size_t(text.size())), ssize_t(text.size()));
            QCOMPARE(::fchmod(fd, c.mode), 0);
            QCOMPARE(::fchown(fd, c.owner, c.owner == ::geteuid() ? ::getegid() : c.owner), 0);
            ::close(fd);

            ConferenceOptions o = options();
            o.linkmansName = squatted;
            CConferenceDlg dlg(o);
            dlg.show();
            QVERIFY2(entries(dlg).isEmpty(), c.what);
            QVERIFY(dlg.LocalDisplayName.isEmpty());
            QVERIFY2(dlg.contactsNotice().contains(squatted.mid(1)), qPrintable(dlg.contactsNotice()));
            QVERIFY(dlg.contactsNotice().contains(QStringLiteral("another user")));
            QVERIFY(dlg.findChild<QLabel *>(QStringLiteral("ContactsNotice"))->isVisible());
            QVERIFY(messages.isEmpty());
        }
        SharedMemoryBlock::unlink(squatted);
    }

    // Both programs name the block after the user, the same way.
    void theBlockNameIsTheUsersOwn()
    {
        QCOMPARE(ConferenceOptions().linkmansName, QStringLiteral("/linkmans-%1").arg(::geteuid()));
    }

    void hiddenInsteadOfClosed()
    {
        CConferenceDlg dlg(options());
        QSignalSpy finished(&dlg, &QDialog::finished);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));

        dlg.close();
        QVERIFY(!dlg.isVisible());
        dlg.WMTrayIcon(CConferenceDlg::WM_LBUTTONDOWN);
        QVERIFY(dlg.isVisible());

        QTest::keyClick(&dlg, Qt::Key_Escape);
        QVERIFY(!dlg.isVisible());
        dlg.WMTrayIcon(CConferenceDlg::WM_LBUTTONDOWN);

        QTest::keyClick(list(dlg), Qt::Key_Return);
        QVERIFY(dlg.isVisible());

        dlg.setWindowState(Qt::WindowMinimized);
        QTRY_VERIFY_WITH_TIMEOUT(!dlg.isVisible(), 30000);
        dlg.WMTrayIcon(CConferenceDlg::WM_LBUTTONDOWN);
        QVERIFY(dlg.isVisible());
        QVERIFY(!(dlg.windowState() & Qt::WindowMinimized));
        // Back in the bottom-right corner of the work area.
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        QCOMPARE(dlg.frameGeometry().bottomRight(), area.bottomRight());

        button(dlg, 1032)->click();
        QVERIFY(!dlg.isVisible());
        QCOMPARE(finished.count(), 0);

        dlg.show();
        button(dlg, 1031)->click();
        QCOMPARE(finished.count(), 1);
    }

    void failedStartDisablesTheCallButtons()
    {
        QUdpSocket holder;
        QVERIFY(holder.bind(QHostAddress::AnyIPv4, 0));
        CConferenceDlg dlg(options(holder.localPort()));
        QCOMPARE(messages, QStringList{QStringLiteral("Video system initialization error!")});
        for (int id : {1000, 1001, 1002, 1003, 1024})
            QVERIFY2(!button(dlg, id)->isEnabled(), qPrintable(QString::number(id)));
        for (int id : {1022, 1032, 1031})
            QVERIFY(button(dlg, id)->isEnabled());
        dlg.show();
        QCOMPARE(entries(dlg).size(), 2);
    }

    void appletsNeedASession()
    {
        CConferenceDlg dlg(options());
        // Without a session neither applet starts, and nothing is shown.
        button(dlg, 1024)->click();
        button(dlg, 1001)->click();
        QVERIFY(!dlg.whiteBoard());
        for (auto applet : {rtc::RTCTA_WHITEBOARD, rtc::RTCTA_APPSHARING})
            QVERIFY(!dlg.rtcClient()->isT120AppletRunning(applet));
        QCOMPARE(messages, QStringList{});
    }

    void whiteBoardDrawsWhatItReadsAndDropsTheRest_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QPoint>("dark");  // a point the line leaves dark; (-1, -1): none
        QTest::newRow("line") << QStringLiteral("line;#000000;6;10;10;100;10") << QPoint(50, 10);
        QTest::newRow("off the canvas is clamped")
            << QStringLiteral("line;#000000;6;-50;200;5000;200") << QPoint(479, 200);
        QTest::newRow("text") << QStringLiteral("text;#000000;20;100;WWWW;with;semicolons") << QPoint(-2, -2);
        QTest::newRow("bad colour") << QStringLiteral("line;black-ish;6;10;10;100;10") << QPoint(-1, -1);
        QTest::newRow("bad number") << QStringLiteral("line;#000000;6;10;x;100;10") << QPoint(-1, -1);
        QTest::newRow("short") << QStringLiteral("line;#000000;6;10;10") << QPoint(-1, -1);
        QTest::newRow("unknown") << QStringLiteral("fill;#000000") << QPoint(-1, -1);
    }

    void whiteBoardDrawsWhatItReadsAndDropsTheRest()
    {
        QFETCH(QString, line);
        QFETCH(QPoint, dark);
        QStringList sent;
        CWhiteBoardDlg board(QStringLiteral("sip:10.0.0.2"), [&](const QString &l) { sent << l; });
        board.apply(line);
        const QImage &picture = board.canvas()->picture();
        int darkPixels = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                darkPixels += qGray(picture.pixel(x, y)) < 128;
        if (dark == QPoint(-1, -1))
            QCOMPARE(darkPixels, 0);
        else
            QVERIFY(darkPixels > 0);
        if (dark.x() >= 0)
            QVERIFY(qGray(picture.pixel(dark)) < 128);
        // What comes from the colleague is not sent back; "clear" empties the canvas.
        QVERIFY(sent.isEmpty());
        board.apply(QStringLiteral("clear"));
        QCOMPARE(picture.pixel(dark.x() >= 0 ? dark : QPoint(0, 0)), QColor(Qt::white).rgb());
    }

    void incomingCallPromptsAndASecondIsBusy()
    {
        CConferenceDlg dlg(options());
        dlg.show();
        int prompts = 0;
        answerNextPrompt<CIncomingCallDlg>(QStringLiteral("IDOK"), &prompts);
        SippPeer caller;
        caller.start(SippPort, {QStringLiteral("-sf"),
                                caller.scenario(QStringLiteral("call"), SippPeer::inviteExpecting(200, 4000)),
                                QStringLiteral("127.0.0.1:%1").arg(ParlexPort)});
        QTRY_VERIFY_WITH_TIMEOUT(dlg.callInProgress(), Patience);
        QCOMPARE(prompts, 1);
        QVERIFY(dlg.callWindow()->isVisible());
        QCOMPARE(dlg.callWindow()->windowTitle(), QStringLiteral("Video and audio request"));

        // A second caller meanwhile (the listed colleague at 127.0.0.2) is busy, without a prompt.
        SippPeer second;
        second.start(SecondSippPort,
                     {QStringLiteral("-sf"), second.scenario(QStringLiteral("call"), SippPeer::inviteExpecting(486)),
                      QStringLiteral("127.0.0.1:%1").arg(ParlexPort)},
                     20, QStringLiteral("127.0.0.2"));
        QTRY_VERIFY_WITH_TIMEOUT(second.finished(), Patience);
        QVERIFY2(second.exitCode() == 0, qPrintable(second.messages()));
        QCOMPARE(prompts, 1);

        // "Video Request" during the call is refused locally; a chat is allowed.
        button(dlg, 1000)->click();
        QCOMPARE(messages, QStringList{QStringLiteral("An audio/video call is in progress!")});

        // The caller hangs up: the call is over.
        QTRY_VERIFY_WITH_TIMEOUT(caller.finished(), Patience);
        QVERIFY2(caller.exitCode() == 0, qPrintable(caller.messages()));
        QTRY_VERIFY_WITH_TIMEOUT(!dlg.callInProgress(), Patience);
        QTRY_VERIFY_WITH_TIMEOUT(!dlg.callWindow(), Patience);
    }

    void refusedCallLeavesNothingBusy()
    {
        CConferenceDlg dlg(options());
        dlg.show();
        for (int round = 0; round < 2; ++round) {
            int prompts = 0;
            answerNextPrompt<CIncomingCallDlg>(QStringLiteral("IDCANCEL"), &prompts);
            SippPeer caller;
            caller.start(SippPort, {QStringLiteral("-sf"),
                                    caller.scenario(QStringLiteral("call"), SippPeer::inviteExpecting(603)),
                                    QStringLiteral("127.0.0.1:%1").arg(ParlexPort)});
            QTRY_VERIFY_WITH_TIMEOUT(caller.finished(), Patience);
            QVERIFY2(caller.exitCode() == 0, qPrintable(caller.messages()));
            QCOMPARE(prompts, 1);
            QVERIFY(!dlg.callInProgress());
        }
    }

    void whileThePromptIsOpenASecondCallIsBusy()
    {
        CConferenceDlg dlg(options());
        dlg.show();
        SippPeer caller, second;
        bool secondStarted = false;
        int mostPrompts = 0;
        // The prompt runs a loop of its own; this watch runs in it. Once the prompt is open the
        // colleague at 127.0.0.2 calls too, and only when that call has ended is the prompt
        // answered.
        auto *watch = new QTimer(&dlg);
        watch->setInterval(50);
        connect(watch, &QTimer::timeout, &dlg, [&] {
            const auto windows = QApplication::topLevelWidgets();
            mostPrompts = std::max(mostPrompts, int(std::count_if(windows.begin(), windows.end(), [](QWidget *w) {
                                       return qobject_cast<CIncomingCallDlg *>(w) && w->isVisible();
                                   })));
            auto *prompt = qobject_cast<CIncomingCallDlg *>(QApplication::activeModalWidget());
            if (!prompt)
                return;
            if (!secondStarted) {
                secondStarted = true;
                second.start(SecondSippPort,
                             {QStringLiteral("-sf"),
                              second.scenario(QStringLiteral("call"), SippPeer::inviteExpecting(486)),
                              QStringLiteral("127.0.0.1:%1").arg(ParlexPort)},
                             20, QStringLiteral("127.0.0.2"));
            } else if (second.finished()) {
                watch->stop();
                prompt->findChild<QPushButton *>(QStringLiteral("IDCANCEL"))->click();
            }
        });
        watch->start();
        caller.start(SippPort,
                     {QStringLiteral("-sf"), caller.scenario(QStringLiteral("call"), SippPeer::inviteExpecting(603)),
                      QStringLiteral("127.0.0.1:%1").arg(ParlexPort)});
        QTRY_VERIFY_WITH_TIMEOUT(caller.finished(), 2 * Patience);
        QVERIFY(secondStarted);
        QVERIFY2(second.exitCode() == 0, qPrintable(second.messages()));
        QVERIFY2(caller.exitCode() == 0, qPrintable(caller.messages()));
        QCOMPARE(mostPrompts, 1);
        QVERIFY(!dlg.callInProgress());
    }

    void callsAndMessagesFromUnlistedAddressesAreDeclinedUnseen()
    {
        CConferenceDlg dlg(options());
        dlg.show();
        int prompts = 0;
        answerNextPrompt<CIncomingCallDlg>(QStringLiteral("IDOK"), &prompts);
        const QString target = QStringLiteral("127.0.0.1:%1").arg(ParlexPort);
        // 127.0.0.3 is nobody's address; its From claims the listed colleague at 127.0.0.2.
        const QString listedFrom = QStringLiteral("sip:sipp@127.0.0.2:%1").arg(SecondSippPort);
        SippPeer call, text;
        call.start(SecondSippPort,
                   {QStringLiteral("-sf"), call.scenario(QStringLiteral("call"), SippPeer::inviteExpecting(603)), target},
                   20, QStringLiteral("127.0.0.3"));
        QTRY_VERIFY_WITH_TIMEOUT(call.finished(), Patience);
        QVERIFY2(call.exitCode() == 0, qPrintable(call.messages()));
        text.start(SecondSippPort,
                   {QStringLiteral("-sf"),
                    text.scenario(QStringLiteral("msg"),
                                  SippPeer::textMessage(QStringLiteral("(Sales)Wang;hi"), 603, listedFrom)),
                    target},
                   20, QStringLiteral("127.0.0.3"));
        QTRY_VERIFY_WITH_TIMEOUT(text.finished(), Patience);
        QVERIFY2(text.exitCode() == 0, qPrintable(text.messages()));
        QCOMPARE(prompts, 0);
        QVERIFY(!dlg.callWindow());
        QVERIFY(!dlg.chatWindow());
        // The prompt's answerer is still waiting; a listed caller ends it.
        SippPeer listed;
        listed.start(SippPort, {QStringLiteral("-sf"),
                                listed.scenario(QStringLiteral("call"), SippPeer::inviteExpecting(200, 500)), target});
        QTRY_VERIFY_WITH_TIMEOUT(listed.finished(), Patience);
        QCOMPARE(prompts, 1);
    }

    void outgoingCallThatEndsUnansweredIsNoLongerInProgress_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("busy") << 486;
        QTest::newRow("refused") << 603;
    }
    void outgoingCallThatEndsUnansweredIsNoLongerInProgress()
    {
        QFETCH(int, answer);
        CConferenceDlg dlg(options());
        dlg.show();
        QCOMPARE(dlg.callTarget(), QStringLiteral("127.0.0.1:%1").arg(SippPort));
        for (int round = 0; round < 2; ++round) {
            SippPeer callee;
            callee.start(SippPort,
                         {QStringLiteral("-sf"), callee.scenario(QStringLiteral("uas"), SippPeer::answerWith(answer))});
            button(dlg, 1000)->click();
            QVERIFY(dlg.callWindow());
            QTRY_VERIFY_WITH_TIMEOUT(callee.finished(), Patience);
            QVERIFY2(callee.exitCode() == 0, qPrintable(callee.messages()));
            QTRY_VERIFY_WITH_TIMEOUT(!dlg.callWindow(), Patience);
            QVERIFY(!dlg.callInProgress());
        }
        QVERIFY(messages.isEmpty());
    }

    void incomingChatOpensTheChatWindow()
    {
        CConferenceDlg dlg(options());
        dlg.show();
        SippPeer sender;
        sender.start(SippPort,
                     {QStringLiteral("-sf"),
                      sender.scenario(QStringLiteral("msg"), SippPeer::message(QStringLiteral("(Sales)Li;hello"))),
                      QStringLiteral("127.0.0.1:%1").arg(ParlexPort)});
        QTRY_VERIFY_WITH_TIMEOUT(dlg.chatWindow() && dlg.chatWindow()->isVisible(), Patience);
        QVERIFY(dlg.chatWindow()->session());
        QCOMPARE(dlg.chatWindow()->session()->type(), rtc::RTCST_IM);
        QVERIFY(!dlg.callInProgress());
        QTRY_VERIFY_WITH_TIMEOUT(sender.finished(), Patience);

        // "Text chat" with a contact selected names the chat after it.
        list(dlg)->setCurrentRow(0);
        button(dlg, 1002)->click();
        QCOMPARE(dlg.chatWindow()->windowTitle(), QStringLiteral("Chat with (销售部)李四"));
    }

    void chatFromAnIndependentPeerShowsItsTypingAndItsMessage()
    {
        // Chat addresses carry no port: the colleagues are told apart by their addresses.
        writeBlock(QStringLiteral("(销售部)张三;销售部;李四;127.0.0.1;Sales;Wang;127.0.0.2"));
        CConferenceDlg dlg(options());
        dlg.show();
        // The listed colleague (李四 at sipp's address) writes, types, and writes a text with ";".
        auto peer = [](SippPeer &sipp, const QString &scenario) {
            sipp.start(SippPort, {QStringLiteral("-sf"), sipp.scenario(QStringLiteral("peer"), scenario),
                                  QStringLiteral("127.0.0.1:%1").arg(ParlexPort)});
        };
        SippPeer first, typing, second;
        peer(first, SippPeer::message(QStringLiteral("(Sales)Li;hello")));
        QTRY_VERIFY_WITH_TIMEOUT(dlg.chatWindow() && dlg.chatWindow()->isVisible(), Patience);
        CChatDlg *chat = dlg.chatWindow();
        QCOMPARE(chat->windowTitle(), QStringLiteral("Chat with (销售部)李四"));
        QTRY_COMPARE_WITH_TIMEOUT(chat->lines().size(), 3, Patience);
        // The identity shown is the list's entry for the address, not the one the text claims.
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d  \\(销售部\\)李四 said:$"))
                     .match(chat->lines()[0])
                     .hasMatch(),
                 qPrintable(chat->lines()[0]));
        QCOMPARE(chat->lines().mid(1), (QStringList{QStringLiteral("   hello"), QString()}));
        QTRY_VERIFY_WITH_TIMEOUT(first.finished(), Patience);

        peer(typing, SippPeer::typing(QStringLiteral("active")));
        QTRY_COMPARE_WITH_TIMEOUT(chat->statusText(), QStringLiteral("The other is typing ..."), Patience);
        QTRY_VERIFY_WITH_TIMEOUT(typing.finished(), Patience);
        peer(second, SippPeer::message(QStringLiteral("(Sales)Li;你好;世界")));
        QTRY_COMPARE_WITH_TIMEOUT(chat->lines().size(), 6, Patience);
        QCOMPARE(chat->lines().mid(4), (QStringList{QStringLiteral("   你好;世界"), QString()}));
        // Its message ends the typing notice.
        QCOMPARE(chat->statusText(), QStringLiteral("State"));
        QTRY_VERIFY_WITH_TIMEOUT(second.finished(), Patience);
        QCOMPARE(second.exitCode(), 0);

        // The colleague at 127.0.0.2 writes with a From that names 李四's address: the message
        // shows under Wang, the colleague it came from, and the chat shown (and its caption, and
        // where a reply goes) is now the one with Wang.
        SippPeer other;
        other.start(SecondSippPort,
                    {QStringLiteral("-sf"),
                     other.scenario(QStringLiteral("msg"),
                                    SippPeer::textMessage(QStringLiteral("(销售部)李四;hi"), 200,
                                                          QStringLiteral("sip:sipp@127.0.0.1:%1").arg(SippPort))),
                     QStringLiteral("127.0.0.1:%1").arg(ParlexPort)},
                    20, QStringLiteral("127.0.0.2"));
        QTRY_COMPARE_WITH_TIMEOUT(chat->lines().size(), 9, Patience);
        QVERIFY2(chat->lines()[6].endsWith(QStringLiteral("  (Sales)Wang said:")), qPrintable(chat->lines()[6]));
        QCOMPARE(chat->lines()[7], QStringLiteral("   hi"));
        QCOMPARE(chat->windowTitle(), QStringLiteral("Chat with (Sales)Wang"));
        const auto peers = chat->session()->participants();
        QVERIFY(!peers.empty());
        QCOMPARE(CConferenceDlg::hostOfUri(peers.front()->Source), QStringLiteral("127.0.0.2"));
        QTRY_VERIFY_WITH_TIMEOUT(other.finished(), Patience);
        QCOMPARE(other.exitCode(), 0);
    }

    void typingInTheChatWindowShowsOnTheOtherSide()
    {
        // B listens on the SIP port itself, since chat rooms address a colleague by host alone.
        writeBlock(QStringLiteral("(销售部)张三;市场部;乙;127.0.0.1"));
        CConferenceDlg a(options());
        a.show();
        CConferenceDlg b(options(5060));
        b.show();
        button(a, 1002)->click();
        QVERIFY(a.chatWindow());
        a.chatWindow()->findChild<QPlainTextEdit *>(QStringLiteral("Edit1018"))->setPlainText(QStringLiteral("你好"));
        QTRY_VERIFY_WITH_TIMEOUT(b.chatWindow() && b.chatWindow()->isVisible(), Patience);
        QTRY_COMPARE_WITH_TIMEOUT(b.chatWindow()->statusText(), QStringLiteral("The other is typing ..."), Patience);
        a.chatWindow()->findChild<QPushButton *>(QStringLiteral("Button1019"))->click();
        QTRY_COMPARE_WITH_TIMEOUT(b.chatWindow()->lines().size(), 3, Patience);
        QCOMPARE(b.chatWindow()->lines()[1], QStringLiteral("   你好"));
        QCOMPARE(b.chatWindow()->statusText(), QStringLiteral("State"));
    }

    void chatWindowSendsWholeCharactersAndShowsItsOwnLines()
    {
        CChatDlg chat;
        chat.SetLocalDisplayName(QStringLiteral("(销售部)张三"));
        auto *input = chat.findChild<QPlainTextEdit *>(QStringLiteral("Edit1018"));
        auto *send = chat.findChild<QPushButton *>(QStringLiteral("Button1019"));
        send->click();  // nothing typed: nothing shown
        QVERIFY(chat.lines().isEmpty());

        // The box takes 256 characters.
        input->setPlainText(QString(300, QLatin1Char('x')));
        QCOMPARE(input->toPlainText().size(), 256);
        send->click();
        QCOMPARE(chat.lines().size(), 3);
        QCOMPARE(chat.lines()[1], QStringLiteral("   ") + QString(255, QLatin1Char('x')));
        QVERIFY(chat.lines()[0].endsWith(QStringLiteral("  I said:")));
        QVERIFY(input->toPlainText().isEmpty());

        // 255 bytes of GBK hold 127 Chinese characters: the 128th is not split.
        input->setPlainText(QString(200, QChar(0x4E2D)));
        send->click();
        QCOMPARE(chat.lines()[4], QStringLiteral("   ") + QString(127, QChar(0x4E2D)));

        // A received body longer than 255 bytes is cut at a whole character too; a body without
        // ";" is all sender.
        CRtcParticipant nobody;
        chat.ShowIncoming(nobody, {}, QStringLiteral("(IT)Li;") + QString(200, QChar(0x6587)));
        QCOMPARE(chat.lines()[7], QStringLiteral("   ") + QString(124, QChar(0x6587)));
        chat.ShowIncoming(nobody, {}, QStringLiteral("no separator"));
        QVERIFY(chat.lines()[9].endsWith(QStringLiteral("  no separator said:")));
        QCOMPARE(chat.lines()[10], QStringLiteral("   "));

        chat.findChild<QPushButton *>(QStringLiteral("Button1021"))->click();
        QVERIFY(chat.lines().isEmpty());
        // Esc keeps the window.
        chat.show();
        QTest::keyClick(&chat, Qt::Key_Escape);
        QVERIFY(chat.isVisible());
    }

    void callWindowControlsTheClientsVolumeAndMute()
    {
        CRtcClient client(options(SecondParlexPort).rtc);
        QVERIFY(client.initialize());
        QPointer<CCallDlg> window = new CCallDlg;
        window->show();
        window->SetClient(&client);
        auto *speaker = window->findChild<QSlider *>(QStringLiteral("Slider1011"));
        auto *microphone = window->findChild<QSlider *>(QStringLiteral("Slider1012"));
        auto *micMute = window->findChild<QCheckBox *>(QStringLiteral("Check1014"));
        QCOMPARE(speaker->maximum(), 65535);
        const bool speakerShown = client.mediaCapabilities() & rtc::RTCMT_AUDIO_RECEIVE;

        // A slider applies its position when the user lets go of it, not while it moves.
        int volume = -1;
        speaker->setValue(1000);
        QVERIFY(client.volume(rtc::RTCAD_SPEAKER, &volume));
        QVERIFY(volume != 1000);
        emit speaker->sliderReleased();
        QVERIFY(client.volume(rtc::RTCAD_SPEAKER, &volume));
        QCOMPARE(volume, 1000);

        // Mute disables its slider and mutes the device; unchecking undoes both.
        micMute->click();
        bool muted = false;
        QVERIFY(client.audioMuted(rtc::RTCAD_MICROPHONE, &muted));
        QVERIFY(muted);
        QVERIFY(!microphone->isEnabled());
        micMute->click();
        QVERIFY(client.audioMuted(rtc::RTCAD_MICROPHONE, &muted));
        QVERIFY(!muted);
        QVERIFY(microphone->isEnabled());

        // A change made elsewhere moves the slider of its own device.
        QVERIFY(client.setVolume(rtc::RTCAD_SPEAKER, 40000));
        window->OnClientChange(rtc::RTCCET_VOLUME_CHANGE);
        if (speakerShown)
            QCOMPARE(speaker->value(), 40000);

        // A meter without new levels falls back to silence.
        window->SetLevel(rtc::RTCAD_SPEAKER, 70);
        window->SetLevel(7, 50);
        QCOMPARE(window->level(rtc::RTCAD_SPEAKER), 70);
        QTRY_COMPARE_WITH_TIMEOUT(window->level(rtc::RTCAD_SPEAKER), 0, 30000);

        // Esc keeps the window; "Disconnect" hides it, and the media's end destroys it.
        QTest::keyClick(window, Qt::Key_Escape);
        QVERIFY(window->isVisible());
        window->findChild<QPushButton *>(QStringLiteral("IDOK"))->click();
        QVERIFY(!window->isVisible());
        window->OnMediaChange(rtc::RTCMT_AUDIO_SEND, rtc::RTCMET_STOPPED, 0);
        QVERIFY(window);
        window->OnMediaChange(rtc::RTCMT_VIDEO_RECEIVE, rtc::RTCMET_STOPPED, 0);
        QTRY_VERIFY_WITH_TIMEOUT(!window, 30000);
    }

    void shareStartsAndEndsWhileTheWindowAnswers()
    {
        FakeVnc vnc;
        CConferenceDlg dlg(options());
        dlg.show();
        CRemoteAssistance *share = dlg.remoteAssistance();
        auto *status = dlg.findChild<QLabel *>(QStringLiteral("ShareStatus"));
        QVERIFY(status);
        QVERIFY(status->isHidden());
        // The colleague at an address of this machine where nobody listens for the offer.
        QVERIFY(share->share(QStringLiteral("sip:127.0.0.1:%1").arg(SippPort)));
        QCOMPARE(share->statusText(), QStringLiteral("Connecting"));
        QCOMPARE(status->text(), QStringLiteral("Connecting"));
        QVERIFY(status->isVisible());
        // The server has not told its port: the window answers all the same.
        QTRY_VERIFY_WITH_TIMEOUT(!vnc.args("server").isEmpty(), Patience);
        QVERIFY(windowAnswers(&dlg));
        QCOMPARE(share->port(), 0);
        QCOMPARE(share->statusText(), QStringLiteral("Connecting"));
        // It listens on the address toward the colleague, for the colleague's address alone, for
        // one viewer, and not past a minute without one.
        const QStringList args = vnc.args("server");
        const auto after = [&](const QString &option) { return args.value(args.indexOf(option) + 1); };
        QCOMPARE(after(QStringLiteral("-listen")), QStringLiteral("127.0.0.1"));
        QCOMPARE(after(QStringLiteral("-allow")), QStringLiteral("127.0.0.1"));
        QCOMPARE(after(QStringLiteral("-timeout")), QStringLiteral("60"));
        QCOMPARE(after(QStringLiteral("-rfbportv6")), QStringLiteral("-1"));
        for (const char *option : {"-noipv6", "-once", "-nevershared", "-dontdisconnect"})
            QVERIFY2(args.contains(QLatin1String(option)), option);

        vnc.open("server.port");
        QTRY_COMPARE_WITH_TIMEOUT(share->port(), 5999, Patience);
        QCOMPARE(share->statusText(), QString());
        QVERIFY(status->isHidden());

        // The end: asked for, and under way while the server takes its time.
        share->stop();
        QCOMPARE(share->statusText(), QStringLiteral("Disconnecting"));
        QVERIFY(windowAnswers(&dlg));
        QVERIFY(share->running());
        QCOMPARE(status->text(), QStringLiteral("Disconnecting"));
        vnc.open("server.end");
        QTRY_VERIFY_WITH_TIMEOUT(!share->running(), Patience);
        QCOMPARE(share->statusText(), QString());
        QVERIFY(status->isHidden());
    }

    void programEndsWhileAShareStarts()
    {
        FakeVnc vnc;
        auto dlg = std::make_unique<CConferenceDlg>(options());
        dlg->show();
        QVERIFY(dlg->remoteAssistance()->share(QStringLiteral("sip:127.0.0.1:%1").arg(SippPort)));
        QTRY_VERIFY_WITH_TIMEOUT(!vnc.args("server").isEmpty(), Patience);
        // The server still starting (and slow to end) goes with the program, which ends cleanly.
        dlg.reset();
    }

    void offersAreAskedOnceWhileTheEngineRuns()
    {
        FakeVnc vnc;
        CConferenceDlg dlg(options());
        dlg.show();
        const QString target = QStringLiteral("127.0.0.1:%1").arg(ParlexPort);
        // One MESSAGE from the listed colleague at `from`; sipp's code: 0 when it was answered 200.
        auto send = [&](const QString &contentType, const QString &body, quint16 port = SippPort,
                        const QString &from = QStringLiteral("127.0.0.1")) {
            SippPeer sipp;
            sipp.start(port,
                       {QStringLiteral("-sf"),
                        sipp.scenario(QStringLiteral("msg"), SippPeer::message(body, contentType)), target},
                       20, from);
            if (!QTest::qWaitFor([&] { return sipp.finished(); }, Patience))
                return -1;
            return sipp.exitCode();
        };
        const QString applet = QStringLiteral("application/x-parlex-applet");
        // Five offers in a row from one colleague: one question, about the newest.
        for (int i = 0; i < 5; ++i)
            QCOMPARE(send(applet, QStringLiteral("1;offer;%1;secret%2").arg(5901 + i).arg(i)), 0);
        QTRY_VERIFY_WITH_TIMEOUT(dlg.remoteAssistance()->question(), Patience);
        // While it is open, a chat message is taken and shown, and an offer from another
        // colleague is refused without a question.
        QCOMPARE(send(QStringLiteral("text/plain;charset=UTF-8"), QStringLiteral("(销售部)李四;hello")), 0);
        QTRY_VERIFY_WITH_TIMEOUT(dlg.chatWindow() && dlg.chatWindow()->lines().size() == 3, Patience);
        QCOMPARE(send(applet, QStringLiteral("1;offer;5911;other"), SecondSippPort, QStringLiteral("127.0.0.2")), 0);
        QVERIFY(windowAnswers(&dlg));
        QCOMPARE(openQuestions(), 1);
        QMessageBox *question = dlg.remoteAssistance()->question();
        QVERIFY(question->text().startsWith(QStringLiteral("127.0.0.1 offers to share the screen")));

        // "Yes" views the newest offer.
        question->findChild<QPushButton *>(QStringLiteral("Yes"))->click();
        QTRY_VERIFY_WITH_TIMEOUT(!vnc.args("viewer").isEmpty(), Patience);
        QCOMPARE(vnc.args("viewer"), (QStringList{QStringLiteral("127.0.0.1::5905"), QStringLiteral("secret4")}));
        QCOMPARE(openQuestions(), 0);
        // While the viewer runs, another offer is refused without a question.
        QCOMPARE(send(applet, QStringLiteral("1;offer;5912;again")), 0);
        QVERIFY(windowAnswers(&dlg));
        QVERIFY(!dlg.remoteAssistance()->question());
        QCOMPARE(openQuestions(), 0);
        // The colleague ends its share: the viewer ends.
        QCOMPARE(send(applet, QStringLiteral("1;end")), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!dlg.remoteAssistance()->running(), Patience);
    }

    void levelPercentages()
    {
        QCOMPARE(CConferenceDlg::levelPercent(5, 5, 5), 0);
        QCOMPARE(CConferenceDlg::levelPercent(50, 0, 100), 50);
        QCOMPARE(CConferenceDlg::levelPercent(3, 1, 5), 50);
        QCOMPARE(CConferenceDlg::levelPercent(65535, 0, 65535), 100);
    }
};

QTEST_MAIN(DialogTest)
#include "dialog_test.moc"
