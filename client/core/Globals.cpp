/*
 * Holds the process-wide values and the locked snapshot through which other threads see the local
 * user. The GUI thread changes the plain globals and then calls PublishIdentity; readers take the
 * current picture with CurrentIdentity and keep it as long as they like.
 */
#include "client/core/Globals.h"

#include <mutex>

QString AppDir;

QString CurrentUserName;
QString CurrentPassword;
QString CurrentDepartment;
QString LocalIP;
QString SignerIdentity;

int ConfigStyle = 0;
QString ConfigHomePage;
QString ConfigSavePath;
int ConfigCloseAD = 0;
QString ConfigMusicPath;
QString ConfigAudioKinds;
QString ConfigPlayLoop;
QString ConfigPlayRepeat;
QString ConfigDutyInTime;
QString ConfigDutyOutTime;
int ConfigDutyOffDay = 0;
QString ConfigDutyServer;
QString ConfigMapURL;

QString MailAddress;
QString MailPop3Host;
QString MailSmtpHost;
QString MailPassword;
bool MailKeepCopy = false;
QString MailPop3TlsHost;
QString MailSmtpTlsHost;

std::atomic<bool> AppClosing{false};
std::atomic<bool> LoggedIn{false};
std::atomic<bool> UpdateReady{false};
std::atomic<bool> MailShowProgress{true};
std::atomic<bool> MailReceiving{false};
std::atomic<int> SmtpSessionCount{0};
std::atomic<bool> DownloadBusy{false};
std::atomic<long long> LastSeekTick{0};

namespace {

// Guards the pointer alone. The object behind it is const, so it is read without the lock, and the
// pointer starts on an empty identity rather than null.
std::mutex identityMutex;
std::shared_ptr<const LocalIdentity> identitySnapshot = std::make_shared<const LocalIdentity>();

}  // namespace

QString SignerIdentityOf(const QString &department, const QString &userName)
{
    return QLatin1Char('(') + department + QLatin1Char(')') + userName;
}

std::shared_ptr<const LocalIdentity> CurrentIdentity()
{
    std::lock_guard lock(identityMutex);
    return identitySnapshot;
}

// Reads the globals outside the lock, which is why it belongs on the thread that writes them.
void PublishIdentity()
{
    auto next = std::make_shared<const LocalIdentity>(
        LocalIdentity{CurrentUserName, CurrentDepartment, SignerIdentity, ConfigSavePath});
    std::lock_guard lock(identityMutex);
    identitySnapshot = std::move(next);
}
