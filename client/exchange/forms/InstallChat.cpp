/*
 * Builds the chat's engines and pages and wires them to the main window's menus, launch entries,
 * timer and closing steps. One ChatComponents object, a child of the window, holds the engines;
 * the pages sit on the window's panels and use them by reference. A static QPointer to that object
 * serves the accessors and the closing steps and turns null once the window has destroyed it. The
 * status routine lives in a static of its own, so it can be set before or after InstallChat.
 */
#include "client/exchange/forms/InstallChat.h"

#include "client/core/Globals.h"
#include "client/core/Lifecycle.h"
#include "client/core/TDataM.h"
#include "client/core/forms/Controls.h"
#include "client/core/forms/TmainFrm.h"
#include "client/exchange/Chat.h"
#include "client/exchange/Exchange.h"
#include "client/exchange/FileTransfer.h"
#include "client/exchange/Notification.h"
#include "client/exchange/forms/ChatPage.h"
#include "client/exchange/forms/LaunchEntry.h"
#include "client/exchange/forms/NotifyLabels.h"
#include "client/exchange/forms/ShortMessagePage.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

namespace {

// A waiting offer or a running send gets this long to end once the network is down.
constexpr int WorkerWaitMs = 5000;

std::function<void()> &messageStatusRoutine()
{
    static std::function<void()> routine;
    return routine;
}

// Everything the chat owns, as one child of the main window.
class ChatComponents : public QObject {
public:
    ChatComponents(TmainFrm &frame, const ChatOptions &options)
        : QObject(&frame), check(options.directory ? options.directory : StaffDirectoryFromDatabase()),
          chat(check, {options.chatPort, options.chatPort, options.commandPort}, this),
          transfer(std::make_shared<FileTransfer>(IdTCPClient1(), transferOptions())),
          messages(
              DataM->ADOConnection1, check,
              [this] {
                  if (messagePage)
                      messagePage->messageArrived();
              },
              this)
    {
        // A port that is taken leaves that socket closed; the rest of the program goes on.
        chat.bind();
        messages.bind(options.messagePort);
    }

    // The pages are children of the frame's panels, so they may already be gone when this runs.
    // The QPointers are null in that case and the deletes do nothing.
    ~ChatComponents() override
    {
        // The pages use the engines below; they go first.
        delete page.data();
        delete messagePage.data();
    }

    static FileTransfer::Options transferOptions()
    {
        FileTransfer::Options o;
        // The folder is read when the transfer asks for it, so a savePath changed after the
        // installation is used.
        o.saveFolder = [] { return CurrentIdentity()->savePath; };
        o.announce = [](const QString &who) { ShowNotification(NotificationKind::FileOffer, who); };
        return o;
    }

    // The order of these members matters: check is built first because chat and messages receive
    // it, and the reverse order of destruction ends them before it.
    PeerCheck check;
    ChatService chat;
    std::shared_ptr<FileTransfer> transfer;
    ShortMessageReceiver messages;
    QPointer<ChatPage> page;
    QPointer<ShortMessagePage> messagePage;
};

QPointer<ChatComponents> &installed()
{
    static QPointer<ChatComponents> components;
    return components;
}

// Clicks on the short-message status line open the page.
class StatusLineClick : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A press alone does nothing; the release opens the page. The event then goes on to the
        // label, since the base filter does not consume it.
        if (event->type() == QEvent::MouseButtonRelease && installed() && installed()->messagePage)
            installed()->messagePage->Label115Click();
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

void InstallChat(TmainFrm &frame, const ChatOptions &options)
{
    auto *c = new ChatComponents(frame, options);
    installed() = c;
    RegisterFileTransferCommands(c->transfer);
    // destroyed is emitted by the QObject base destructor, when the members of c no longer exist,
    // so this handler captures nothing.
    QObject::connect(c, &QObject::destroyed, [] { UnregisterFileTransferCommands(); });

    // The pages make their widgets at their first showing.
    c->page = new ChatPage(frame, c->chat, *c->transfer, frame.page(QStringLiteral("Panel13")));
    c->messagePage = new ShortMessagePage(
        frame,
        [] {
            // The routine is looked up at each call, so one that is installed after the page was
            // made still runs, and an empty one is skipped.
            if (messageStatusRoutine())
                messageStatusRoutine()();
        },
        frame.page(QStringLiteral("Panel26")), options.messagePort);

    ChatPage *page = c->page;
    ShortMessagePage *messagePage = c->messagePage;
    // The page is the context object of the connection, so the notifications end when it is
    // destroyed.
    QObject::connect(&c->chat, &ChatService::received, page,
                     [](const QString &header) { ShowNotification(NotificationKind::Chat, header); });
    frame.setPageOpener(QStringLiteral("Panel13"), [page] { page->Image17Click(); });
    frame.setPageOpener(QStringLiteral("Panel26"), [messagePage] { messagePage->Image38Click(); });
    const QString network = QStringLiteral("leftPanel3");
    AddLaunchEntry(frame, network, "Image17", "Label47", QStringLiteral("Intranet chat"),
                   frame.style()->standardIcon(QStyle::SP_MessageBoxInformation), [page] { page->Image17Click(); });
    AddLaunchEntry(frame, network, "Image38", "Label113", QStringLiteral("Short Message"),
                   frame.style()->standardIcon(QStyle::SP_FileDialogDetailedView),
                   [messagePage] { messagePage->Image38Click(); });

    // "Send files" stands before "Show / Hide Window" in both menus.
    auto *trayItem = new QAction(QStringLiteral("Send files"), frame.pmPopIcon);
    trayItem->setObjectName(QStringLiteral("N147"));
    frame.pmPopIcon->insertAction(frame.N1, trayItem);
    auto *fileItem = new QAction(QStringLiteral("Send files"), frame.fileMenu);
    fileItem->setObjectName(QStringLiteral("N146"));
    frame.fileMenu->insertAction(frame.N76, fileItem);
    for (QAction *item : {trayItem, fileItem})
        QObject::connect(item, &QAction::triggered, page, &ChatPage::N147Click);

    // Each tick of the frame's timer does the same as a click on the page's "Refresh" button.
    QObject::connect(frame.Timer1, &QTimer::timeout, page, &ChatPage::Button137Click);
    if (frame.Label153) {
        frame.Label153->setCursor(Qt::PointingHandCursor);
        // The filter is a child of c, so it is deleted with the chat and the label then stops
        // calling it.
        frame.Label153->installEventFilter(new StatusLineClick(c));
    }

    // Both closing steps look up installed() when they run and do not capture c, so they do
    // nothing when the components are already gone.
    lifecycle::onClose(lifecycle::ClosePhase::RefuseFileOffer, [] {
        if (installed())
            installed()->transfer->Button222Click();
    });
    lifecycle::onClose(lifecycle::ClosePhase::StopNetwork, [] {
        if (!installed())
            return;
        // The workers get their time before the two datagram sockets are closed.
        installed()->transfer->waitForWorkers(WorkerWaitMs);
        installed()->chat.close();
        installed()->messages.close();
    });
}

ChatPage *chatPage()
{
    return installed() ? installed()->page.data() : nullptr;
}

ShortMessagePage *shortMessagePage()
{
    return installed() ? installed()->messagePage.data() : nullptr;
}

void SetUpdateMessageStatus(std::function<void()> routine)
{
    // An empty function removes the routine; later message events then leave the status line
    // alone.
    messageStatusRoutine() = std::move(routine);
}
