// The pages against the size of the data: velbo's main window as the program builds it from all its
// modules (offscreen), on an empty database and on one with several years of history
// (HistoryFill.h), in turns, each run a process of its own so that neither inherits the other's
// caches or memory. Timed inside the process, each from the action to the grid painted:
//
//   data module   TDataM::Create, the datasets opened at creation (and the resident memory after it)
//   mail page     its first showing through its left-panel entry, the inbox in the grid
//   mail sort     a click on the inbox's date title
//   record page   the work plan page's first showing, over 100,000 rows of its table
//   record sort   a click on its "Make Date" title, the whole table in that order
//
// The baseline is the same build doing the same steps on the empty database of the program
// folder with one unread mail in the inbox: what a step costs beyond it is what the history costs,
// so the ratios say whether a page grows with the table. The one mail makes the mail page of both
// runs preview a mail; without it the baseline would never start the web engine of the preview,
// a cost of the first mail shown and none of the history. One run of each warms the caches and is not counted; the figures are the
// medians of N pairs.
//
//   pages_bench [--pairs N] [--dist DIR]

#include "HistoryFill.h"

#include "client/app/VelboModules.h"
#include "client/core/Config.h"
#include "client/core/Globals.h"
#include "client/core/TDataM.h"
#include "client/core/forms/TmainFrm.h"
#include "platform/ui/MessageBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QTableView>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

[[noreturn]] void fail(const std::string &why)
{
    std::fprintf(stderr, "pages_bench: %s\n", why.c_str());
    std::exit(1);
}

double residentMiB()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            long kib = 0;
            status >> kib;
            return double(kib) / 1024.0;
        }
        status.ignore(1 << 16, '\n');
    }
    return 0;
}

// Runs `action`, then the event loop until `ready`, then paints `grid`; the seconds it took.
double timed(const std::function<void()> &action, const std::function<bool()> &ready,
             const std::function<QTableView *()> &grid)
{
    QElapsedTimer clock;
    clock.start();
    action();
    while (!ready()) {
        if (clock.elapsed() > 120000)
            fail("a page never showed");
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    QCoreApplication::processEvents();
    grid()->viewport()->repaint();
    return double(clock.nsecsElapsed()) / 1e9;
}

QAbstractButton *entry(TmainFrm &frame, const char *name)
{
    auto *button = qobject_cast<QAbstractButton *>(frame.launchEntry(QLatin1String(name)));
    if (!button)
        fail(std::string("no launch entry ") + name);
    return button;
}

// One run in this process on the program folder `install`: the figures as "name value" pairs.
int runChild(int argc, char **argv, const fs::path &install)
{
    QApplication app(argc, argv);
    ui::setMessageHandler([](const ui::MessageRequest &) { return ui::Answer::Ok; });
    AppDir = QString::fromStdString(install.string()) + QLatin1Char('/');
    // A new installation has no Config.ini yet: the settings are their defaults, as at velbo's start.
    LoadConfig(QString::fromStdString(install.string()));
    std::map<std::string, double> figures;

    QElapsedTimer clock;
    clock.start();
    QString error;
    std::unique_ptr<TDataM> module = TDataM::Create(AppDir + QStringLiteral("Data/tavdb.db"), &error);
    if (!module)
        fail(error.toStdString());
    DataM = module.get();
    figures["data"] = double(clock.nsecsElapsed()) / 1e9;
    figures["dataMiB"] = residentMiB();

    auto frame = std::make_unique<TmainFrm>();
    for (const auto &fill : AllVelboModules().fillMainWindow)
        fill(*frame);
    frame->FormCreate();
    LoggedIn = true;
    frame->show();
    while (!frame->isVisible())
        QCoreApplication::processEvents();
    QCoreApplication::processEvents();

    QWidget *mailPanel = frame->page(QStringLiteral("Panel6"));
    auto mailGrid = [&] { return mailPanel->findChild<QTableView *>(QStringLiteral("DBGrid10")); };
    figures["mail"] = timed([&] { entry(*frame, "Image16")->click(); },
                            [&] { return mailGrid() && mailGrid()->isVisible(); }, mailGrid);
    // "Date" is the fourth column of the inbox grid.
    figures["mailSort"] = timed([&] { emit mailGrid()->horizontalHeader()->sectionClicked(3); }, [] { return true; },
                                mailGrid);
    figures["mailMiB"] = residentMiB();

    QWidget *planPanel = frame->page(QStringLiteral("Panel24"));
    auto planGrid = [&] { return planPanel->findChild<QTableView *>(QStringLiteral("DBGrid23")); };
    figures["record"] = timed([&] { entry(*frame, "Image36")->click(); },
                              [&] { return planGrid() && planGrid()->isVisible(); }, planGrid);
    // "Make Date" is the second column of the work plan grid.
    figures["recordSort"] = timed([&] { emit planGrid()->horizontalHeader()->sectionClicked(1); }, [] { return true; },
                                  planGrid);
    figures["endMiB"] = residentMiB();

    for (const auto &[name, value] : figures)
        std::printf("%s %.6f\n", name.c_str(), value);
    std::fflush(stdout);
    // The process ends here: the figures are out, and an orderly shutdown is no part of them.
    std::_Exit(0);
}

std::map<std::string, double> runIn(const std::string &self, const fs::path &install)
{
    const std::string command = "QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1 '" + self + "' --child '"
                                + install.string() + "' 2>/dev/null";
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe)
        fail("cannot start a run");
    std::map<std::string, double> figures;
    char line[256];
    while (std::fgets(line, sizeof line, pipe)) {
        std::istringstream fields(line);
        std::string name;
        double value = 0;
        if (fields >> name >> value)
            figures[name] = value;
    }
    if (pclose(pipe) != 0 || figures.empty())
        fail("a run on " + install.string() + " failed");
    return figures;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--child") == 0)
        return runChild(argc, argv, argv[2]);

    int pairs = 5;
    fs::path dist = TAV_DIST_DIR;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--pairs") == 0)
            pairs = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--dist") == 0)
            dist = argv[i + 1];
    }
    if (!fs::exists(dist / "Data" / "tavdb.db"))
        fail("no database in " + dist.string());

    char scratchTemplate[] = "/tmp/pages_bench.XXXXXX";
    const fs::path scratch = mkdtemp(scratchTemplate);
    const fs::path empty = scratch / "empty";
    const fs::path full = scratch / "full";
    // Whole copies of the program folder, each with this program beside velbo: the modules that
    // velbo loads from lib/ beside itself (the web engine of the mail preview) come from there.
    const fs::path self = fs::canonical("/proc/self/exe");
    for (const fs::path &install : {empty, full}) {
        fs::copy(dist, install, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
        fs::copy_file(self, install / self.filename());
    }
    history::Sizes one{};
    one.mails = 1;
    one.messages = one.personalRows = one.recordRows = 0;
    if (!history::fill((full / "Data" / "tavdb.db").string())
        || !history::fill((empty / "Data" / "tavdb.db").string(), one))
        fail("cannot fill the databases");

    const auto runOnce = [&self](const fs::path &install) {
        return runIn((install / self.filename()).string(), install);
    };
    runOnce(empty);
    runOnce(full);
    std::map<std::string, std::vector<double>> emptyRuns, fullRuns, ratios;
    const char *const steps[] = {"data", "mail", "mailSort", "record", "recordSort"};
    const char *const memories[] = {"dataMiB", "mailMiB", "endMiB"};
    for (int i = 0; i < pairs; ++i) {
        const auto e = runOnce(empty);
        const auto f = runOnce(full);
        std::printf("pair %d:", i + 1);
        for (const auto &[name, value] : e) {
            emptyRuns[name].push_back(value);
            fullRuns[name].push_back(f.at(name));
            ratios[name].push_back(f.at(name) / value);
        }
        for (const char *step : steps)
            std::printf(" %s %.3f/%.3f s", step, e.at(step), f.at(step));
        std::printf("\n");
        std::fflush(stdout);
    }
    std::printf("\nmedians of %d pairs, empty database / several years of history\n", pairs);
    for (const char *step : steps)
        std::printf("%-12s %8.4f s %8.4f s  %6.2fx\n", step, median(emptyRuns[step]), median(fullRuns[step]),
                    median(ratios[step]));
    for (const char *memory : memories)
        std::printf("%-12s %8.1f MiB %6.1f MiB  %+6.1f MiB\n", memory, median(emptyRuns[memory]),
                    median(fullRuns[memory]), median(fullRuns[memory]) - median(emptyRuns[memory]));
    fs::remove_all(scratch);
    return 0;
}
