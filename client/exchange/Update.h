#pragma once
// Automatic update: a worker (TUpdateThread) fetches the manifest "/update/drenvo.xml" from the
// update server, and when it offers a newer version than this program's own, downloads the files
// it lists into the program folder. A new main program is saved as "velbo.bak" beside the running
// one together with the update program "do" (from "/update/do.rar"); the update program is
// started at exit and puts the new program in place.
//
// Nothing is taken on trust: every file (the new program, the update program, any other one) must
// carry a valid Ed25519 signature of the maker, downloaded from its URL + ".sig", over
// SignedMessage(version, RealName, content) (so a signed file cannot be replayed under another
// name or version); the key is a setting of the build. A file that fails is not saved. Only a
// newer version is taken. A RealName is a plain file name of the program folder: a path, a link,
// the program itself, "velbo.bak" and the update program are refused. Downloads (http and https
// only, no redirects) have a time-out and a size limit; files are written to a temporary name,
// synced and renamed. An empty server address means no update check at all.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

namespace update {

struct Settings {
    QString serverAddress;  // base address, without "/update/..."; empty: no check
    QByteArray publicKey;   // the maker's Ed25519 public key, 32 raw bytes
    QString appDir;         // the program folder, with a trailing "/"
    QString ownVersion;
    QString programName = QStringLiteral("velbo");  // the main program's file name
    QString updaterName = QStringLiteral("do");     // the update program's file name
    long connectTimeoutSeconds = 15;
    long timeoutSeconds = 300;  // one whole download
    qint64 maxFileSize = 256LL << 20;
    qint64 maxManifestSize = 1 << 20;
};

// This program's version (ProductVersion and FileVersion both).
QString OwnVersion();
// The settings of this installation: the server from "[Update] Server" of Config.ini, else the
// build's default; the key of the build; AppDir.
Settings InstallationSettings();

// Dotted version numbers: true when `offered` is a newer one than `own`. Texts that are not
// dotted numbers are never newer.
bool IsNewerVersion(const QString &offered, const QString &own);

// What the signature of a file covers.
QByteArray SignedMessage(const QString &version, const QString &realName, const QByteArray &content);
bool VerifySignature(const QByteArray &publicKey, const QByteArray &message, const QByteArray &signature);

// Why a RealName is refused (empty when it may be saved under that name).
QString RealNameProblem(const Settings &settings, const QString &realName);

// What one run did.
struct RunReport {
    QString ended;              // why the run ended early ("" when it went through the list)
    QStringList saved;          // file names written into the program folder
    QStringList refused;        // "<RealName>: <reason>"
    bool programReady = false;  // a new program and the update program were saved
};

// One run of the update (TUpdateThread.Execute), on the calling thread.
RunReport RunUpdate(const Settings &settings);

class TUpdateThread {
public:
    // Starts a run on a thread of its own; false when one is running already.
    static bool Start(Settings settings, std::function<void(const RunReport &)> finished = {});
    static bool Running();
    // Blocks until no run is going (tests and shutdown).
    static void WaitIdle();
};

// "Update" and the pump: when an update waits, `askRestart` runs (the forms ask whether to
// restart), else a new run starts unless one goes already. GUI thread.
void StartUpdate(const Settings &settings, const std::function<void()> &askRestart);

// At exit: when an update is ready, the two files are checked against what was verified at their
// download; the update program is then started, detached, in the program folder. When either
// changed, both are deleted and nothing is started. True when the update program was started.
bool RunUpdateProgram(const Settings &settings);

// Forgets the verified files and clears UpdateReady (tests).
void ResetUpdateState();

}  // namespace update
