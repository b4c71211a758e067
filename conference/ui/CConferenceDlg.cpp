/*
 * Runs the main window: it lists the contacts read from a shared block, keeps the address to call,
 * and opens call, chat and whiteboard windows. The buttons start sessions through the RTC client,
 * while the client's events arrive as Qt events in event() and are passed by kind to handlers that
 * update those windows. The contact list also decides who may reach the user, since both incoming
 * requests and applet messages are checked against it. The client is set up once, during
 * construction; when that fails RtcClient stays empty and the handlers that need it do nothing.
 * Closing or minimising only hides the window, and OnExit or the client's finished cleanup ends
 * it.
 */
#include "conference/ui/CConferenceDlg.h"

#include "conference/ui/Prompts.h"
#include "conference/ui/TuningWizard.h"
#include "platform/ui/MessageBox.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cerrno>

// Set by OnInitDialog and cleared by the destructor, but only if it still points to the dialog
// being destroyed.
CConferenceDlg *g_pConferenceDlg = nullptr;

namespace {

// The main icon: a camera on a blue square.
QIcon conferenceIcon()
{
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0x2f, 0x5f, 0x9e));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(0, 0, 32, 32, 6, 6);
    p.setBrush(Qt::white);
    p.drawRoundedRect(5, 10, 15, 12, 2, 2);
    const QPointF lens[] = {{21, 16}, {28, 11}, {28, 21}};
    p.drawPolygon(lens, 3);
    // Painting has to end before the pixmap is handed to the icon.
    p.end();
    return QIcon(pm);
}

// The buttons that need the RTC client.
const int RtcButtons[] = {1000, 1001, 1002, 1003, 1024};

}  // namespace

// Builds the widgets, connects them and then runs OnInitDialog, which relies on them being there.
CConferenceDlg::CConferenceDlg(ConferenceOptions options, QWidget *parent)
    : QDialog(parent), options_(std::move(options))
{
    setObjectName(QStringLiteral("CConferenceDlg"));
    setWindowTitle(ConferenceTitle);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint);
    setFont(QFont(QStringLiteral("Arial"), 9));

    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(QStringLiteral("Contacts"), this);
    label->setObjectName(QStringLiteral("Static1017"));
    layout->addWidget(label);
    ContactList = new QListWidget(this);
    ContactList->setObjectName(QStringLiteral("ContactList"));
    ContactList->setAccessibleName(QStringLiteral("ContactList"));
    // A row's number is also the index of its contact in Contacts, so the list must keep the order
    // in which it was filled.
    ContactList->setSortingEnabled(false);
    label->setBuddy(ContactList);
    layout->addWidget(ContactList);
    ContactsNotice = new QLabel(this);
    ContactsNotice->setObjectName(QStringLiteral("ContactsNotice"));
    ContactsNotice->setWordWrap(true);
    ContactsNotice->hide();
    layout->addWidget(ContactsNotice);

    auto *grid = new QGridLayout;
    const struct {
        int id;
        const char *text;
        void (CConferenceDlg::*handler)();
    } buttons[] = {
        {1022, "Refresh Contacts", &CConferenceDlg::OnRefreshContacts},
        {1000, "Video Request", &CConferenceDlg::OnVideoRequest},
        {1003, "Video-conditioning", &CConferenceDlg::OnTuningWizard},
        {1001, "Remote Assistance", &CConferenceDlg::OnRemoteAssistance},
        {1024, "White Board", &CConferenceDlg::OnWhiteBoard},
        {1002, "Text chat", &CConferenceDlg::OnTextChat},
        {1032, "Hide Window", &CConferenceDlg::OnHideWindow},
        {1031, "Exit", &CConferenceDlg::OnExit},
    };
    int i = 0;
    for (const auto &b : buttons) {
        QPushButton *button = addButton(b.id, QString::fromLatin1(b.text));
        connect(button, &QPushButton::clicked, this, b.handler);
        // Two buttons to a row in the table's order: the fourth, i = 3, goes to row 1, column 1.
        grid->addWidget(button, i / 2, i % 2);
        ++i;
    }
    layout->addLayout(grid);
    // What the screen share is doing while it starts or ends.
    ShareStatus = new QLabel(this);
    // Its text is its name for a screen reader.
    ShareStatus->setObjectName(QStringLiteral("ShareStatus"));
    // The status is shown literally, even when it contains something that looks like markup.
    ShareStatus->setTextFormat(Qt::PlainText);
    ShareStatus->hide();
    layout->addWidget(ShareStatus);
    resize(260, 360);

    connect(ContactList, &QListWidget::currentRowChanged, this, [this] { OnContactSelChange(); });
    connect(ContactList, &QListWidget::itemDoubleClicked, this, [this] { OnTextChat(); });

    // Has to come last: it finds the buttons by name, connects ShareStatus and may show
    // ContactsNotice.
    OnInitDialog();
}

CConferenceDlg::~CConferenceDlg()
{
    // OnDestroy: the tray icon goes, the block is let go.
    if (TrayIcon)
        TrayIcon->hide();
    CloseContacts();
    // The windows go before the client, because they were given plain pointers to it.
    delete WhiteBoard;
    delete CallWindow;
    delete ChatWindow;
    RtcClient.reset();
    if (g_pConferenceDlg == this)
        g_pConferenceDlg = nullptr;
}

QPushButton *CConferenceDlg::addButton(int id, const QString &text)
{
    auto *b = new QPushButton(text, this);
    // OnInitDialog looks the buttons up by this name, for instance Button1000.
    b->setObjectName(QStringLiteral("Button%1").arg(id));
    // Enter does nothing in this dialog; no button is a default one.
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

// Brings up the client, the tray icon and the contact block. A failed client is not fatal: the
// buttons that need it are disabled, and refreshing, hiding and exiting still work. The list
// itself is filled later, when the window is first shown.
void CConferenceDlg::OnInitDialog()
{
    setWindowIcon(conferenceIcon());
    g_pConferenceDlg = this;

    if (!InitRtc()) {
        ui::message(this, QStringLiteral("Video system initialization error!"), ConferenceTitle);
        for (int id : RtcButtons)
            if (auto *b = findChild<QPushButton *>(QStringLiteral("Button%1").arg(id)))
                b->setEnabled(false);
    }

    TrayIcon = new QSystemTrayIcon(conferenceIcon(), this);
    TrayIcon->setObjectName(QStringLiteral("TrayIcon"));
    TrayIcon->setToolTip(ConferenceTitle);
    connect(TrayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            WMTrayIcon(WM_LBUTTONDOWN);
    });
    TrayIcon->show();

    // A missing block leaves the list empty until the next start.
    OpenContacts();

    // Read once, for placeBottomRight and ShowSessionWindow; it stays null when there is no
    // screen.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        WorkArea = screen->availableGeometry();
}

// --- Contacts ------------------------------------------------------------------------------------

bool CConferenceDlg::OpenContacts()
{
    if (ContactsView.openReadOnly(options_.linkmansName)) {
        ContactsNotice->hide();
        return true;
    }
    // A missing block leaves the list empty without a word; one somebody else made, whose
    // content is not velbo's, is refused and the user is told why nothing is listed.
    if (ContactsView.lastError() == EACCES) {
        // The notice shows the block's name without its leading slash.
        const QString name = options_.linkmansName.mid(options_.linkmansName.startsWith(QLatin1Char('/')) ? 1 : 0);
        ContactsNotice->setText(QStringLiteral("No contacts: the contact block \"%1\" belongs to another user "
                                               "or may be changed by others, and is not read.")
                                    .arg(name));
        ContactsNotice->show();
        // The text is passed as an argument, not as the format, so a percent sign in the block's
        // name does no harm.
        qWarning("%s", qPrintable(ContactsNotice->text()));
    }
    return false;
}

QString CConferenceDlg::contactsNotice() const
{
    // isHidden asks about the label itself. isVisible would also be false while the whole dialog
    // is hidden, and the notice would seem to be gone.
    return ContactsNotice->isHidden() ? QString() : ContactsNotice->text();
}

void CConferenceDlg::CloseContacts()
{
    ContactsView.close();
}

// Fills the list and Contacts from the block as it is now. When the block is not open it returns
// false and leaves both as they were.
bool CConferenceDlg::LoadContacts()
{
    if (!ContactsView.isOpen())
        return false;
    // Reads no more than the mapped size, and no more than LinkmansSize when the block is larger.
    const LinkmansContent content = ParseLinkmans(ContactsView.data(), std::min(ContactsView.size(), LinkmansSize));
    Contacts.clear();
    {
        // Rebuilding the list is no choice of the user's.
        const QSignalBlocker block(ContactList);
        ContactList->clear();
        ContactList->addItems(content.entries);
    }
    Contacts = content.contacts;
    LocalDisplayName = content.localDisplayName;
    // The first contact becomes the target only when none is set. A later reload keeps the target,
    // even one typed by the user.
    if (!HasCallTarget && !Contacts.empty()) {
        const QSignalBlocker block(ContactList);
        ContactList->setCurrentRow(0);
        SetTarget(Contacts[0].ipText());
    }
    return true;
}

// Reduces an address to its host by cutting from the front and then at the first closing mark.
// "<sip:user@host:5070;params>" gives "host", or "host:5070" with withPort. Text without any of
// these marks comes back trimmed but otherwise whole.
QString CConferenceDlg::hostOfUri(const QString &uri, bool withPort)
{
    // "sip:user@host:port;params", "sip:host" or a bare address.
    QString host = uri.trimmed();
    if (host.startsWith(QLatin1Char('<')))
        host = host.mid(1);
    if (host.startsWith(QStringLiteral("sip:"), Qt::CaseInsensitive))
        host = host.mid(4);
    if (const qsizetype at = host.indexOf(QLatin1Char('@')); at >= 0)
        host = host.mid(at + 1);
    const qsizetype end = host.indexOf(QRegularExpression(QString::fromLatin1(withPort ? "[;>]" : "[:;>]")));
    return end >= 0 ? host.left(end) : host;
}

// Gives the list's text for the contact at this address, or an empty text when there is none. It
// serves both as a name to show and as the test of who is a colleague, so a change here also
// changes who can call. The first match wins when two contacts share an address.
QString CConferenceDlg::contactEntryFor(const QString &uri) const
{
    // A contact's address is an IP, or an IP and a port where a colleague listens elsewhere.
    const QString host = hostOfUri(uri);
    // A contact stored as "host" matches whatever port the address carries, while one stored as
    // "host:5070" matches that port only.
    const QString hostPort = hostOfUri(uri, true);
    // Bounded by both sizes, since the contacts and the rows are filled in separate steps.
    for (std::size_t i = 0; i < Contacts.size() && int(i) < ContactList->count(); ++i)
        if (const QString ip = Contacts[i].ipText(); ip == host || ip == hostPort)
            return ContactList->item(int(i))->text();
    return {};
}

// Keeps at most 259 characters. An empty address counts as a target too, so the user is not asked
// again.
void CConferenceDlg::SetTarget(const QString &address)
{
    CallTarget = address.left(259);
    HasCallTarget = true;
}

void CConferenceDlg::OnContactSelChange()
{
    const int row = ContactList->currentRow();
    // The row is -1 when nothing is selected; the target then stays as it was.
    if (!Contacts.empty() && row >= 0 && row < int(Contacts.size()))
        SetTarget(Contacts[std::size_t(row)].ipText());
}

void CConferenceDlg::OnRefreshContacts()
{
    LoadContacts();
}

void CConferenceDlg::OnHideWindow()
{
    hide();
}

// --- Window rules --------------------------------------------------------------------------------

void CConferenceDlg::placeBottomRight()
{
    if (WorkArea.isNull())
        return;
    const QRect frame = frameGeometry();
    // Moves the window by the distance between the two bottom right corners, frame included. With
    // a work area ending at x = 1919 and a frame ending at 1000, it goes 919 to the right. A
    // negative distance brings back a window that sticks out.
    move(pos() + QPoint(WorkArea.right() - frame.right(), WorkArea.bottom() - frame.bottom()));
}

void CConferenceDlg::OnShowWindow()
{
    placeBottomRight();
    LoadContacts();
}

void CConferenceDlg::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Spontaneous events come from the window system, as when the user switches desktops; only the
    // program's own show places the window and reloads the contacts.
    if (!e->spontaneous())
        OnShowWindow();
}

void CConferenceDlg::hideEvent(QHideEvent *e)
{
    QDialog::hideEvent(e);
    // Hiding does the same work as showing, so the position and the contacts are also renewed on
    // the way to the tray.
    if (!e->spontaneous())
        OnShowWindow();
}

// The close button never ends the program: the event is refused and the window hidden. OnExit gets
// past this by calling done().
void CConferenceDlg::closeEvent(QCloseEvent *e)
{
    e->ignore();
    hide();
}

void CConferenceDlg::changeEvent(QEvent *e)
{
    QDialog::changeEvent(e);
    if (e->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized)) {
        // Minimising hides to the tray instead.
        setWindowState(windowState() & ~Qt::WindowMinimized);
        // Queued, so that the window is hidden only after the state change has been handled.
        QMetaObject::invokeMethod(this, &QWidget::hide, Qt::QueuedConnection);
    }
}

// Left empty so that accepting the dialog does not close it.
void CConferenceDlg::accept()
{
}

// Escape arrives here and hides the window, as closing it does.
void CConferenceDlg::reject()
{
    hide();
}

void CConferenceDlg::WMTrayIcon(int mouseMessage)
{
    if (mouseMessage != WM_LBUTTONDOWN)
        return;
    show();
    raise();
    activateWindow();
}

// Unlike the tray's click, this also lifts a minimised state before the window is shown.
void CConferenceDlg::WakeFromSecondStart()
{
    if (windowState() & Qt::WindowMinimized)
        setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

bool CConferenceDlg::event(QEvent *e)
{
    // The type is checked before the cast, which is valid for this event class only. The event
    // counts as handled whatever its handler does.
    if (e->type() == RtcEventMessage::WM_RTC_EVENT) {
        auto *message = static_cast<RtcEventMessage *>(e);
        OnRtcEvent(message->kind(), message->event());
        return true;
    }
    return QDialog::event(e);
}

// --- RTC -----------------------------------------------------------------------------------------

bool CConferenceDlg::InitRtc()
{
    RtcClient.reset();
    EventSink.reset();
    // Held locally until it listens, so a failure on the way leaves RtcClient empty instead of
    // half set up.
    auto client = std::make_unique<CRtcClient>(options_.rtc);
    if (!client->initialize())
        return false;
    client->setPreferredMediaTypes(rtc::RTCMT_ALL, true);
    if (!client->setEventFilter(rtc::RTCEF_CONFERENCE))
        return false;
    auto sink = CRtcEventSink::create();
    if (!sink->Advise(*client, this))
        return false;
    // Calls and messages come only from the colleagues of the contact list, as the command server
    // of velbo takes lines only from them; a request from anywhere else is declined unseen.
    client->setSourceFilter([this](const QString &source) {
        // The source is a bare address, and "sip:" gives it the form of a URI, which
        // contactEntryFor takes apart again. An empty source, one that could not be established,
        // is refused.
        return !source.isEmpty() && !contactEntryFor(QStringLiteral("sip:") + source).isEmpty();
    });
    // Listening starts only after the filter is in place, so no request can arrive unchecked.
    if (!client->setListenForIncomingSessions(rtc::RTCLM_BOTH))
        return false;
    EventSink = sink;
    RtcClient = std::move(client);
    // The three hooks tell whether the whiteboard is open, open it with the peer of the current
    // session, and close it.
    RtcClient->setAppletHooks(rtc::RTCTA_WHITEBOARD, {[this] { return !WhiteBoard.isNull(); },
                                                      [this] { return openWhiteBoard(sessionPeer(), true); },
                                                      [this] {
                                                          if (WhiteBoard)
                                                              WhiteBoard->close();
                                                      }});
    CRtcClient *rtc = RtcClient.get();
    RemoteAssistance = new CRemoteAssistance(
        this, [rtc](const QString &peer, const QString &line) { rtc->sendAppletData(peer, rtc::RTCTA_APPSHARING, line); },
        &CRtcClient::localAddressToward, this);
    // The label is the connection's context, so the connection ends with it. An empty text hides
    // the label and frees its place in the layout.
    connect(RemoteAssistance, &CRemoteAssistance::statusChanged, ShareStatus, [label = ShareStatus](const QString &text) {
        label->setText(text);
        label->setVisible(!text.isEmpty());
    });
    RtcClient->setAppletHooks(rtc::RTCTA_APPSHARING,
                              {[this] { return RemoteAssistance && RemoteAssistance->running(); },
                               [this] { return RemoteAssistance && RemoteAssistance->share(sessionPeer()); },
                               [this] {
                                   if (RemoteAssistance)
                                       RemoteAssistance->stop();
                               }});
    // The applets' messages arrive inside the engine's own handling of a message: they are
    // taken once it is done, so that nothing an applet does (opening a question, starting a
    // process) holds up the engine.
    connect(RtcClient.get(), &CRtcClient::appletData, this, &CConferenceDlg::OnAppletData, Qt::QueuedConnection);
    return true;
}

// The peer an applet is shared with: a running call comes before a chat, and the session's first
// participant is taken. Without a session or a participant the result is empty, and openWhiteBoard
// then refuses.
QString CConferenceDlg::sessionPeer() const
{
    const std::shared_ptr<CRtcSession> session = callInProgress() ? CallWindow->session()
                                                 : ChatWindow     ? ChatWindow->session()
                                                                  : nullptr;
    if (!session)
        return {};
    const auto peers = session->participants();
    return peers.empty() || !peers.front() ? QString() : peers.front()->UserURI;
}

// With tell set, the colleague is sent "open" so that the board appears there too. OnAppletData
// passes false when it answers such a message; otherwise the two sides would keep sending "open"
// to each other.
bool CConferenceDlg::openWhiteBoard(const QString &peerUri, bool tell)
{
    if (peerUri.isEmpty() || !RtcClient)
        return false;
    // The board sends its strokes to the peer it was created for. One that is already open is only
    // brought to the front and keeps that peer.
    if (!WhiteBoard) {
        CRtcClient *client = RtcClient.get();
        WhiteBoard = new CWhiteBoardDlg(
            peerUri,
            [client, peerUri](const QString &line) { client->sendAppletData(peerUri, rtc::RTCTA_WHITEBOARD, line); },
            this);
    }
    WhiteBoard->show();
    WhiteBoard->raise();
    if (tell)
        RtcClient->sendAppletData(peerUri, rtc::RTCTA_WHITEBOARD, QStringLiteral("open"));
    return true;
}

void CConferenceDlg::OnAppletData(int applet, const QString &peerUri, const QString &data)
{
    // Applets are shared with colleagues of the contact list only.
    if (contactEntryFor(peerUri).isEmpty())
        return;
    if (applet == rtc::RTCTA_APPSHARING && RemoteAssistance) {
        RemoteAssistance->received(peerUri, data);
        return;
    }
    if (applet != rtc::RTCTA_WHITEBOARD)
        return;
    // The colleague opened the whiteboard: it opens here too. Strokes go to the whiteboard open
    // with that colleague only.
    if (data == QLatin1String("open")) {
        if (!WhiteBoard)
            openWhiteBoard(peerUri, false);
        return;
    }
    // Compared without the port, since the same colleague's address may be written with one or
    // without.
    if (WhiteBoard && hostOfUri(WhiteBoard->peerUri()) == hostOfUri(peerUri))
        WhiteBoard->apply(data);
}

// The window's mere existence is not enough: it may have been made for a call that has not
// started, with its state still 0.
bool CConferenceDlg::callInProgress() const
{
    return CallWindow && CallWindow->GetSessionState() != 0;
}

// Opens a session to CallTarget and its window. A chat may start during a call, but a second call
// may not. The target must be set before, which ensureCallTarget sees to.
bool CConferenceDlg::StartSession(rtc::SessionType type)
{
    if (type != rtc::RTCST_IM && callInProgress()) {
        ui::message(this, QStringLiteral("An audio/video call is in progress!"));
        return false;
    }
    if (!RtcClient)
        return false;
    auto session = RtcClient->createSession(type);
    if (!session)
        return false;
    // When the address is not accepted the function returns before a window is opened, and its
    // hold on the session is dropped.
    if (!session->addParticipant(CallTarget))
        return false;
    return ShowSessionWindow(session, type);
}

// Shows the chat or call window, made new or used again, and binds it to the session. Both
// outgoing and incoming sessions come through here.
bool CConferenceDlg::ShowSessionWindow(const std::shared_ptr<CRtcSession> &session, rtc::SessionType type)
{
    QDialog *window = nullptr;
    if (type == rtc::RTCST_IM) {
        if (!ChatWindow)
            ChatWindow = new CChatDlg(this);
        window = ChatWindow;
    } else {
        window = ensureCallWindow();
    }
    // Top of the screen, right edge on the work area's right edge.
    window->adjustSize();
    // right() is the last column inside the area, hence the + 1: with a last column of 1919 and a
    // width of 300 the window starts at 1620 and ends at 1919. It is sized first because its width
    // is needed here.
    window->move(WorkArea.right() + 1 - window->frameGeometry().width(), 0);
    window->show();
    if (type == rtc::RTCST_IM) {
        ChatWindow->SetClient(RtcClient.get());
        ChatWindow->SetSession(session);
        ChatWindow->SetLocalDisplayName(LocalDisplayName);
        ChatWindow->SetContactNamer([this](const QString &uri) { return contactEntryFor(uri); });
        // The caption names the colleague whom the chat shown talks to, so that the user always
        // knows where a reply goes: the one at the address the chat came from.
        const auto peers = session->participants();
        if (!peers.empty() && peers.front()) {
            const QString entry = contactEntryFor(peers.front()->Source);
            // An address that belongs to no contact is shown as its bare host.
            ChatWindow->setWindowTitle(QStringLiteral("Chat with ")
                                       + (entry.isEmpty() ? hostOfUri(peers.front()->Source) : entry));
        }
    } else {
        CallWindow->SetClient(RtcClient.get());
        CallWindow->SetSession(session);
    }
    return true;
}

// Returns the present call window or makes one. When its call ends the pointer is cleared, so the
// next call gets a new window.
CCallDlg *CConferenceDlg::ensureCallWindow()
{
    if (!CallWindow) {
        CallWindow = new CCallDlg(this);
        connect(CallWindow, &CCallDlg::callEnded, this, [this] {
            CallWindow = nullptr;
            // The share ends with the call.
            if (RemoteAssistance)
                RemoteAssistance->stop();
        });
    }
    return CallWindow;
}

// False only when the user cancels the prompt; the callers then start nothing.
bool CConferenceDlg::ensureCallTarget()
{
    // Without a chosen contact the address is asked for once; after that prompt's OK there is
    // always a target, even an empty one.
    if (HasCallTarget)
        return true;
    CRemoteAddressDlg prompt(this);
    if (prompt.exec() != QDialog::Accepted)
        return false;
    SetTarget(prompt.address());
    return true;
}

void CConferenceDlg::OnVideoRequest()
{
    if (ensureCallTarget())
        StartSession(rtc::RTCST_PC_TO_PC);
}

void CConferenceDlg::OnTextChat()
{
    if (!ensureCallTarget())
        return;
    StartSession(rtc::RTCST_IM);
}

void CConferenceDlg::startApplet(rtc::T120Applet applet)
{
    // Started once: a second press shows the open whiteboard. The results are not shown.
    if (!RtcClient)
        return;
    // A second press on remote assistance while it runs changes nothing; only the whiteboard has a
    // window to bring forward.
    if (!RtcClient->isT120AppletRunning(applet)) {
        RtcClient->startT120Applet(applet);
    } else if (applet == rtc::RTCTA_WHITEBOARD && WhiteBoard) {
        WhiteBoard->show();
        WhiteBoard->raise();
        WhiteBoard->activateWindow();
    }
}

void CConferenceDlg::OnWhiteBoard()
{
    startApplet(rtc::RTCTA_WHITEBOARD);
}

void CConferenceDlg::OnRemoteAssistance()
{
    startApplet(rtc::RTCTA_APPSHARING);
}

void CConferenceDlg::OnTuningWizard()
{
    if (!RtcClient)
        return;
    CTuningWizardDlg wizard(*RtcClient, this);
    wizard.exec();
}

// The applets are stopped before the client prepares to shut down, and only then is the sink
// detached. EventSink owns nothing, so it is locked first and skipped when the sink is already
// gone.
void CConferenceDlg::OnExit()
{
    if (RtcClient) {
        RtcClient->stopT120Applets();
        RtcClient->prepareForShutdown();
        if (auto sink = EventSink.lock())
            sink->Unadvise(*RtcClient);
    }
    // done() ends the dialog directly, while accept(), reject() and closing are overridden to keep
    // it alive.
    done(QDialog::Accepted);
}

void CConferenceDlg::OnRtcEvent(rtc::EventKind kind, const std::shared_ptr<CRtcEvent> &event)
{
    // Each kind goes to its handler when the event is of that kind's class; others are skipped.
    switch (kind) {
    case rtc::RTCE_CLIENT:
        // The cast gives null both for another class and for an empty event, so neither reaches
        // the handler.
        if (auto *e = dynamic_cast<CRtcClientEvent *>(event.get()))
            OnClientEvent(*e);
        break;
    case rtc::RTCE_SESSION_STATE_CHANGE:
        if (auto *e = dynamic_cast<CRtcSessionStateChangeEvent *>(event.get()))
            OnSessionStateChange(*e);
        break;
    case rtc::RTCE_MEDIA:
        if (auto *e = dynamic_cast<CRtcMediaEvent *>(event.get()))
            OnMediaEvent(*e);
        break;
    case rtc::RTCE_INTENSITY:
        if (auto *e = dynamic_cast<CRtcIntensityEvent *>(event.get()))
            OnIntensityEvent(*e);
        break;
    case rtc::RTCE_MESSAGING:
        if (auto *e = dynamic_cast<CRtcMessagingEvent *>(event.get()))
            OnMessagingEvent(*e);
        break;
    }
}

void CConferenceDlg::OnClientEvent(const CRtcClientEvent &event)
{
    // The client has finished its cleanup: it is shut down, then released, and the dialog ends.
    // The return keeps the event from going on to the call window.
    if (event.EventType == rtc::RTCCET_ASYNC_CLEANUP_DONE) {
        if (RtcClient)
            RtcClient->shutdown();
        RtcClient.reset();
        done(QDialog::Accepted);
        return;
    }
    if (callInProgress())
        CallWindow->OnClientChange(event.EventType);
}

// An incoming session is either shown at once, for a chat, or put to the user, for a call. Other
// states only update the call window.
void CConferenceDlg::OnSessionStateChange(const CRtcSessionStateChangeEvent &event)
{
    const std::shared_ptr<CRtcSession> session = event.Session;
    if (!session)
        return;
    if (event.State != rtc::RTCSS_INCOMING) {
        if (CallWindow) {
            CallWindow->SetSessionState(event.State);
            // A call that ends before its media ever stopped (refused, busy, unreachable, or
            // never started) is over too: the call window must not keep counting it.
            if (event.State == rtc::RTCSS_DISCONNECTED && CallWindow->session() == session)
                CallWindow->EndCall();
        }
        return;
    }

    const rtc::SessionType type = session->type();
    if (type == rtc::RTCST_IM) {
        if (RtcClient)
            RtcClient->playRing(rtc::RTCRT_MESSAGE, true);
        // A chat needs no consent: its window opens right away, and the message itself follows
        // through OnMessagingEvent.
        if (ShowSessionWindow(session, rtc::RTCST_IM) && CallWindow)
            CallWindow->SetSessionState(rtc::RTCSS_INCOMING);
        return;
    }

    // A second call, while one runs or while the prompt of one is open, is busy: the prompt's
    // own loop handles events, and a second prompt would open over the first.
    if (callInProgress() || IncomingPromptOpen) {
        session->terminate(rtc::RTCTR_BUSY);
        return;
    }
    if (session->participants().empty())
        return;
    if (RtcClient)
        RtcClient->playRing(rtc::RTCRT_PHONE, true);
    CIncomingCallDlg prompt(this);
    // Set for exactly as long as the prompt's loop runs, because this method can be entered again
    // from inside it.
    IncomingPromptOpen = true;
    const int answer = prompt.exec();
    IncomingPromptOpen = false;
    if (answer != QDialog::Accepted) {
        session->terminate(rtc::RTCTR_REJECT);
        return;
    }
    // An answered call starts its media at once: its window (the local picture's) comes first.
    ensureCallWindow()->SetClient(RtcClient.get());
    // When answering fails the window made above is not shown, and ensureCallWindow hands it out
    // again for the next call.
    if (!session->answer())
        return;
    if (ShowSessionWindow(session, type) && CallWindow)
        CallWindow->SetSessionState(rtc::RTCSS_INCOMING);
}

void CConferenceDlg::OnMediaEvent(const CRtcMediaEvent &event)
{
    if (callInProgress())
        CallWindow->OnMediaChange(event.MediaType, event.EventType, event.EventReason);
}

// Places a level within its range using whole numbers, rounded toward zero: 20 between 10 and 40
// gives 1000 / 30 = 33. An empty range gives 0 instead of a division by zero.
int CConferenceDlg::levelPercent(int level, int minimum, int maximum)
{
    if (maximum == minimum)
        return 0;
    return (level - minimum) * 100 / (maximum - minimum);
}

void CConferenceDlg::OnIntensityEvent(const CRtcIntensityEvent &event)
{
    const int percent = levelPercent(event.Level, event.Min, event.Max);
    if (callInProgress())
        CallWindow->SetLevel(event.Direction, percent);
}

// Passes messages and typing states to the chat window, but does not open one: that is done when
// the session comes in or is started. Without a chat window, or without a participant to name, the
// event is dropped.
void CConferenceDlg::OnMessagingEvent(const CRtcMessagingEvent &event)
{
    if (!event.Participant)
        return;
    if (event.EventType == rtc::RTCMSET_MESSAGE) {
        if (ChatWindow)
            ChatWindow->ShowIncoming(*event.Participant, event.MessageHeader, event.Message);
    } else if (event.EventType == rtc::RTCMSET_STATUS) {
        if (ChatWindow)
            ChatWindow->ShowStatus(*event.Participant, event.UserStatus);
    }
}
