/*
 * Runs a real dovecot for a test and reads back what the clients said to it. start() seeds the
 * maildir, then picks a port, writes the configuration and forks the server, and returns once a
 * POP3 greeting comes back. The commands are not intercepted: dovecot's raw logs from before and
 * after the login land in one folder, which commands() merges by time stamp and clearCommands()
 * empties. messageCount() likewise looks at the maildir on disk, not at the conversation. stop()
 * acts only on a positive pid_.
 */
#include "DovecotServer.h"

#include "platform/ansi/Ansi.h"
#include "tests/support/SocketTestSupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QString userName(uid_t uid)
{
    // A user id without a passwd entry gives its number as text, for example "1000".
    const passwd *entry = getpwuid(uid);
    return entry ? QString::fromLocal8Bit(entry->pw_name) : QString::number(uid);
}

// The first of these accounts that exists.
const passwd *firstAccount(std::initializer_list<const char *> names)
{
    for (const char *name : names) {
        if (const passwd *entry = getpwnam(name))
            return entry;
    }
    return nullptr;
}

sockaddr_in loopback(int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// Connects, reads the greeting and says goodbye; true when the server greeted with "+OK".
bool greets(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const sockaddr_in address = loopback(port);
    bool ok = false;
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0) {
        // Each wait is limited to two seconds, so a server that accepts but stays silent counts as
        // not ready and start() can try again.
        pollfd entry{fd, POLLIN, 0};
        // At most 63 bytes are read, so the last zero stays and ends the string.
        char greeting[64] = {};
        if (::poll(&entry, 1, 2000) > 0 && ::recv(fd, greeting, sizeof greeting - 1, 0) > 0) {
            ok = QByteArray(greeting).startsWith("+OK");
            const char quit[] = "QUIT\r\n";
            (void)!::send(fd, quit, sizeof quit - 1, MSG_NOSIGNAL);
            ::poll(&entry, 1, 2000);
        }
    }
    ::close(fd);
    return ok;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    // Truncating matters when start() makes a further attempt: a shorter configuration would
    // otherwise keep the tail of the longer one.
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

void chownTree(const QString &path, uint uid, uint gid)
{
    // The folder itself comes first, then its entries, with subfolders handled by recursion.
    // Without root the ids are the caller's own.
    if (::chown(QFile::encodeName(path).constData(), uid, gid) != 0)
        return;
    const QDir dir(path);
    for (const QString &entry : dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        const QString child = dir.filePath(entry);
        if (QFileInfo(child).isDir())
            chownTree(child, uid, gid);
        else if (::chown(QFile::encodeName(child).constData(), uid, gid) != 0)
            return;
    }
}

}  // namespace

DovecotServer::DovecotServer() = default;

DovecotServer::~DovecotServer()
{
    stop();
}

QString DovecotServer::path(const QString &relative) const
{
    return dir_.filePath(relative);
}

// Relies on port_, which start() must have set, and leaves mailUid_ and mailGid_ behind for
// chownTree(), so the order in start() matters.
bool DovecotServer::writeConfig(const QString &user, const QString &password)
{
    // Dovecot runs its login processes and the mail process unprivileged; as root it needs
    // accounts for them, otherwise everything runs as the calling user.
    QString loginUser = userName(geteuid());
    QString internalUser = loginUser;
    mailUid_ = geteuid();
    mailGid_ = getegid();
    if (geteuid() == 0) {
        const passwd *login = firstAccount({"dovenull", "nobody"});
        const passwd *mail = firstAccount({"nobody", "dovecot"});
        if (!login || !mail) {
            error_ = QStringLiteral("no unprivileged account for dovecot");
            return false;
        }
        loginUser = QString::fromLocal8Bit(login->pw_name);
        mailUid_ = mail->pw_uid;
        mailGid_ = mail->pw_gid;
    }
    const QString base = dir_.path();
    // One arg() call fills all six markers, so a percent sign inside a value is not taken for
    // another marker. The %u stays in the text for dovecot, which puts the login name there.
    // rawlog_dir records the session after the login and -R the part before it; the empty chroot
    // lets the login process reach that folder by its full path.
    const QByteArray config = QStringLiteral(
                                  "base_dir = %1/run\n"
                                  "state_dir = %1/state\n"
                                  "log_path = %1/dovecot.log\n"
                                  "protocols = pop3\n"
                                  "listen = 127.0.0.1\n"
                                  "ssl = no\n"
                                  "disable_plaintext_auth = no\n"
                                  "auth_mechanisms = plain login\n"
                                  "auth_failure_delay = 0\n"
                                  "default_login_user = %2\n"
                                  "default_internal_user = %3\n"
                                  "first_valid_uid = 1\n"
                                  "first_valid_gid = 0\n"
                                  "mail_location = maildir:~/Maildir\n"
                                  "rawlog_dir = %1/rawlog\n"
                                  "passdb {\n  driver = passwd-file\n  args = scheme=PLAIN username_format=%u %1/passwd\n}\n"
                                  "userdb {\n  driver = static\n  args = uid=%4 gid=%5 home=%1/home\n}\n"
                                  "service pop3-login {\n  executable = pop3-login -R %1/rawlog\n  chroot =\n"
                                  "  inet_listener pop3 {\n    address = 127.0.0.1\n    port = %6\n  }\n}\n"
                                  "service anvil {\n  chroot =\n}\n")
                                  .arg(base, loginUser, internalUser, QString::number(mailUid_),
                                       QString::number(mailGid_), QString::number(port_))
                                  .toUtf8();
    // User "ann" with password "pw" gives the line "ann:{PLAIN}pw::::::". The colon separates the
    // fields, so neither value may contain one.
    return writeFile(path(QStringLiteral("dovecot.conf")), config)
           && writeFile(path(QStringLiteral("passwd")),
                        ansi::encode(user + QStringLiteral(":{PLAIN}") + password + QStringLiteral("::::::\n")));
}

bool DovecotServer::start(const QString &user, const QString &password, const std::vector<Message> &messages)
{
    if (!dir_.isValid()) {
        error_ = QStringLiteral("no temporary folder");
        return false;
    }
    // Given explicit folders, findExecutable() searches these and not PATH, which for ordinary
    // users often lacks /usr/sbin.
    const QString dovecot = QStandardPaths::findExecutable(QStringLiteral("dovecot"),
                                                           {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin")});
    if (dovecot.isEmpty()) {
        error_ = QStringLiteral("dovecot is not installed");
        return false;
    }
    // The unprivileged processes must reach their sockets and the mailbox below this folder.
    ::chmod(QFile::encodeName(dir_.path()).constData(), 0755);
    // The rawlog folder is opened to everyone below because the login process and the mail process
    // can run under different accounts and both write there.
    QDir root(dir_.path());
    for (const char *sub : {"run", "state", "rawlog", "home/Maildir/cur", "home/Maildir/new", "home/Maildir/tmp"})
        root.mkpath(QLatin1String(sub));
    ::chmod(QFile::encodeName(path(QStringLiteral("rawlog"))).constData(), 0777);
    int number = 0;
    for (const Message &message : messages) {
        // The sizes in the name spare the server from opening the file before TOP or RETR.
        const QString size = QString::number(message.bytes.size());
        // The third message with 120 bytes becomes "0003.test,S=120,W=120:2,". S is the file's
        // size and W the size with CR LF line ends; they are equal because the bytes already have
        // such ends. Nothing after "2," means no flags are set.
        const QString file = path(
            QStringLiteral("home/Maildir/cur/%1.test,S=%2,W=%2:2,").arg(++number, 4, 10, QLatin1Char('0')).arg(size));
        if (!writeFile(file, message.bytes))
            return false;
    }

    // Another process can take the free port before dovecot binds it, so each attempt picks a new
    // port and writes a new configuration. The maildir is seeded once, before the loop.
    for (int attempt = 0; attempt < 3; ++attempt) {
        port_ = socket_test::freePort();
        if (!writeConfig(user, password))
            return false;
        chownTree(path(QStringLiteral("home")), mailUid_, mailGid_);
        for (const QString &entry : QDir(path(QStringLiteral("home/Maildir/cur"))).entryList(QDir::Files)) {
            // Turns the name back into the position in messages: "0003" gives index 2. Mode 0 then
            // shuts out even the file's owner.
            const int index = entry.left(4).toInt() - 1;
            if (index >= 0 && index < int(messages.size()) && messages[size_t(index)].unreadable)
                ::chmod(QFile::encodeName(path(QStringLiteral("home/Maildir/cur/") + entry)).constData(), 0);
        }
        // Encoded before the fork, so the child needs no memory allocation before the exec; a lock
        // held by another thread at the fork would stay locked in the child.
        const QByteArray program = QFile::encodeName(dovecot);
        const QByteArray config = QFile::encodeName(path(QStringLiteral("dovecot.conf")));
        pid_ = ::fork();
        // With -F dovecot stays in the foreground, so pid_ is the master itself and waitpid() and
        // kill() reach it. execl() returns only on failure, and _exit() then leaves without
        // running the test program's exit handlers.
        if (pid_ == 0) {
            // The server goes down with the test, even when the test is killed.
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            ::execl(program.constData(), program.constData(), "-F", "-c", config.constData(),
                    static_cast<char *>(nullptr));
            ::_exit(127);
        }
        if (pid_ < 0) {
            error_ = QStringLiteral("fork failed");
            return false;
        }
        QDeadlineTimer deadline(20000);
        // waitpid() gives 0 while the child runs. If dovecot exits early, for instance over a bad
        // configuration, the loop ends at once and does not use up the twenty seconds.
        while (!deadline.hasExpired() && ::waitpid(pid_, nullptr, WNOHANG) == 0) {
            if (greets(port_)) {
                // The probe in greets() sent a QUIT of its own, which must not show up in the
                // test's conversation.
                clearCommands();
                return true;
            }
            QThread::msleep(100);
        }
        // Kept as the error in case this was the last attempt.
        QFile log(path(QStringLiteral("dovecot.log")));
        if (log.open(QIODevice::ReadOnly))
            error_ = QString::fromLocal8Bit(log.readAll());
        stop();
    }
    return false;
}

void DovecotServer::stop()
{
    if (pid_ <= 0)
        return;
    // The master stops its own processes on SIGTERM; after ten seconds it is killed.
    ::kill(pid_, SIGTERM);
    QDeadlineTimer deadline(10000);
    // Checks every 50 ms. After SIGKILL the wait may block, since that signal cannot be caught,
    // and it reaps the child so that no zombie is left.
    while (::waitpid(pid_, nullptr, WNOHANG) == 0) {
        if (deadline.hasExpired()) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
            break;
        }
        QThread::msleep(50);
    }
    // Makes a second stop() do nothing; the system may give the old number to another process.
    pid_ = -1;
}

QStringList DovecotServer::commands() const
{
    // Every line of the logs begins with its time stamp, so the sessions' lines sort into order.
    QList<QByteArray> lines;
    const QDir log(path(QStringLiteral("rawlog")));
    // The ".in" files hold what the client sent; the server's answers are left out.
    for (const QString &file : log.entryList({QStringLiteral("*.in")}, QDir::Files)) {
        QFile f(log.filePath(file));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : f.readAll().split('\n')) {
            if (!line.trimmed().isEmpty())
                lines.append(line);
        }
    }
    // The key is the number before the first space: "1700000000.25 STAT" sorts by 1700000000.25,
    // and the text that is returned is "STAT".
    std::sort(lines.begin(), lines.end(), [](const QByteArray &a, const QByteArray &b) {
        return a.left(a.indexOf(' ')).toDouble() < b.left(b.indexOf(' ')).toDouble();
    });
    QStringList out;
    for (const QByteArray &line : lines)
        out.append(ansi::decode(line.mid(line.indexOf(' ') + 1)).trimmed());
    return out;
}

void DovecotServer::clearCommands()
{
    // Removes the logs of both directions. A session that is still open goes on writing to its
    // deleted file, so its later commands are lost to commands(); clear between sessions.
    const QDir log(path(QStringLiteral("rawlog")));
    for (const QString &file : log.entryList(QDir::Files))
        QFile::remove(log.filePath(file));
}

int DovecotServer::messageCount() const
{
    // Both folders count, because a maildir message may lie in "new" until a session moves it to
    // "cur".
    return int(QDir(path(QStringLiteral("home/Maildir/cur"))).entryList(QDir::Files).size()
               + QDir(path(QStringLiteral("home/Maildir/new"))).entryList(QDir::Files).size());
}

void DovecotServer::makeReadable()
{
    // Undoes the mode 0 from start(), which seeds messages only in "cur". Changing the mode takes
    // ownership or root, not read permission.
    const QDir cur(path(QStringLiteral("home/Maildir/cur")));
    for (const QString &entry : cur.entryList(QDir::Files))
        ::chmod(QFile::encodeName(cur.filePath(entry)).constData(), 0644);
}

QString DovecotServer::log() const
{
    // A log that cannot be opened gives an empty string.
    QFile f(path(QStringLiteral("dovecot.log")));
    return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString();
}
