// The main dialog: contacts from a real shared-memory block, its window rules, and its calls and
// chats against sipp on loopback.

#include "conference/ui/CConferenceDlg.h"
#include "conference/ui/Prompts.h"
#include "platform/ansi/Ansi.h"
#include "platform/shm/SharedMemory.h"
#include "platform/ui/MessageBox.h"
#include "tests/conference/SippPeer.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QUdpSocket>
#include <QtTest>

#include <cstring>
#include <unistd.h>

namespace {

constexpr quint16 ParlexPort = 26060;
constexpr quint16 SippPort = 26070;
constexpr quint16 SecondSippPort = 26072;
constexpr int Patience = 15000;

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
    static QListWidget *list(const CConferenceDlg &dlg) { return dlg.findChild<QListWidget *>(QStringLiteral("ContactList")); }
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
        QTRY_VERIFY(!dlg.isVisible());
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
        QVERIFY(holder.bind(QHostAddress::AnyIPv4, ParlexPort + 5));
        CConferenceDlg dlg(options(ParlexPort + 5));
        QCOMPARE(messages, QStringList{QStringLiteral("Video system initialization error!")});
        for (int id : {1000, 1001, 1002, 1003, 1024})
            QVERIFY2(!button(dlg, id)->isEnabled(), qPrintable(QString::number(id)));
        for (int id : {1022, 1032, 1031})
            QVERIFY(button(dlg, id)->isEnabled());
        dlg.show();
        QCOMPARE(entries(dlg).size(), 2);
    }

    void appletsReportThatTheyAreMissing()
    {
        CConferenceDlg dlg(options());
        button(dlg, 1024)->click();
        button(dlg, 1001)->click();
        QCOMPARE(messages, (QStringList{QStringLiteral("The White Board applet is not available."),
                                        QStringLiteral("The Remote Assistance applet is not available.")}));
    }

    void incomingCallPromptsAndASecondIsBusy()
    {
        CConferenceDlg dlg(options());
        dlg.show();
        int prompts = 0;
        answerNextPrompt<CIncomingCallDlg>(QStringLiteral("IDOK"), &prompts);
        SippPeer caller;
        caller.start(SippPort, {QStringLiteral("-sf"), caller.scenario(QStringLiteral("call"), SippPeer::inviteExpecting(200, 4000)),
                                QStringLiteral("127.0.0.1:%1").arg(ParlexPort)});
        QTRY_VERIFY_WITH_TIMEOUT(dlg.callInProgress(), Patience);
        QCOMPARE(prompts, 1);
        QVERIFY(dlg.callWindow()->isVisible());
        QCOMPARE(dlg.callWindow()->windowTitle(), QStringLiteral("Video and audio request"));

        // A second caller meanwhile is busy, without a prompt.
        SippPeer second;
        second.start(SecondSippPort, {QStringLiteral("-sf"), second.scenario(QStringLiteral("call"), SippPeer::inviteExpecting(486)),
                                      QStringLiteral("127.0.0.1:%1").arg(ParlexPort)});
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
            caller.start(SippPort, {QStringLiteral("-sf"), caller.scenario(QStringLiteral("call"), SippPeer::inviteExpecting(603)),
                                    QStringLiteral("127.0.0.1:%1").arg(ParlexPort)});
            QTRY_VERIFY_WITH_TIMEOUT(caller.finished(), Patience);
            QVERIFY2(caller.exitCode() == 0, qPrintable(caller.messages()));
            QCOMPARE(prompts, 1);
            QVERIFY(!dlg.callInProgress());
        }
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
            callee.start(SippPort, {QStringLiteral("-sf"), callee.scenario(QStringLiteral("uas"), SippPeer::answerWith(answer))});
            QTest::qWait(300);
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
        sender.start(SippPort, {QStringLiteral("-sf"), sender.scenario(QStringLiteral("msg"), SippPeer::message(QStringLiteral("(Sales)Li;hello"))),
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
