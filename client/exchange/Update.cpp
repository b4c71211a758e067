/*
 * Fetches, checks and stages a program update, and at exit starts the program that installs it.
 * RunUpdate() reads the manifest, stops unless it offers a newer version, then takes the listed
 * files in order: name check, download, signature check, write to the program folder. When the
 * main program and its update program are both saved, their hashes go into the shared ready state
 * and UpdateReady is set. TUpdateThread runs this on a worker, one run at a time.
 * RunUpdateProgram() later hashes the files on disk again and starts the update program only if
 * both still match.
 */
#include "client/exchange/Update.h"

#include "client/core/Config.h"
#include "client/core/Globals.h"
#include "client/core/NetEngine.h"
#include "platform/thread/WorkerGroup.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QXmlStreamReader>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <thread>

#ifndef TAV_UPDATE_SERVER
// Fallback for a build that does not define the macro itself; InstallationSettings() uses it only
// when the configuration names no server.
#define TAV_UPDATE_SERVER ""
#endif
#ifndef TAV_UPDATE_PUBLIC_KEY
#define TAV_UPDATE_PUBLIC_KEY ""
#endif

namespace update {

namespace {

// Size limit for the ".sig" download. An Ed25519 signature has 64 bytes, so this leaves ample
// room.
constexpr qint64 MaxSignatureSize = 1024;

// The update thread, one at a time. Made once and never destroyed: a run that is still going
// when the process ends ends with it.
workers::Group &runThread()
{
    static workers::Group &group = workers::Group::forProcess();
    return group;
}

// What was verified of the two files of a ready update (their SHA-256).
std::mutex readyMutex;
// Both hashes are read and written under readyMutex, since the worker sets them and
// RunUpdateProgram() compares them on its caller's thread. An empty program hash means that no
// update is ready.
QByteArray readyProgramHash;
QByteArray readyUpdaterHash;

QByteArray sha256(const QByteArray &data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256);
}

// One GET into `out`, with the time-outs of the settings and the caller's own size limit.
bool download(const Settings &settings, const QString &url, qint64 limit, QByteArray *out, QString *error)
{
    NetEngine *net = Net();
    if (!net) {
        *error = QStringLiteral("no HTTP client");
        return false;
    }
    NetEngine::Get request;
    request.url = url.toUtf8();
    request.connectTimeoutSeconds = settings.connectTimeoutSeconds;
    request.timeoutSeconds = settings.timeoutSeconds;
    request.limit = limit;
    bool tooBig = false;
    QString why;
    if (net->get(request, out, &tooBig, &why))
        return true;
    *error = tooBig ? QStringLiteral("%1 is larger than %2 bytes").arg(url).arg(limit)
                    : QStringLiteral("%1: %2").arg(url, why);
    return false;
}

// One child of "files", whatever its element name. A missing "RealName" leaves the name empty, and
// RealNameProblem() then refuses it.
struct ManifestFile {
    QString url;
    QString realName;
};

struct Manifest {
    QString switchText;
    QString version;
    QList<ManifestFile> files;
};

// The root's children "switch", "version" and "files"; a missing element reads as empty.
bool parseManifest(const QByteArray &xml, Manifest *manifest)
{
    QXmlStreamReader reader(xml);
    // The root's name is not checked; input without a root element ends here.
    if (!reader.readNextStartElement())
        return false;
    // readNextStartElement() returns false at the parent's end tag as well as on an error, so each
    // branch has to consume its element entirely, by reading its text or skipping it. Otherwise
    // the loop would step into that element's children.
    while (reader.readNextStartElement()) {
        const auto name = reader.name();
        if (name == QLatin1String("switch")) {
            manifest->switchText = reader.readElementText(QXmlStreamReader::IncludeChildElements);
        } else if (name == QLatin1String("version")) {
            manifest->version = reader.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
        } else if (name == QLatin1String("files")) {
            while (reader.readNextStartElement()) {
                ManifestFile file;
                while (reader.readNextStartElement()) {
                    if (reader.name() == QLatin1String("URL"))
                        file.url = reader.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
                    else if (reader.name() == QLatin1String("RealName"))
                        file.realName = reader.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
                    else
                        reader.skipCurrentElement();
                }
                manifest->files << file;
            }
        } else {
            reader.skipCurrentElement();
        }
    }
    // A broken document ends the loops in the same way as a complete one; only this check tells
    // them apart.
    return !reader.hasError();
}

// Flushes the folder entry so that a rename survives a power failure. Best effort: the new file is
// already in place by then, so a failure is not reported.
void syncFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Writes `content` to a new temporary file of the folder, syncs it and renames it to `name`.
bool saveFile(const QString &folder, const QString &name, const QByteArray &content, bool executable, QString *error)
{
    // `folder` must end with "/", as it is joined to the name directly. The temporary file lies in
    // the same folder so that rename() can replace the target in one step. For "a.dat" it is
    // ".a.dat." plus six characters, which mkostemp() writes into `pattern` itself.
    QByteArray pattern = QFile::encodeName(folder + QLatin1Char('.') + name + QStringLiteral(".XXXXXX"));
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        *error = QStringLiteral("%1 cannot be written").arg(name);
        return false;
    }
    qsizetype done = 0;
    bool ok = true;
    while (ok && done < content.size()) {
        // write() may take fewer bytes than asked, so the loop goes on from `done`: with 4 of 10
        // bytes written, the next call gets the remaining 6. An interrupted call is repeated; a
        // return of 0 counts as a failure, which keeps the loop from spinning.
        const ssize_t n = ::write(fd, content.constData() + done, size_t(content.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        done += n > 0 ? n : 0;
    }
    // The content is synced before the rename, so that after a crash the final name does not stand
    // for data that never reached the disk.
    ok = ok && ::fchmod(fd, executable ? 0700 : 0600) == 0 && ::fsync(fd) == 0;
    // close() stands first so that it runs even after an earlier failure; its own error counts
    // too.
    ok = ::close(fd) == 0 && ok;
    const QByteArray target = QFile::encodeName(folder + name);
    ok = ok && ::rename(pattern.constData(), target.constData()) == 0;
    if (!ok) {
        ::unlink(pattern.constData());
        *error = QStringLiteral("%1 cannot be written").arg(name);
        return false;
    }
    syncFolder(folder);
    return true;
}

// Downloads a file and its signature and checks it. False with the reason when it fails; `fatal`
// tells a failed download of the file itself (which ends the run) from a refusal.
bool fetchVerified(const Settings &settings, const QString &url, const QString &version, const QString &realName,
                   QByteArray *content, QString *error, bool *fatal)
{
    *fatal = false;
    // `content` is filled before the signature is checked, so a caller may use it only when the
    // result is true.
    if (!download(settings, url, settings.maxFileSize, content, error)) {
        *fatal = true;
        return false;
    }
    QByteArray signature;
    // From here on a failure leaves `fatal` false: the caller refuses this one file and goes on
    // with the next.
    if (!download(settings, url + QStringLiteral(".sig"), MaxSignatureSize, &signature, error)) {
        *error = QStringLiteral("no signature (%1)").arg(*error);
        return false;
    }
    if (!VerifySignature(settings.publicKey, SignedMessage(version, realName, *content), signature)) {
        *error = QStringLiteral("the signature does not match");
        return false;
    }
    return true;
}

}  // namespace

// Has to stay dotted numbers: IsNewerVersion() is false when either text fails to parse, and then
// no update would be taken.
QString OwnVersion()
{
    return QStringLiteral("7.0.1.2");
}

Settings InstallationSettings()
{
    Settings settings;
    settings.serverAddress = ReadConfigValue(QStringLiteral("Server"), QStringLiteral("Update")).trimmed();
    if (settings.serverAddress.isEmpty())
        settings.serverAddress = QStringLiteral(TAV_UPDATE_SERVER);
    // fromHex() makes one byte of two hex digits, so a 32-byte key is written as 64 digits.
    settings.publicKey = QByteArray::fromHex(QByteArrayLiteral(TAV_UPDATE_PUBLIC_KEY));
    settings.appDir = AppDir;
    settings.ownVersion = OwnVersion();
    return settings;
}

bool IsNewerVersion(const QString &offered, const QString &own)
{
    const auto numbers = [](const QString &text, QList<qulonglong> *out) {
        const QStringList parts = text.split(QLatin1Char('.'));
        for (const QString &part : parts) {
            bool ok = false;
            const qulonglong n = part.toULongLong(&ok);
            // toULongLong() would also accept a leading plus, as in "+7"; the digit check rejects
            // it.
            if (!ok || part.isEmpty() || !part.front().isDigit())
                return false;
            *out << n;
        }
        return true;
    };
    QList<qulonglong> a, b;
    if (!numbers(offered, &a) || !numbers(own, &b))
        return false;
    while (a.size() < b.size())
        a << 0;
    while (b.size() < a.size())
        b << 0;
    return a > b;
}

QByteArray SignedMessage(const QString &version, const QString &realName, const QByteArray &content)
{
    // The signer must build exactly these bytes; a change to the heading, the order or the
    // newlines makes existing signatures fail.
    return QByteArrayLiteral("Quorvel Tavrel update\n") + version.toUtf8() + '\n' + realName.toUtf8() + '\n' + content;
}

bool VerifySignature(const QByteArray &publicKey, const QByteArray &message, const QByteArray &signature)
{
    NetEngine *net = Net();
    // Without an HTTP client nothing can be verified, and that counts as a failed check.
    return net && net->verifyEd25519(publicKey, message, signature);
}

QString RealNameProblem(const Settings &settings, const QString &realName)
{
    if (realName.isEmpty() || realName == QLatin1String(".") || realName == QLatin1String(".."))
        return QStringLiteral("not a file name");
    if (realName.contains(QLatin1Char('/')) || realName.contains(QLatin1Char('\\')))
        return QStringLiteral("a path");
    for (const QChar c : realName) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return QStringLiteral("not a file name");
    }
    // RunUpdate() writes these two names itself as a matching pair; a listed file under either
    // name would overwrite one half of it.
    if (realName == settings.updaterName || realName == settings.programName + QStringLiteral(".bak"))
        return QStringLiteral("names the update's own files");
    // The main program needs no look at the disk, because RunUpdate() does not write to this name:
    // it saves the content under the name plus ".bak".
    if (realName == settings.programName)
        return {};
    struct stat st {};
    // lstat() looks at a link itself, where stat() would follow it. When the call fails, as for a
    // name that does not exist yet, the name is accepted.
    if (::lstat(QFile::encodeName(settings.appDir + realName).constData(), &st) == 0) {
        if (S_ISLNK(st.st_mode))
            return QStringLiteral("a link");
        if (!S_ISREG(st.st_mode))
            return QStringLiteral("not a plain file");
    }
    return {};
}

RunReport RunUpdate(const Settings &settings)
{
    RunReport report;
    if (settings.serverAddress.isEmpty()) {
        report.ended = QStringLiteral("no update server");
        return report;
    }
    QString base = settings.serverAddress;
    // The paths added below start with "/", so "host//" is cut to "host".
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    QByteArray xml;
    QString error;
    if (!download(settings, base + QStringLiteral("/update/drenvo.xml"), settings.maxManifestSize, &xml, &error)) {
        report.ended = error;
        return report;
    }
    Manifest manifest;
    if (!parseManifest(xml, &manifest)) {
        report.ended = QStringLiteral("the manifest is not XML");
        return report;
    }
    if (manifest.switchText == QLatin1String("off")) {
        report.ended = QStringLiteral("switched off");
        return report;
    }
    if (!IsNewerVersion(manifest.version, settings.ownVersion)) {
        report.ended = QStringLiteral("no newer version");
        return report;
    }
    for (const ManifestFile &file : manifest.files) {
        // Checked before the download, so a refused name costs no transfer.
        const QString problem = RealNameProblem(settings, file.realName);
        if (!problem.isEmpty()) {
            report.refused << QStringLiteral("%1: %2").arg(file.realName, problem);
            continue;
        }
        QByteArray content;
        bool fatal = false;
        if (!fetchVerified(settings, file.url, manifest.version, file.realName, &content, &error, &fatal)) {
            if (fatal) {
                report.ended = error;
                return report;
            }
            report.refused << QStringLiteral("%1: %2").arg(file.realName, error);
            continue;
        }
        if (file.realName != settings.programName) {
            if (!saveFile(settings.appDir, file.realName, content, false, &error)) {
                // Files saved earlier in this run stay in place and stay listed in the report.
                report.ended = error;
                return report;
            }
            report.saved << file.realName;
            continue;
        }
        // The new main program, and with it the update program that puts it in place.
        QByteArray updater;
        const QString updaterUrl = base + QStringLiteral("/update/do.rar");
        // The update program must be signed for the manifest's version and under its own name.
        // Both downloads are checked before either is written, so a refusal here writes neither.
        if (!fetchVerified(settings, updaterUrl, manifest.version, settings.updaterName, &updater, &error, &fatal)) {
            if (fatal) {
                report.ended = error;
                return report;
            }
            report.refused << QStringLiteral("%1: %2").arg(settings.updaterName, error);
            continue;
        }
        const QString replacement = settings.programName + QStringLiteral(".bak");
        if (!saveFile(settings.appDir, replacement, content, true, &error)
            || !saveFile(settings.appDir, settings.updaterName, updater, true, &error)) {
            // Without its update program the replacement is of no use, so it goes too.
            QFile::remove(settings.appDir + replacement);
            report.ended = error;
            return report;
        }
        {
            std::lock_guard lock(readyMutex);
            // Hashed from the verified bytes in memory, not from the files, so that a later change
            // on disk shows up in RunUpdateProgram().
            readyProgramHash = sha256(content);
            readyUpdaterHash = sha256(updater);
        }
        report.saved << replacement << settings.updaterName;
        report.programReady = true;
        // Set only now, when both files are in place and their hashes are kept.
        UpdateReady = true;
    }
    return report;
}

bool TUpdateThread::Start(Settings settings, std::function<void(const RunReport &)> finished)
{
    // Settings and callback are moved into the task, so the run does not depend on the caller's
    // variables. `finished` is called on the worker thread.
    return runThread().start(
        [settings = std::move(settings), finished = std::move(finished)] {
            const RunReport report = RunUpdate(settings);
            if (finished)
                finished(report);
        },
        1);
}

bool TUpdateThread::Running()
{
    return runThread().running() > 0;
}

void TUpdateThread::WaitIdle()
{
    // waitAll() gives up after its time limit, so the loop asks again; the hour is no limit for
    // the whole wait.
    while (!runThread().waitAll(std::chrono::hours(1))) {
    }
}

void StartUpdate(const Settings &settings, const std::function<void()> &askRestart)
{
    if (UpdateReady) {
        if (askRestart)
            askRestart();
        return;
    }
    if (settings.serverAddress.isEmpty())
        return;
    // The result is ignored: when a run is going already, nothing more is needed.
    TUpdateThread::Start(settings);
}

bool RunUpdateProgram(const Settings &settings)
{
    if (!UpdateReady)
        return false;
    const QString program = settings.appDir + settings.programName + QStringLiteral(".bak");
    const QString updater = settings.appDir + settings.updaterName;
    const auto hashOf = [](const QString &path) {
        QFile f(path);
        // A file that cannot be opened gives an empty hash, which does not match the stored one,
        // so a missing file counts as changed.
        return f.open(QIODevice::ReadOnly) ? sha256(f.readAll()) : QByteArray();
    };
    bool unchanged;
    {
        std::lock_guard lock(readyMutex);
        unchanged = !readyProgramHash.isEmpty() && hashOf(program) == readyProgramHash
                    && hashOf(updater) == readyUpdaterHash;
    }
    if (!unchanged) {
        QFile::remove(program);
        QFile::remove(updater);
        return false;
    }
    // Detached, so that the update program outlives this process.
    return QProcess::startDetached(updater, {}, settings.appDir);
}

void ResetUpdateState()
{
    // After this RunUpdateProgram() returns at its first test; the saved files stay on disk.
    std::lock_guard lock(readyMutex);
    readyProgramHash.clear();
    readyUpdaterHash.clear();
    UpdateReady = false;
}

}  // namespace update
