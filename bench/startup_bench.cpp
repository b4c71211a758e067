// Start-up of velbo against a bare Qt dialog of the login's shape, timed from outside under an X
// server of the bench's own: from the start of the process to the window on the screen (the map
// of a top-level window with the expected title), in turns, so that both see the same machine.
// Then velbo's resident memory and thread count at the login, and the same for the main window
// after the login (Enter in the login's password field; timed from the login's unmap to the main
// window's map) against the login.
//
// Last, a working day without the browser, the player or the mail: a velbo of its own network
// namespace (run as root) logs in and receives leave applications from a colleague, and its
// resident memory is printed after them. The colleague is a directory entry of the installation
// copy at an address of a second namespace, joined to velbo's by a veth pair, so that its records
// pass the command port's sender check as any colleague's do. Fewer accepted or stored than sent
// ends the bench with an error, as the figure would then not be the one asked for.
//
//   startup_bench [--pairs N] [--records N] [--dist DIR]
//
// DIR is the program folder (default: the build's dist/); the bench runs a copy of it in a
// temporary folder. `startup_bench --bare-dialog` is the yardstick itself.
//
//   startup_bench --history [--pairs N] [--dist DIR]
//
// measures the start against the size of the data instead: a second copy of the program folder
// holds several years of history (HistoryFill.h), and velbo starts in turns on the empty copy and
// on the full one (the same build, the same machine, the same order of work), N pairs after one
// pair that warms the caches. Compared: the login on the screen from the start of the process, the
// resident memory at the login, and the main window after the login. The empty database is the
// fair baseline: what the start costs beyond it is what the history costs.

#include "HistoryFill.h"

#include "client/core/StaffDirectory.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"

#include <QApplication>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <iconv.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/socket.h>
#include <thread>
#include <filesystem>
#include <fstream>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

const std::string LoginTitle = "Tavrel Login ";
// The main window's caption begins with the application title and six blanks.
const std::string MainTitlePrefix = "Quorvel Tavrel      ";

// The yardstick: a dialog built like the login, in a program that links nothing but Qt Widgets.
int runBareDialog(int argc, char **argv)
{
    QApplication app(argc, argv);
    QDialog dialog;
    dialog.setWindowTitle(QString::fromStdString(LoginTitle));
    auto *grid = new QGridLayout(&dialog);
    grid->addWidget(new QLabel(QStringLiteral("Username")), 0, 0);
    grid->addWidget(new QLineEdit, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Password")), 1, 0);
    auto *password = new QLineEdit;
    password->setEchoMode(QLineEdit::Password);
    grid->addWidget(password, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(new QPushButton(QStringLiteral("Login")));
    buttons->addWidget(new QPushButton(QStringLiteral("Exit")));
    grid->addLayout(buttons, 2, 0, 1, 2);
    password->setFocus();
    return dialog.exec();
}

[[noreturn]] void fail(const std::string &why)
{
    std::fprintf(stderr, "startup_bench: %s\n", why.c_str());
    std::exit(1);
}

pid_t spawn(const std::vector<std::string> &args, const std::vector<std::string> &env)
{
    std::vector<char *> argv;
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char *> envp;
    for (const std::string &e : env)
        envp.push_back(const_cast<char *>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        fail("cannot start " + args[0] + ": " + std::strerror(rc));
    return pid;
}

// Ends a child and reaps it: SIGTERM, then SIGKILL after a generous wait.
void finish(pid_t pid)
{
    kill(pid, SIGTERM);
    for (int i = 0; i < 200; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        usleep(50 * 1000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// An X server of the bench's own on a free display number.
struct XServer {
    pid_t pid = 0;
    std::string display;

    XServer()
    {
        int fds[2];
        if (pipe(fds) != 0)
            fail("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        const std::string fd = std::to_string(fds[1]);
        const char *argv[] = {"Xvfb",         "-displayfd", fd.c_str(), "-screen", "0",
                              "1280x1024x24", "-nolisten",  "tcp",      nullptr};
        if (posix_spawnp(&pid, "Xvfb", &actions, nullptr, const_cast<char **>(argv), environ) != 0)
            fail("cannot start Xvfb");
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        char buffer[32] = {};
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        while (poll(&p, 1, 30000) > 0) {
            const ssize_t n = read(fds[0], buffer, sizeof buffer);
            if (n <= 0)
                break;
            number.append(buffer, std::size_t(n));
            if (number.find('\n') != std::string::npos)
                break;
        }
        close(fds[0]);
        while (!number.empty() && (number.back() == '\n' || number.back() == ' '))
            number.pop_back();
        if (number.empty())
            fail("Xvfb gave no display");
        display = ":" + number;
    }
    ~XServer() { finish(pid); }
};

// Watches the root window for top-level windows being mapped and tells their titles.
class MapWatcher {
public:
    explicit MapWatcher(const std::string &display)
    {
        connection_ = xcb_connect(display.c_str(), nullptr);
        if (xcb_connection_has_error(connection_))
            fail("cannot connect to " + display);
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
        utf8Name_ = atom("_NET_WM_NAME");
        utf8String_ = atom("UTF8_STRING");
        xcb_flush(connection_);
    }
    ~MapWatcher() { xcb_disconnect(connection_); }

    // The moment a window whose title matches is mapped, and that window; nothing after `limit`.
    std::optional<std::pair<Clock::time_point, xcb_window_t>> waitForMap(bool (*matches)(const std::string &),
                                                                         std::chrono::seconds limit)
    {
        const auto deadline = Clock::now() + limit;
        const int fd = xcb_get_file_descriptor(connection_);
        while (Clock::now() < deadline) {
            while (xcb_generic_event_t *event = next()) {
                const auto now = Clock::now();
                std::optional<xcb_window_t> mapped;
                if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY)
                    mapped = reinterpret_cast<xcb_map_notify_event_t *>(event)->window;
                std::free(event);
                if (mapped && matches(title(*mapped)))
                    return std::make_pair(now, *mapped);
            }
            if (xcb_connection_has_error(connection_))
                fail("the X connection broke");
            pollfd p{fd, POLLIN, 0};
            poll(&p, 1, 100);
        }
        return std::nullopt;
    }

    // The moment the window is unmapped; nothing after `limit`. Other windows' events are passed
    // over, so a window mapped after it is still there for waitForMap.
    std::optional<Clock::time_point> waitForUnmap(xcb_window_t window, std::chrono::seconds limit)
    {
        const auto deadline = Clock::now() + limit;
        const int fd = xcb_get_file_descriptor(connection_);
        while (Clock::now() < deadline) {
            while (xcb_generic_event_t *event = xcb_poll_for_event(connection_)) {
                const auto now = Clock::now();
                const bool unmapped = (event->response_type & 0x7f) == XCB_UNMAP_NOTIFY
                                      && reinterpret_cast<xcb_unmap_notify_event_t *>(event)->window == window;
                if (!unmapped) {
                    pending_.push_back(event);
                    continue;
                }
                std::free(event);
                return now;
            }
            if (xcb_connection_has_error(connection_))
                fail("the X connection broke");
            pollfd p{fd, POLLIN, 0};
            poll(&p, 1, 100);
        }
        return std::nullopt;
    }

    // Drops what is queued (windows of an earlier run).
    void drain()
    {
        xcb_aux_sync();
        while (xcb_generic_event_t *event = next())
            std::free(event);
    }

private:
    // The events waitForUnmap passed over first, then the connection's.
    xcb_generic_event_t *next()
    {
        if (pending_.empty())
            return xcb_poll_for_event(connection_);
        xcb_generic_event_t *event = pending_.front();
        pending_.pop_front();
        return event;
    }

    void xcb_aux_sync()
    {
        std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    }

    xcb_atom_t atom(const char *name)
    {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return a;
    }

    std::string property(xcb_window_t window, xcb_atom_t name, xcb_atom_t type)
    {
        xcb_get_property_reply_t *reply =
            xcb_get_property_reply(connection_, xcb_get_property(connection_, 0, window, name, type, 0, 1024), nullptr);
        std::string text;
        if (reply) {
            text.assign(static_cast<const char *>(xcb_get_property_value(reply)),
                        std::size_t(xcb_get_property_value_length(reply)));
            std::free(reply);
        }
        return text;
    }

    std::string title(xcb_window_t window)
    {
        std::string t = property(window, utf8Name_, utf8String_);
        return t.empty() ? property(window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING) : t;
    }

    xcb_connection_t *connection_ = nullptr;
    xcb_window_t root_ = 0;
    xcb_atom_t utf8Name_ = 0, utf8String_ = 0;
    std::deque<xcb_generic_event_t *> pending_;
};

bool isLogin(const std::string &title)
{
    return title == LoginTitle;
}

bool isMainWindow(const std::string &title)
{
    return title.rfind(MainTitlePrefix, 0) == 0;
}

// Resident memory in MiB and the thread count of a running process.
struct ProcessFigures {
    double residentMiB = 0;
    int threads = 0;
};

ProcessFigures figuresOf(pid_t pid)
{
    ProcessFigures f;
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            long kib = 0;
            status >> kib;
            f.residentMiB = double(kib) / 1024.0;
        } else if (key == "Threads:") {
            status >> f.threads;
        }
        status.ignore(1 << 16, '\n');
    }
    return f;
}

double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct VelboRun {
    double toLogin = 0;  // start -> login on screen
    double toMain = 0;   // the login off the screen -> main window on screen
    ProcessFigures atLogin, atMain;
};

// Once a window is up, the figures are taken when the process has settled.
constexpr auto Settle = std::chrono::milliseconds(1500);
constexpr auto WindowLimit = std::chrono::seconds(60);

// The system's ANSI text (GBK) of UTF-8 text.
std::string gbk(const std::string &utf8)
{
    iconv_t cd = iconv_open("GBK", "UTF-8");
    std::string out(utf8.size() * 2 + 4, '\0');
    char *in = const_cast<char *>(utf8.data());
    size_t inLeft = utf8.size();
    char *o = out.data();
    size_t outLeft = out.size();
    iconv(cd, &in, &inLeft, &o, &outLeft);
    iconv_close(cd);
    out.resize(out.size() - outLeft);
    return out;
}

constexpr uint16_t CommandPort = 9235;

// The colleague who sends the records, and the two ends of the link between the namespaces.
const QString ColleagueName = QStringLiteral("张三");
const QString ColleagueDepartment = QStringLiteral("财务");
const std::string ColleagueAddress = "10.77.0.2";
const std::string WorkstationAddress = "10.77.0.1";
const std::string ColleagueLink = "tavcol0";
const std::string WorkstationLink = "tavws0";

// Runs a command to its end; a failure ends the bench.
void run(const std::vector<std::string> &args, const std::vector<std::string> &env)
{
    int status = 0;
    if (waitpid(spawn(args, env), &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        fail("\"" + args[0] + " " + (args.size() > 1 ? args[1] : std::string()) + " ...\" failed");
}

QString databaseOf(const fs::path &install)
{
    return QString::fromStdString((install / "Data" / "tavdb.db").string());
}

// The colleague's directory entry in the installation's database.
void addColleague(const fs::path &install)
{
    db::Connection connection;
    QString error;
    const QString path = databaseOf(install);
    AddressBook book;
    book.departments = {ColleagueDepartment};
    book.staff = {StaffMember{ColleagueName, ColleagueDepartment, QString::fromStdString(ColleagueAddress)}};
    if (!connection.open(path, &error) || !AppendAddressBook(connection, book, &error))
        fail("cannot add the colleague to " + path.toStdString() + ": " + error.toStdString());
    connection.close();
}

// The colleague's leave applications that the installation's database holds (velbo has ended).
int storedLeaves(const fs::path &install)
{
    db::Connection connection;
    QString error;
    if (!connection.open(databaseOf(install), &error))
        fail("cannot open the database after the records: " + error.toStdString());
    db::Query query(connection, QStringLiteral("select count(*) as n from T_leave where name = :name"));
    query.bind(QStringLiteral("name"), ColleagueName);
    if (!query.Open())
        fail("cannot count the stored leave applications");
    return query.value(QStringLiteral("n")).toInt();
}

int connectWorkstation()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(CommandPort);
    if (inet_pton(AF_INET, WorkstationAddress.c_str(), &address.sin_addr) != 1)
        fail("bad workstation address");
    if (connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// How one leave application went.
enum class Outcome { Accepted, NoConnection, Unanswered, OtherReply, BodyNotSent };
constexpr std::size_t OutcomeCount = std::size_t(Outcome::BodyNotSent) + 1;

const char *describe(Outcome o)
{
    switch (o) {
    case Outcome::Accepted:
        return "accepted";
    case Outcome::NoConnection:
        return "no connection to the command port";
    case Outcome::Unanswered:
        return "closed without a reply (refused by the sender check, or a line the receiver cannot read)";
    case Outcome::OtherReply:
        return "answered with another reply than the accepting one";
    case Outcome::BodyNotSent:
        return "the body could not be sent after the accepting reply";
    }
    return "?";
}

// One leave application as the colleague sends it: the line, the accepting reply, the body, close.
Outcome sendLeave(int number)
{
    const int fd = connectWorkstation();
    if (fd < 0)
        return Outcome::NoConnection;
    const std::string sender = "(" + ColleagueDepartment.toStdString() + ")" + ColleagueName.toStdString();
    const std::string body = gbk("家里有事, 请假一天");
    const std::string line = gbk("SendLeave;" + sender + ";发送;Leave;" + ColleagueDepartment.toStdString() + ";"
                                 + ColleagueName.toStdString()
                                 + ";2026-12-16;1;08:30:00;17:30:00;Request approval;;(IT)Li;day"
                                 + std::to_string(number) + ";" + ColleagueAddress + ";")
                             + std::to_string(body.size()) + "\r\n";
    Outcome outcome = Outcome::Unanswered;
    if (send(fd, line.data(), line.size(), MSG_NOSIGNAL) == ssize_t(line.size())) {
        std::string reply;
        char c = 0;
        while (reply.size() < 200 && recv(fd, &c, 1, 0) == 1 && c != '\n')
            reply += c;
        if (reply.rfind("RpSendLeave;ret=1", 0) == 0)
            outcome = send(fd, body.data(), body.size(), MSG_NOSIGNAL) == ssize_t(body.size()) ? Outcome::Accepted
                                                                                               : Outcome::BodyNotSent;
        else if (!reply.empty())
            outcome = Outcome::OtherReply;
    }
    shutdown(fd, SHUT_WR);
    char drain[256];
    while (recv(fd, drain, sizeof drain, 0) > 0) {
    }
    close(fd);
    return outcome;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--bare-dialog") == 0)
        return runBareDialog(argc, argv);

    int pairs = 9;
    int records = 2000;
    bool history = false;
    fs::path dist = TAV_DIST_DIR;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--history") == 0) {
            history = true;
            continue;
        }
        if (i + 1 >= argc)
            break;
        if (std::strcmp(argv[i], "--pairs") == 0)
            pairs = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--records") == 0)
            records = std::max(0, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--dist") == 0)
            dist = argv[++i];
    }
    if (!fs::exists(dist / "velbo"))
        fail("no velbo in " + dist.string());
    std::signal(SIGPIPE, SIG_IGN);

    // A private installation and a private session: the runs find no other copy of velbo.
    char scratchTemplate[] = "/tmp/startup_bench.XXXXXX";
    const fs::path scratch = mkdtemp(scratchTemplate);
    const fs::path install = scratch / "install";
    fs::copy(dist, install, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    const fs::path runtime = scratch / "runtime";
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all);

    XServer x;
    MapWatcher watcher(x.display);
    std::vector<std::string> env = {"DISPLAY=" + x.display,     "XDG_RUNTIME_DIR=" + runtime.string(),
                                    "HOME=" + scratch.string(), "XDG_CONFIG_HOME=" + (scratch / "config").string(),
                                    "QT_QPA_PLATFORM=xcb",      "QTWEBENGINE_DISABLE_SANDBOX=1",
                                    "PATH=/usr/bin:/bin",       "LANG=C.UTF-8"};
    const std::string self = fs::canonical("/proc/self/exe").string();
    const std::string velbo = (install / "velbo").string();

    ProcessFigures bareFigures;
    auto bareRun = [&]() -> double {
        watcher.drain();
        const auto start = Clock::now();
        const pid_t pid = spawn({self, "--bare-dialog"}, env);
        const auto shown = watcher.waitForMap(isLogin, WindowLimit);
        if (shown) {
            usleep(useconds_t(std::chrono::duration_cast<std::chrono::microseconds>(Settle).count()));
            bareFigures = figuresOf(pid);
        }
        finish(pid);
        if (!shown)
            fail("the bare dialog never showed");
        return seconds(shown->first - start);
    };
    auto velboRun = [&](const std::string &program) -> VelboRun {
        VelboRun r;
        watcher.drain();
        const auto start = Clock::now();
        const pid_t pid = spawn({program}, env);
        const auto login = watcher.waitForMap(isLogin, WindowLimit);
        if (!login) {
            finish(pid);
            fail("velbo's login never showed");
        }
        r.toLogin = seconds(login->first - start);
        usleep(useconds_t(std::chrono::duration_cast<std::chrono::microseconds>(Settle).count()));
        r.atLogin = figuresOf(pid);
        // The password field has the focus; the new installation's password is empty.
        const std::string window = std::to_string(login->second);
        // The clock starts when the login goes off the screen: the key's way there through
        // xdotool is no part of velbo's work.
        const pid_t key = spawn({"xdotool", "windowfocus", "--sync", window, "key", "--clearmodifiers", "Return"}, env);
        const auto loggedIn = watcher.waitForUnmap(login->second, WindowLimit);
        const auto main = loggedIn ? watcher.waitForMap(isMainWindow, WindowLimit) : std::nullopt;
        waitpid(key, nullptr, 0);
        if (main) {
            r.toMain = seconds(main->first - *loggedIn);
            usleep(useconds_t(std::chrono::duration_cast<std::chrono::microseconds>(Settle).count()));
            r.atMain = figuresOf(pid);
        }
        finish(pid);
        if (!main)
            fail("velbo's main window never showed after the login");
        return r;
    };

    if (history) {
        const fs::path full = scratch / "full";
        fs::copy(dist, full, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
        if (!history::fill((full / "Data" / "tavdb.db").string()))
            fail("cannot fill the database with the history");
        const std::string fullVelbo = (full / "velbo").string();
        velboRun(velbo);
        velboRun(fullVelbo);
        std::vector<double> emptyLogin, fullLogin, loginRatio, emptyMiB, fullMiB, emptyMain, fullMain, mainRatio;
        for (int i = 0; i < pairs; ++i) {
            const VelboRun e = velboRun(velbo);
            const VelboRun f = velboRun(fullVelbo);
            emptyLogin.push_back(e.toLogin);
            fullLogin.push_back(f.toLogin);
            loginRatio.push_back(f.toLogin / e.toLogin);
            emptyMiB.push_back(e.atLogin.residentMiB);
            fullMiB.push_back(f.atLogin.residentMiB);
            emptyMain.push_back(e.toMain);
            fullMain.push_back(f.toMain);
            mainRatio.push_back(f.toMain / e.toMain);
            std::printf("pair %d: login empty %.3f s, full %.3f s (%.2fx); resident %.1f / %.1f MiB; main window "
                        "%.3f / %.3f s\n",
                        i + 1, e.toLogin, f.toLogin, f.toLogin / e.toLogin, e.atLogin.residentMiB,
                        f.atLogin.residentMiB, e.toMain, f.toMain);
            std::fflush(stdout);
        }
        std::printf("\nmedians of %d pairs, empty database against several years of history\n", pairs);
        std::printf("login on screen:                %.3f s / %.3f s, %.2fx (median of the pairs' ratios)\n",
                    median(emptyLogin), median(fullLogin), median(loginRatio));
        std::printf("resident at the login:          %.1f MiB / %.1f MiB, %+.1f MiB\n", median(emptyMiB),
                    median(fullMiB), median(fullMiB) - median(emptyMiB));
        std::printf("main window after the login:    %.3f s / %.3f s, %.2fx\n", median(emptyMain), median(fullMain),
                    median(mainRatio));
        fs::remove_all(scratch);
        return 0;
    }

    // One pair to warm the caches, not counted.
    bareRun();
    velboRun(velbo);
    std::vector<double> bare, login, ratio, toMain, mainRatio, loginMiB, mainMiB, loginThreads, mainThreads;
    for (int i = 0; i < pairs; ++i) {
        const double b = bareRun();
        const VelboRun v = velboRun(velbo);
        bare.push_back(b);
        login.push_back(v.toLogin);
        ratio.push_back(v.toLogin / b);
        toMain.push_back(v.toMain);
        mainRatio.push_back(v.toMain / v.toLogin);
        loginMiB.push_back(v.atLogin.residentMiB);
        mainMiB.push_back(v.atMain.residentMiB);
        loginThreads.push_back(v.atLogin.threads);
        mainThreads.push_back(v.atMain.threads);
        std::printf("pair %d: bare %.3f s, velbo login %.3f s (%.2fx), main window %.3f s after the login\n", i + 1, b,
                    v.toLogin, v.toLogin / b, v.toMain);
        std::fflush(stdout);
    }
    std::printf("\nmedians of %d pairs\n", pairs);
    std::printf("bare dialog on screen:          %.3f s\n", median(bare));
    std::printf("velbo login on screen:          %.3f s\n", median(login));
    std::printf("login / bare dialog:            %.2fx (median of the pairs' ratios)\n", median(ratio));
    std::printf("main window after the login:    %.3f s\n", median(toMain));
    std::printf("main window / login:            %.2fx\n", median(mainRatio));
    std::printf("bare dialog resident:           %.1f MiB, %d threads\n", bareFigures.residentMiB, bareFigures.threads);
    std::printf("resident at the login:          %.1f MiB, %.0f threads\n", median(loginMiB), median(loginThreads));
    std::printf("resident at the main window:    %.1f MiB, %.0f threads\n", median(mainMiB), median(mainThreads));

    if (records > 0 && geteuid() == 0) {
        // A network of its own: the records reach this velbo and no other.
        addColleague(install);
        watcher.drain();
        const pid_t pid = spawn({"unshare", "--net", "sh", "-c", "ip link set lo up && exec \"$0\"", velbo}, env);
        const auto login = watcher.waitForMap(isLogin, WindowLimit);
        if (!login) {
            finish(pid);
            fail("velbo's login never showed");
        }
        const std::string window = std::to_string(login->second);
        waitpid(spawn({"xdotool", "windowfocus", "--sync", window, "key", "--clearmodifiers", "Return"}, env), nullptr,
                0);
        const auto main = watcher.waitForMap(isMainWindow, WindowLimit);
        if (!main) {
            finish(pid);
            fail("velbo's main window never showed after the login");
        }
        // Its activation starts the command server.
        waitpid(spawn({"xdotool", "windowfocus", "--sync", std::to_string(main->second)}, env), nullptr, 0);
        const ProcessFigures before = figuresOf(pid);
        std::vector<int> outcomes(OutcomeCount, 0);
        // The colleague's thread: a namespace of its own, linked to velbo's, for as long as it runs.
        std::thread colleague([&] {
            if (unshare(CLONE_NEWNET) != 0)
                fail("cannot make the colleague's network namespace");
            const std::string velboNet = "--net=/proc/" + std::to_string(pid) + "/ns/net";
            run({"ip", "link", "add", ColleagueLink, "type", "veth", "peer", "name", WorkstationLink, "netns",
                 std::to_string(pid)},
                env);
            run({"ip", "addr", "add", ColleagueAddress + "/24", "dev", ColleagueLink}, env);
            run({"ip", "link", "set", ColleagueLink, "up"}, env);
            run({"nsenter", velboNet, "ip", "addr", "add", WorkstationAddress + "/24", "dev", WorkstationLink}, env);
            run({"nsenter", velboNet, "ip", "link", "set", WorkstationLink, "up"}, env);
            const auto deadline = Clock::now() + WindowLimit;
            for (int fd = -1; fd < 0 && Clock::now() < deadline; usleep(100 * 1000)) {
                fd = connectWorkstation();
                if (fd >= 0)
                    close(fd);
            }
            for (int i = 0; i < records; ++i)
                ++outcomes[std::size_t(sendLeave(i))];
        });
        colleague.join();
        usleep(useconds_t(std::chrono::duration_cast<std::chrono::microseconds>(Settle).count()));
        const ProcessFigures after = figuresOf(pid);
        finish(pid);
        const int accepted = outcomes[std::size_t(Outcome::Accepted)];
        const int stored = storedLeaves(install);
        std::printf("\na working day, %d leave applications sent, %d accepted, %d stored:\n", records, accepted, stored);
        std::printf("resident in the main window:    %.1f MiB, %d threads\n", before.residentMiB, before.threads);
        std::printf("resident after the records:     %.1f MiB, %d threads\n", after.residentMiB, after.threads);
        std::fflush(stdout);
        if (accepted < records || stored < records) {
            for (std::size_t o = 1; o < outcomes.size(); ++o) {
                if (outcomes[o] > 0)
                    std::fprintf(stderr, "  %d %s\n", outcomes[o], describe(Outcome(o)));
            }
            std::fprintf(stderr,
                         "startup_bench: of %d leave applications only %d were accepted and %d stored: the "
                         "figures after the records mean nothing\n",
                         records, accepted, stored);
            fs::remove_all(scratch);
            return 1;
        }
    }
    fs::remove_all(scratch);
    return 0;
}
