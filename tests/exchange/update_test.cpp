// The automatic update against a real HTTP server on loopback (Python's http.server on a port of
// its own), with a signing key made by the test: what is saved into the program folder, what is
// refused with nothing changed, and the update program started at exit.

#include "client/core/Globals.h"
#include "client/exchange/Update.h"
#include "platform/ui/MessageBox.h"
#include "../support/SpawnedProgram.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <chrono>
#include <map>
#include <thread>

namespace {

// Holds one newly made Ed25519 key. The fixture's own pair has its public half put into the
// settings; a second pair makes signatures that are well formed but belong to another key. The
// destructor frees the key, so tests hand the pair on by pointer.
struct KeyPair {
    EVP_PKEY *key = nullptr;
    KeyPair()
    {
        EVP_PKEY_CTX *ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
        EVP_PKEY_keygen_init(ctx);
        EVP_PKEY_keygen(ctx, &key);
        EVP_PKEY_CTX_free(ctx);
    }
    ~KeyPair() { EVP_PKEY_free(key); }
    QByteArray publicKey() const
    {
        // An Ed25519 public key is 32 raw bytes; size goes in as the room in the buffer.
        QByteArray raw(32, '\0');
        size_t size = 32;
        EVP_PKEY_get_raw_public_key(key, reinterpret_cast<unsigned char *>(raw.data()), &size);
        return raw;
    }
    QByteArray sign(const QByteArray &message) const
    {
        QByteArray signature(64, '\0');
        size_t size = 64;
        EVP_MD_CTX *ctx = EVP_MD_CTX_new();
        // The digest stays null because Ed25519 does its own hashing. It also signs only in one
        // shot, hence EVP_DigestSign on the whole message and no update steps.
        EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, key);
        EVP_DigestSign(ctx, reinterpret_cast<unsigned char *>(signature.data()), &size,
                       reinterpret_cast<const unsigned char *>(message.constData()), size_t(message.size()));
        EVP_MD_CTX_free(ctx);
        return signature;
    }
};

// Makes missing parent folders first, so a test can name a nested path straight away. A failed
// ASSERT leaves only this helper, not the test that called it.
void writeFile(const QString &path, const QByteArray &content, bool executable = false)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
    f.close();
    if (executable)
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// A missing file reads as empty. The wait for "started" leans on this, since that file does not
// exist until a program has run.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every file under a folder with its content.
std::map<QString, QByteArray> snapshot(const QString &folder)
{
    std::map<QString, QByteArray> files;
    // Hidden files are listed too, so a temporary dot file left by a refused run makes two
    // snapshots differ. Paths and contents are compared, not permissions or empty folders.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files[path] = readFile(path);
    }
    return files;
}

// Each program appends its word to "started" in its working folder, so the content tells which one
// ran and how often. The test looks for it in the program folder, so the update program must be
// started with that folder as its working folder.
const QByteArray OldProgram = "#!/bin/sh\necho old >> started\n";
const QByteArray NewProgram = "#!/bin/sh\necho new >> started\n";
// The update program waits until the old program has ended (the test's stand-in ends at once), then
// puts the new one in place and starts it, as the maker's update program does.
const QByteArray Updater = "#!/bin/sh\nmv velbo.bak velbo && chmod 700 velbo && exec ./velbo\n";

// A test puts files and signatures under site with serve(), lists them with manifest(), and runs
// the update, which fetches them over HTTP from base and saves into app. Site and install are
// separate folders below root, so comparing install shows what the update did and nothing the test
// served.
class Update : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        site = root.filePath(QStringLiteral("site"));
        // The closing slash matters: file names are appended to app directly.
        app = root.filePath(QStringLiteral("install/app")) + QLatin1Char('/');
        QDir().mkpath(site + QStringLiteral("/update"));
        writeFile(app + QStringLiteral("velbo"), OldProgram, true);
        // Must come before the settings are filled: base holds the port, which is known only once
        // the server has printed it.
        startServer();
        settings.serverAddress = base;
        settings.publicKey = maker.publicKey();
        settings.appDir = app;
        settings.ownVersion = QStringLiteral("7.0.1.2");
        settings.connectTimeoutSeconds = 5;
        settings.timeoutSeconds = 20;
        // UpdateReady is global to the process. Left set by an earlier test, it would make
        // StartUpdate ask for a restart instead of running.
        update::ResetUpdateState();
        // The handler captures this fixture, so TearDown has to remove it before the fixture is
        // gone. It records each text, which lets a test prove that no message was shown.
        ui::setMessageHandler([this](const ui::MessageRequest &request) {
            messages << request.text;
            return ui::Answer::Yes;
        });
    }
    void TearDown() override
    {
        ui::setMessageHandler({});
        update::ResetUpdateState();
        server.kill();
    }

    void startServer()
    {
        // Port 0 lets the system pick a free port, so parallel tests do not collide. The socket is
        // already listening when the port is printed, so a request made after reading that line is
        // not refused; without the flush the line would sit in Python's buffer.
        const QString script = QStringLiteral(
            "import functools, http.server, sys\n"
            "class Quiet(http.server.SimpleHTTPRequestHandler):\n"
            "    def log_message(self, *a): pass\n"
            "s = http.server.ThreadingHTTPServer(('127.0.0.1', 0), functools.partial(Quiet, directory=sys.argv[1]))\n"
            "print(s.server_address[1], flush=True)\n"
            "s.serve_forever()\n");
        // Started with posix_spawn, not QProcess, so that the thread sanitizer keeps seeing this
        // thread's locks afterwards (SpawnedProgram.h says why).
        ASSERT_TRUE(server.start(QStringLiteral("python3"), {QStringLiteral("-c"), script, site}));
        const QByteArray port = server.readLine().trimmed();
        ASSERT_FALSE(port.isEmpty()) << "the HTTP server did not start";
        base = QStringLiteral("http://127.0.0.1:%1").arg(QString::fromLatin1(port));
    }

    // A file on the server signed for (version, name) by `key` (no key: no signature).
    void serve(const QString &path, const QByteArray &content, const QString &version, const QString &name,
               const KeyPair *key)
    {
        // Version and name are part of the signed message along with the content. A test can
        // therefore sign for other values than the manifest announces and get a sound signature
        // that does not fit.
        writeFile(site + path, content);
        if (key)
            writeFile(site + path + QStringLiteral(".sig"), key->sign(update::SignedMessage(version, name, content)));
    }

    void manifest(const QString &version, const QList<std::pair<QString, QString>> &files, const QString &sw = {})
    {
        // Values go into the XML unescaped, so they must hold no markup characters. An empty
        // version still writes its element, while an empty switch writes none.
        QByteArray xml = "<?xml version=\"1.0\"?>\n<update>";
        if (!sw.isEmpty())
            xml += "<switch>" + sw.toUtf8() + "</switch>";
        xml += "<version>" + version.toUtf8() + "</version><files>";
        for (const auto &[url, name] : files)
            xml += "<file><URL>" + (base + url).toUtf8() + "</URL><RealName>" + name.toUtf8() + "</RealName></file>";
        xml += "</files></update>";
        writeFile(site + QStringLiteral("/update/drenvo.xml"), xml);
    }

    // Declared before the server so that it is destroyed after it: the folder outlasts the process
    // serving from it.
    QTemporaryDir root;
    QString site, app, base;
    SpawnedProgram server;
    KeyPair maker;
    update::Settings settings;
    QStringList messages;
};

}  // namespace

TEST_F(Update, SignedNewerProgramIsSavedAskedForAndPutInPlaceAtExit)
{
    serve(QStringLiteral("/files/velbo"), NewProgram, QStringLiteral("7.0.2.0"), QStringLiteral("velbo"), &maker);
    serve(QStringLiteral("/update/do.rar"), Updater, QStringLiteral("7.0.2.0"), QStringLiteral("do"), &maker);
    serve(QStringLiteral("/files/readme.txt"), "新版本说明\n", QStringLiteral("7.0.2.0"), QStringLiteral("readme.txt"),
          &maker);
    // The update program is not listed here: the run fetches /update/do.rar by itself and saves it
    // as "do".
    manifest(QStringLiteral("7.0.2.0"), {{QStringLiteral("/files/readme.txt"), QStringLiteral("readme.txt")},
                                         {QStringLiteral("/files/velbo"), QStringLiteral("velbo")}});

    // "Update" starts one run on a worker; a second press while it goes starts none.
    int asked = 0;
    update::StartUpdate(settings, [&asked] { ++asked; });
    EXPECT_FALSE(update::TUpdateThread::Start(settings));
    update::TUpdateThread::WaitIdle();
    EXPECT_TRUE(UpdateReady);
    // The running program is not overwritten: its replacement waits as velbo.bak until exit, and
    // velbo keeps the old content.
    EXPECT_EQ(readFile(app + QStringLiteral("velbo.bak")), NewProgram);
    EXPECT_EQ(readFile(app + QStringLiteral("do")), Updater);
    EXPECT_EQ(readFile(app + QStringLiteral("readme.txt")), QByteArray("新版本说明\n"));
    EXPECT_EQ(readFile(app + QStringLiteral("velbo")), OldProgram);
    EXPECT_TRUE(QFileInfo(app + QStringLiteral("do")).isExecutable());
    EXPECT_FALSE(QFileInfo(app + QStringLiteral("readme.txt")).isExecutable());
    EXPECT_TRUE(QDir(app).entryList(QDir::Hidden | QDir::Files).filter(QStringLiteral(".XXXX")).isEmpty());
    // The four are velbo, velbo.bak, do and readme.txt; hidden files count, so a leftover
    // temporary file would make five.
    EXPECT_EQ(QDir(app).entryList(QDir::Hidden | QDir::Files).size(), 4);

    EXPECT_EQ(asked, 0);

    // The next "Update" asks to restart instead of running again: the engine runs the forms'
    // question (the navigation test asks it) and shows nothing itself.
    update::StartUpdate(settings, [&asked] { ++asked; });
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(update::TUpdateThread::Running());
    EXPECT_TRUE(messages.isEmpty());

    // At exit the update program puts the new program in place and starts it.
    ASSERT_TRUE(update::RunUpdateProgram(settings));
    // RunUpdateProgram does not wait for the scripts, so the result is polled every 20 ms for up
    // to 20 s. After a timeout the comparison below fails on empty content.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (readFile(app + QStringLiteral("started")).isEmpty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Exactly one line: the new program ran once and the old one not at all.
    EXPECT_EQ(readFile(app + QStringLiteral("started")), QByteArray("new\n"));
    EXPECT_EQ(readFile(app + QStringLiteral("velbo")), NewProgram);
    EXPECT_FALSE(QFileInfo::exists(app + QStringLiteral("velbo.bak")));
}

TEST_F(Update, RefusedUpdatesChangeNothing)
{
    KeyPair stranger;
    struct Case {
        const char *what;
        QString version;
        QString realName;
        const KeyPair *programKey;  // who signed the listed file (null: nobody)
        QString signedName;         // the name its signature was made for
        QString signedVersion;
        QString switchText;
        const char *reason;
    };
    const QString v = QStringLiteral("7.0.2.0");
    const QString velbo = QStringLiteral("velbo");
    const Case cases[] = {
        {"unsigned", v, velbo, nullptr, velbo, v, {}, "no signature"},
        {"signed by another key", v, velbo, &stranger, velbo, v, {}, "does not match"},
        {"older version", QStringLiteral("7.0.1.1"), velbo, &maker, velbo, QStringLiteral("7.0.1.1"), {}, "no newer"},
        {"the same version", QStringLiteral("7.0.1.2"), velbo, &maker, velbo, QStringLiteral("7.0.1.2"), {}, "no newer"},
        {"no version", QString(), velbo, &maker, velbo, QString(), {}, "no newer"},
        {"switched off", v, velbo, &maker, velbo, v, QStringLiteral("off"), "switched off"},
        {"a path", v, QStringLiteral("../x"), &maker, QStringLiteral("../x"), v, {}, "a path"},
        {"the update program", v, QStringLiteral("do"), &maker, QStringLiteral("do"), v, {}, "update's own"},
        {"the replacement", v, QStringLiteral("velbo.bak"), &maker, QStringLiteral("velbo.bak"), v, {}, "update's own"},
        {"a signature made for another name", v, velbo, &maker, QStringLiteral("readme.txt"), v, {}, "does not match"},
        {"an old signature replayed as a newer version", v, velbo, &maker, velbo, QStringLiteral("7.0.1.0"), {}, "does not match"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the previous row's files, since serve() without a key does not delete an old
        // signature. The server looks paths up per request, so it goes on with the new folder.
        QDir(site).removeRecursively();
        QDir().mkpath(site + QStringLiteral("/update"));
        serve(QStringLiteral("/files/new"), NewProgram, c.signedVersion, c.signedName, c.programKey);
        serve(QStringLiteral("/update/do.rar"), Updater, c.signedVersion, QStringLiteral("do"), c.programKey);
        manifest(c.version, {{QStringLiteral("/files/new"), c.realName}}, c.switchText);
        // Taken one level above the program folder, so that "../x", which would land in install/x,
        // is noticed as well.
        const auto before = snapshot(root.filePath(QStringLiteral("install")));
        const update::RunReport report = update::RunUpdate(settings);
        EXPECT_TRUE(report.saved.isEmpty()) << report.saved.join(QLatin1Char(' ')).toStdString();
        // The reason may stand against a single file or against the whole run. Checking its text
        // keeps a row from passing because something else was refused.
        EXPECT_TRUE(report.refused.join(QLatin1Char(' ')).contains(QLatin1String(c.reason))
                    || report.ended.contains(QLatin1String(c.reason)))
            << report.ended.toStdString() << " / " << report.refused.join(QLatin1Char(' ')).toStdString();
        EXPECT_FALSE(UpdateReady);
        EXPECT_EQ(snapshot(root.filePath(QStringLiteral("install"))), before);
        EXPECT_FALSE(update::RunUpdateProgram(settings));
    }

    // A program signed well whose update program is not: nothing is made ready.
    QDir(site).removeRecursively();
    serve(QStringLiteral("/files/velbo"), NewProgram, QStringLiteral("7.0.2.0"), velbo, &maker);
    serve(QStringLiteral("/update/do.rar"), Updater, QStringLiteral("7.0.2.0"), QStringLiteral("do"), &stranger);
    manifest(QStringLiteral("7.0.2.0"), {{QStringLiteral("/files/velbo"), velbo}});
    const auto before = snapshot(root.filePath(QStringLiteral("install")));
    // The program's own signature is good here, so only "do" can stop the run. The snapshot then
    // shows that no velbo.bak was left without an update program to install it.
    EXPECT_FALSE(update::RunUpdate(settings).programReady);
    EXPECT_FALSE(UpdateReady);
    EXPECT_EQ(snapshot(root.filePath(QStringLiteral("install"))), before);

    // A link in the program folder is not written through.
    const QString outside = root.filePath(QStringLiteral("outside.txt"));
    writeFile(outside, "mine");
    // The name and signature of notes.txt are valid, so the link is the only ground for refusal.
    // Writing through it would change a file outside the program folder.
    ASSERT_TRUE(QFile::link(outside, app + QStringLiteral("notes.txt")));
    serve(QStringLiteral("/files/notes.txt"), "replaced", QStringLiteral("7.0.2.0"), QStringLiteral("notes.txt"), &maker);
    manifest(QStringLiteral("7.0.2.0"), {{QStringLiteral("/files/notes.txt"), QStringLiteral("notes.txt")}});
    EXPECT_TRUE(update::RunUpdate(settings).saved.isEmpty());
    EXPECT_EQ(readFile(outside), QByteArray("mine"));
}

TEST_F(Update, LimitsAndAnEmptyAddress)
{
    // A file larger than the limit ends the run; nothing is written.
    serve(QStringLiteral("/files/big.dat"), QByteArray(200000, 'b'), QStringLiteral("7.0.2.0"),
          QStringLiteral("big.dat"), &maker);
    manifest(QStringLiteral("7.0.2.0"), {{QStringLiteral("/files/big.dat"), QStringLiteral("big.dat")}});
    update::Settings small = settings;
    // The served file has 200000 bytes, twice this limit. Only the copy is changed, so the later
    // run with the fixture's settings accepts the same file.
    small.maxFileSize = 100000;
    const auto before = snapshot(app);
    const update::RunReport report = update::RunUpdate(small);
    EXPECT_TRUE(report.ended.contains(QLatin1String("larger"))) << report.ended.toStdString();
    EXPECT_EQ(snapshot(app), before);
    // Within the limit it is saved.
    EXPECT_EQ(update::RunUpdate(settings).saved, QStringList{QStringLiteral("big.dat")});

    // No address: no run, nothing asked of any server.
    update::Settings none = settings;
    none.serverAddress.clear();
    EXPECT_EQ(update::RunUpdate(none).ended, QStringLiteral("no update server"));
    update::StartUpdate(none, {});
    EXPECT_FALSE(update::TUpdateThread::Running());

    // Parts compare as numbers: 10 is above 9, although as text "10" sorts before "9".
    EXPECT_TRUE(update::IsNewerVersion(QStringLiteral("7.0.10.0"), QStringLiteral("7.0.9.9")));
    // A missing last part does not make 7.0.1 newer than 7.0.1.0.
    EXPECT_FALSE(update::IsNewerVersion(QStringLiteral("7.0.1"), QStringLiteral("7.0.1.0")));
    // A part that is no number makes the version not newer, even with 8 against 7 in front.
    EXPECT_FALSE(update::IsNewerVersion(QStringLiteral("8.x"), QStringLiteral("7.0.1.2")));
}
