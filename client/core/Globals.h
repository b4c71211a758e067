#pragma once
// Process-wide values set at start-up and read everywhere. The texts are written on the GUI
// thread before any worker starts (and by the configuration page later); the flags are atomic.

#include <QString>
#include <atomic>

inline const QString AppTitle = QStringLiteral("Quorvel Tavrel");
// The main window's caption: the title, six blanks and the maker's contact line. A second copy
// and the tests find the running copy's main window by this exact text.
inline const QString MainCaption = QStringLiteral("Quorvel Tavrel      Office support: ext. 8000");

// Program folder, with a trailing "/"; the current folder once LoadConfig has run.
extern QString AppDir;

// Local identity.
extern QString CurrentUserName;
extern QString CurrentPassword;
extern QString CurrentDepartment;
extern QString LocalIP;
extern QString SignerIdentity;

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

// Run-time flags.
extern std::atomic<bool> AppClosing;
extern std::atomic<bool> LoggedIn;
extern std::atomic<bool> UpdateReady;
extern std::atomic<bool> MailShowProgress;
extern std::atomic<bool> MailReceiving;
extern std::atomic<int> SmtpSessionCount;
extern std::atomic<bool> DownloadBusy;
extern std::atomic<long long> LastSeekTick;
