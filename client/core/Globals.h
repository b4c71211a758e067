#pragma once
// Process-wide values set at start-up and read everywhere. The texts are written on the GUI
// thread before any worker starts (and by the configuration page later); the flags are atomic.

#include <QString>
#include <atomic>
#include <memory>

inline const QString AppTitle = QStringLiteral("Quorvel Tavrel");
// The main window's caption: the title, six blanks and the maker's contact line. A second copy
// and the tests find the running copy's main window by this exact text.
inline const QString MainCaption = QStringLiteral("Quorvel Tavrel      Office support: ext. 8000");

// Program folder, with a trailing "/"; the current folder once LoadConfig has run.
extern QString AppDir;

// Local identity. The GUI thread reads and writes these; every other thread reads the snapshot
// below, which the configuration page's "Save" may replace while connections are being served.
// SignerIdentity is derived from the department and the user name (SignerIdentityOf), set by
// LoadConfig and again by every "Save" that changes them.
extern QString CurrentUserName;
extern QString CurrentPassword;
extern QString CurrentDepartment;
extern QString LocalIP;
extern QString SignerIdentity;

// The text that names a user in approvals: "(" + department + ")" + user name, the form of a
// recipient chooser's checker entry, so that the approval rule finds the signer's entry.
QString SignerIdentityOf(const QString &department, const QString &userName);

// One immutable picture of the local user as other threads see them: a reader holds the one it
// took, whole, however often it is replaced meanwhile.
struct LocalIdentity {
    QString userName;
    QString department;
    QString signerIdentity;
    // The folder asked for received files (ConfigSavePath), which "Save" changes with the rest.
    QString savePath;
    // PeerLabel: "(" + department + ")" + user name.
    QString label() const { return SignerIdentityOf(department, userName); }
};
// The snapshot now (any thread).
std::shared_ptr<const LocalIdentity> CurrentIdentity();
// Replaces the snapshot with CurrentUserName, CurrentDepartment, SignerIdentity and
// ConfigSavePath (GUI thread, after it changed them).
void PublishIdentity();

// Configuration values (app/Config.ini).
extern int ConfigStyle;
extern QString ConfigHomePage;
extern QString ConfigSavePath;
extern int ConfigCloseAD;
extern QString ConfigMusicPath;
extern QString ConfigAudioKinds;
extern QString ConfigPlayLoop;
extern QString ConfigPlayRepeat;
extern QString ConfigDutyInTime;
extern QString ConfigDutyOutTime;
extern int ConfigDutyOffDay;
extern QString ConfigDutyServer;
extern QString ConfigMapURL;

// Mail account (Data/config.dat).
extern QString MailAddress;
extern QString MailPop3Host;
extern QString MailSmtpHost;
extern QString MailPassword;
extern bool MailKeepCopy;
// The POP3 and the SMTP host that have offered TLS: no plain session with them from then on.
extern QString MailPop3TlsHost;
extern QString MailSmtpTlsHost;

// Run-time flags.
extern std::atomic<bool> AppClosing;
extern std::atomic<bool> LoggedIn;
extern std::atomic<bool> UpdateReady;
extern std::atomic<bool> MailShowProgress;
extern std::atomic<bool> MailReceiving;
extern std::atomic<int> SmtpSessionCount;
extern std::atomic<bool> DownloadBusy;
extern std::atomic<long long> LastSeekTick;
