#pragma once
// parlex's one main dialog: the contact list read from the "linkmans" block, the call and chat
// buttons, and the RTC client whose events it handles. It is never closed by Esc, Enter, the
// close box or minimising: all of these hide it to the tray, and only "Exit" ends the program.

#include "conference/contacts/Contacts.h"
#include "conference/rtc/RtcClient.h"
#include "conference/rtc/RtcEventSink.h"
#include "conference/ui/RemoteAssistance.h"
#include "conference/ui/SessionWindows.h"
#include "conference/ui/WhiteBoard.h"
#include "platform/shm/SharedMemory.h"

#include <QDialog>
#include <QPointer>
#include <QRect>

#include <memory>
#include <vector>

class QLabel;
class QListWidget;
class QPushButton;
class QSystemTrayIcon;

inline const QString ConferenceTitle = QStringLiteral("Quorvel Video Conferencing");

struct ConferenceOptions {
    QString linkmansName = SharedMemoryBlock::perUserName(QString::fromLatin1(LinkmansName));
    RtcClientOptions rtc;
};

class CConferenceDlg : public QDialog {
    Q_OBJECT
public:
    // Window messages the dialog answers.
    static constexpr int WM_TRAY_CALLBACK = 1025;  // WM_USER + 1
    static constexpr int WM_LBUTTONDOWN = 513;

    explicit CConferenceDlg(ConferenceOptions options = {}, QWidget *parent = nullptr);
    ~CConferenceDlg() override;

    // Contacts.
    QString LocalDisplayName;
    bool OpenContacts();
    bool LoadContacts();
    void CloseContacts();
    const std::vector<ContactRecord> &contacts() const { return Contacts; }
    // Why the list is empty when the block is there but refused (another user's); empty when
    // the block was opened or is missing.
    QString contactsNotice() const;
    // The contact list's entry for the address of a SIP URI ("sip:host:port" or with a user
    // part); empty when it is not listed.
    QString contactEntryFor(const QString &uri) const;
    // The host of a SIP URI ("sip:user@host:port;params"), with its port when asked for.
    static QString hostOfUri(const QString &uri, bool withPort = false);
    void SetTarget(const QString &address);
    const QString &callTarget() const { return CallTarget; }
    bool hasCallTarget() const { return HasCallTarget; }

    // Handlers of the controls.
    void OnContactSelChange();
    void OnRefreshContacts();
    void OnHideWindow();
    void OnVideoRequest();
    void OnRemoteAssistance();
    void OnTextChat();
    void OnTuningWizard();
    void OnWhiteBoard();
    void OnExit();

    // The tray callback: a left click shows the dialog and brings it to the front.
    void WMTrayIcon(int mouseMessage);
    // A second start of the program: restore, show and bring to the front.
    void WakeFromSecondStart();

    // RTC.
    bool InitRtc();
    bool StartSession(rtc::SessionType type);
    bool ShowSessionWindow(const std::shared_ptr<CRtcSession> &session, rtc::SessionType type);
    void OnRtcEvent(rtc::EventKind kind, const std::shared_ptr<CRtcEvent> &event);
    void OnClientEvent(const CRtcClientEvent &event);
    void OnSessionStateChange(const CRtcSessionStateChangeEvent &event);
    void OnMediaEvent(const CRtcMediaEvent &event);
    void OnIntensityEvent(const CRtcIntensityEvent &event);
    void OnMessagingEvent(const CRtcMessagingEvent &event);

    // A call is in progress while the call window exists with a non-zero session state.
    bool callInProgress() const;
    CRtcClient *rtcClient() const { return RtcClient.get(); }
    CCallDlg *callWindow() const { return CallWindow; }
    CChatDlg *chatWindow() const { return ChatWindow; }
    CWhiteBoardDlg *whiteBoard() const { return WhiteBoard; }
    CRemoteAssistance *remoteAssistance() const { return RemoteAssistance; }

    // A percentage of a level between its minimum and maximum (0 when they are equal).
    static int levelPercent(int level, int minimum, int maximum);

protected:
    bool event(QEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void changeEvent(QEvent *e) override;
    void accept() override;
    void reject() override;

private:
    void OnInitDialog();
    void OnShowWindow();
    void placeBottomRight();
    QPushButton *addButton(int id, const QString &text);
    bool ensureCallTarget();
    CCallDlg *ensureCallWindow();
    // The colleague of the current session: the call's, else the chat's; empty without one.
    QString sessionPeer() const;
    // Opens the whiteboard with the colleague (and tells the colleague's parlex when `tell`).
    bool openWhiteBoard(const QString &peerUri, bool tell);
    void OnAppletData(int applet, const QString &peerUri, const QString &data);
    // Starts the applet, or shows the open whiteboard; without a session nothing happens.
    void startApplet(rtc::T120Applet applet);

    ConferenceOptions options_;
    QListWidget *ContactList = nullptr;
    QLabel *ContactsNotice = nullptr;
    QLabel *ShareStatus = nullptr;
    QRect WorkArea;
    QString CallTarget;
    bool HasCallTarget = false;
    bool IncomingPromptOpen = false;
    std::vector<ContactRecord> Contacts;
    SharedMemoryBlock ContactsView;
    QSystemTrayIcon *TrayIcon = nullptr;

    std::unique_ptr<CRtcClient> RtcClient;
    std::weak_ptr<CRtcEventSink> EventSink;
    QPointer<CChatDlg> ChatWindow;
    QPointer<CCallDlg> CallWindow;
    QPointer<CWhiteBoardDlg> WhiteBoard;
    QPointer<CRemoteAssistance> RemoteAssistance;
};

// The one main dialog of the process, set while it exists.
extern CConferenceDlg *g_pConferenceDlg;
