// Where received files land, on a real program folder: never in the program's own folders.

#include "client/core/Globals.h"
#include "client/core/ReceiveFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Runs ReceiveFolder over a table of wanted paths in a temporary program folder and checks both
// the path it returns and the directory that must exist afterwards. The test swaps the global
// AppDir and the process umask for the run and puts both back at its end. modeOf gives the
// permission bits alone, or 0 when stat fails, so a missing folder can't pass for one of 0700.
unsigned modeOf(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

}  // namespace

TEST(ReceiveFolder, TheProgramsOwnFoldersNeverReceive)
{
    QTemporaryDir root;
    const QString program = root.filePath(QStringLiteral("program"));
    for (const char *own : {"app", "Data", "skins"})
        ASSERT_TRUE(QDir().mkpath(program + QLatin1Char('/') + QLatin1String(own)));
    // A second name for Data: comparing path text alone would let it through.
    ASSERT_TRUE(QFile::link(program + QStringLiteral("/Data"), program + QStringLiteral("/data-link")));
    const QString elsewhere = root.filePath(QStringLiteral("elsewhere"));
    const QString savedAppDir = AppDir;
    AppDir = program + QLatin1Char('/');
    // Under 022 a plainly made folder gets 0755, so the 0700 expected below can't come from the
    // mask.
    const mode_t savedMask = ::umask(022);

    const QString received = program + QStringLiteral("/Received");
    struct Case {
        QString wanted, folder;
    };
    // Relative names count from AppDir, not the working directory: "Downloads" gives
    // program/Downloads.
    const Case cases[] = {
        {QString(), received},
        {QStringLiteral("  "), received},
        {program, received},
        {program + QLatin1Char('/'), received},
        {program + QStringLiteral("/./"), received},
        {QStringLiteral("app"), received},
        {QStringLiteral("Data"), received},
        {program + QStringLiteral("/Data/"), received},
        {QStringLiteral("./skins"), received},
        {QStringLiteral("app/../Data"), received},
        {QStringLiteral("data-link"), received},
        // Below the program's folders and beside them is where the user asked.
        {QStringLiteral("Data/inbox"), program + QStringLiteral("/Data/inbox")},
        {QStringLiteral("Downloads"), program + QStringLiteral("/Downloads")},
        {elsewhere + QStringLiteral("/files/"), elsewhere + QStringLiteral("/files")},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ReceiveFolder(c.wanted), c.folder) << c.wanted.toStdString();
        // The call makes the folder as well as naming it.
        EXPECT_TRUE(QFileInfo(c.folder).isDir()) << c.wanted.toStdString();
    }
    // What was made for them is the user's alone, whatever the umask; what was there stays.
    for (const QString &made : {received, program + QStringLiteral("/Data/inbox"),
                                program + QStringLiteral("/Downloads"), elsewhere, elsewhere + QStringLiteral("/files")})
        EXPECT_EQ(modeOf(made), 0700u) << made.toStdString();
    EXPECT_EQ(modeOf(program + QStringLiteral("/app")), 0755u);

    ::umask(savedMask);
    AppDir = savedAppDir;
}
