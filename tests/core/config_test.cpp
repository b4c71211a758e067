/*
 * Runs the loading and saving of the program's settings against a temporary folder that holds
 * app/Config.ini and Data/config.dat. LoadConfig takes the folder, reads both files into global
 * variables and publishes the user's identity; the save functions then write to the same folder,
 * which is why tests that save call LoadConfig first, even with no file to read. The globals
 * outlive a single test, so each test loads or sets the values it goes on to check. One test runs
 * without the folder and has several threads read the identity while it is being replaced.
 */
#include "client/core/Cipher.h"
#include "client/core/Config.h"
#include "client/core/Globals.h"
#include "platform/ansi/Ansi.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Gives each test a fresh folder with app and Data already made, because QFile creates a file but
// not the directory above it. Neither settings file exists until a test writes it, so a test can
// leave one out on purpose.
class ConfigTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QDir(dir.path()).mkpath(QStringLiteral("app"));
        QDir(dir.path()).mkpath(QStringLiteral("Data"));
    }
    // Takes bytes rather than a QString, since a value may hold ansi text or raw cipher bytes that
    // must reach the file unchanged.
    void writeIni(const QByteArray &content)
    {
        QFile f(dir.filePath(QStringLiteral("app/Config.ini")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    void writeMailAccount(const QByteArray &content)
    {
        QFile f(dir.filePath(QStringLiteral("Data/config.dat")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    QTemporaryDir dir;
};

// The PassWord value in its raw form, enciphered under the program's own key and without the
// "hex:" prefix that StoredPasswordValue uses for some passwords.
QByteArray rawCipher(const char *password)
{
    return EncryptString(QByteArray(password), ConfigCipherKey());
}

}  // namespace

TEST_F(ConfigTest, FullFileLoadsEverything)
{
    writeIni("[velbo]\r\nUserName=" + ansi::encode(QStringLiteral("张三")) + "\r\nPassWord=" + rawCipher("secret")
             + "\r\nDepartment=" + ansi::encode(QStringLiteral("财务部"))
             + "\r\nStyle=3\r\nHomePage=http://intra/\r\nSavePath=/tmp/in\r\nCloseAD=1\r\nMusicPath=/m\r\n"
               "MAP=http://map/\r\n[PlayKind]\r\nAudio=MP3;WAV\r\nLoop=1\r\nRepeat=0\r\n"
               "[Duty]\r\nInTime=08:30:00\r\nOutTime=17:30:00\r\nOffDay=6\r\nServer=10.1.1.1\r\n");
    // The account file has no keys, so a line's position gives its meaning: address, POP3 host,
    // SMTP host, scrambled password, and whether copies are kept.
    writeMailAccount("me@example.org\r\npop.example.org\r\nsmtp.example.org\r\n" + ScrambleMailPassword("m@il;pw")
                     + "\r\nSave\r\n");
    EXPECT_TRUE(LoadConfig(dir.path()));
    EXPECT_EQ(AppDir, dir.path() + QLatin1Char('/'));
    // LoadConfig also changes the working directory of the whole process, so relative paths
    // resolve against the loaded folder from then on.
    EXPECT_EQ(QDir::currentPath(), dir.path());
    EXPECT_EQ(CurrentUserName, QStringLiteral("张三"));
    EXPECT_EQ(CurrentPassword, QStringLiteral("secret"));
    EXPECT_EQ(CurrentDepartment, QStringLiteral("财务部"));
    EXPECT_EQ(ConfigStyle, 3);
    EXPECT_EQ(ConfigHomePage, QStringLiteral("http://intra/"));
    EXPECT_EQ(ConfigSavePath, QStringLiteral("/tmp/in"));
    EXPECT_EQ(ConfigCloseAD, 1);
    EXPECT_EQ(ConfigMusicPath, QStringLiteral("/m"));
    EXPECT_EQ(ConfigAudioKinds, QStringLiteral("MP3;WAV"));
    EXPECT_EQ(ConfigPlayLoop, QStringLiteral("1"));
    EXPECT_EQ(ConfigPlayRepeat, QStringLiteral("0"));
    EXPECT_EQ(ConfigDutyInTime, QStringLiteral("08:30:00"));
    EXPECT_EQ(ConfigDutyOutTime, QStringLiteral("17:30:00"));
    EXPECT_EQ(ConfigDutyOffDay, 6);
    EXPECT_EQ(ConfigDutyServer, QStringLiteral("10.1.1.1"));
    EXPECT_EQ(ConfigMapURL, QStringLiteral("http://map/"));
    // Built from two values of the file: the department in parentheses, then the user name.
    EXPECT_EQ(SignerIdentity, QStringLiteral("(财务部)张三"));
    EXPECT_EQ(MailAddress, QStringLiteral("me@example.org"));
    EXPECT_EQ(MailPop3Host, QStringLiteral("pop.example.org"));
    EXPECT_EQ(MailSmtpHost, QStringLiteral("smtp.example.org"));
    EXPECT_EQ(MailPassword, QStringLiteral("m@il;pw"));
    EXPECT_TRUE(MailKeepCopy);
    EXPECT_FALSE(LocalIP.isEmpty());
}

// Values are read in a fixed order and "blue" is no number, so reading ends at Style. Name,
// password and department come before it and are kept; HomePage, CloseAD and the Duty server come
// after it and stay empty or 0 although the file has them. The mail account and the local IP are
// still filled in, and the result is false.
TEST_F(ConfigTest, BadStyleStopsTheReadButNotTheRest)
{
    writeIni("[velbo]\r\nUserName=li\r\nPassWord=\r\nDepartment=IT\r\nStyle=blue\r\nHomePage=http://x/\r\n"
             "CloseAD=1\r\n[Duty]\r\nServer=10.1.1.1\r\n");
    writeMailAccount("a@b.c\r\np\r\ns\r\n\r\nNo\r\n");
    EXPECT_FALSE(LoadConfig(dir.path()));
    EXPECT_EQ(CurrentUserName, QStringLiteral("li"));
    EXPECT_EQ(CurrentPassword, QString());
    EXPECT_EQ(CurrentDepartment, QStringLiteral("IT"));
    EXPECT_EQ(ConfigStyle, 0);
    EXPECT_EQ(ConfigHomePage, QString());
    EXPECT_EQ(ConfigCloseAD, 0);
    EXPECT_EQ(ConfigDutyServer, QString());
    EXPECT_EQ(MailAddress, QStringLiteral("a@b.c"));
    EXPECT_FALSE(MailKeepCopy);
    EXPECT_FALSE(LocalIP.isEmpty());
}

TEST_F(ConfigTest, MissingFileLoadsEmptyValues)
{
    EXPECT_FALSE(LoadConfig(dir.path()));
    EXPECT_EQ(CurrentUserName, QString());
    EXPECT_EQ(CurrentPassword, QString());
    EXPECT_EQ(MailAddress, QString());
    EXPECT_EQ(ReadConfigValue(QStringLiteral("UserName"), QStringLiteral("velbo")), QString());
}

TEST_F(ConfigTest, StoredPasswordsRoundTripInBothForms)
{
    // False is expected, as there is no Config.ini yet; the call is needed to point the write
    // functions below at the temporary folder.
    ASSERT_FALSE(LoadConfig(dir.path()));
    // "admin" enciphers to bytes that begin with LF: such a value is kept in hex; the rest raw.
    ASSERT_TRUE(EncryptString("admin", ConfigCipherKey()).startsWith('\n'));
    EXPECT_TRUE(StoredPasswordValue(QStringLiteral("admin")).startsWith("hex:"));
    for (const QString &password :
         {QStringLiteral("admin"), QStringLiteral("secret"), QStringLiteral("口令 1"), QString()}) {
        ASSERT_TRUE(WriteLoginPassword(password));
        // A second write to the same file must leave the stored password intact, also when it is
        // raw cipher bytes.
        ASSERT_TRUE(WriteConfigValue(QStringLiteral("Style"), QStringLiteral("0"), QStringLiteral("velbo")));
        // The empty password comes last, after "口令 1" was loaded, so it passes only if loading
        // really replaces the old value.
        LoadConfig(dir.path());
        EXPECT_EQ(CurrentPassword, password);
    }
}

// Feeds in the 224 byte values from 0x20 to 0xFF once each. A CR or LF in the result would split
// the password line of the account file and shift the lines after it. The same function both
// scrambles and restores, so applying it twice must give back the input.
TEST(MailScramble, IsAnInvolutionThatNeverMakesLineBreaks)
{
    QByteArray typeable;
    for (int c = 0x20; c <= 0xFF; ++c)
        typeable.append(static_cast<char>(c));
    const QByteArray scrambled = ScrambleMailPassword(typeable);
    EXPECT_EQ(scrambled.size(), typeable.size());
    EXPECT_FALSE(scrambled.contains('\r'));
    EXPECT_FALSE(scrambled.contains('\n'));
    EXPECT_EQ(ScrambleMailPassword(scrambled), typeable);
}

TEST_F(ConfigTest, MailAccountIsWrittenForItsOwnerAndReadBack)
{
    ASSERT_FALSE(LoadConfig(dir.path()));
    const QString path = dir.filePath(QStringLiteral("Data/config.dat"));
    // A file left readable by everyone becomes the owner's alone.
    writeMailAccount("old\r\n");
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther));

    ASSERT_TRUE(SaveMailAccount(QStringLiteral("张三@example.org"), QStringLiteral("pop.example.org"),
                                QStringLiteral("smtp.example.org"), QStringLiteral("密码 pw"), true));
    EXPECT_EQ(MailAddress, QStringLiteral("张三@example.org"));
    EXPECT_EQ(MailPassword, QStringLiteral("密码 pw"));
    EXPECT_TRUE(MailKeepCopy);
    // Qt reports the User flags for the account running the test next to the Owner flags, so this
    // set means mode 0600.
    EXPECT_EQ(QFile::permissions(path),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The password is encoded first and scrambled afterwards, so the scrambling works on ansi
    // bytes and not on UTF-16 text.
    EXPECT_EQ(f.readAll(), ansi::encode(QStringLiteral("张三@example.org")) + "\r\npop.example.org\r\nsmtp.example.org\r\n"
                               + ScrambleMailPassword(ansi::encode(QStringLiteral("密码 pw"))) + "\r\nSave\r\n");

    ASSERT_TRUE(SaveMailAccount(QStringLiteral("a@b"), QStringLiteral("p"), QStringLiteral("s"), QString(), false));
    // Cleared so that the address found below can only have come from the file, not from what
    // SaveMailAccount left in memory.
    MailAddress.clear();
    LoadMailAccount();
    EXPECT_EQ(MailAddress, QStringLiteral("a@b"));
    EXPECT_EQ(MailPassword, QString());
    EXPECT_FALSE(MailKeepCopy);

    // A file that cannot be written changes nothing.
    ASSERT_TRUE(QDir(dir.filePath(QStringLiteral("Data"))).removeRecursively());
    EXPECT_FALSE(
        SaveMailAccount(QStringLiteral("x@y"), QStringLiteral("p"), QStringLiteral("s"), QStringLiteral("pw"), true));
    // The globals still hold the account saved before, which shows that a failed save does not
    // touch them.
    EXPECT_EQ(MailAddress, QStringLiteral("a@b"));
    EXPECT_FALSE(MailKeepCopy);
}

TEST_F(ConfigTest, LoadingPublishesTheIdentityThatOtherThreadsRead)
{
    writeIni("[velbo]\r\nUserName=" + ansi::encode(QStringLiteral("张三"))
             + "\r\nDepartment=" + ansi::encode(QStringLiteral("财务部")) + "\r\n");
    // The file has no Style line and the result is not checked: name and department are enough for
    // an identity to be published.
    LoadConfig(dir.path());
    const auto identity = CurrentIdentity();
    EXPECT_EQ(identity->label(), QStringLiteral("(财务部)张三"));
    EXPECT_EQ(identity->signerIdentity, QStringLiteral("(财务部)张三"));
}

// The two pairs differ in both fields, so a name from one with a department from the other matches
// neither and is counted as torn. The plain globals are touched by the writing thread alone;
// readers go through CurrentIdentity.
TEST(IdentitySnapshot, ReadersSeeOnePublishedIdentityWholeWhileItIsReplaced)
{
    // The GUI thread saves name and department over and over while connection threads read them.
    const QString pairs[][2] = {{QStringLiteral("张三"), QStringLiteral("财务部")},
                                {QStringLiteral("Li"), QStringLiteral("Sales and after-sales service")}};
    CurrentUserName = pairs[0][0];
    CurrentDepartment = pairs[0][1];
    // Published before the readers start, or they could find an identity from an earlier test and
    // count it as torn.
    PublishIdentity();
    std::atomic<bool> done = false;
    std::atomic<int> torn = 0;
    std::atomic<int> reads = 0;
    std::vector<std::thread> readers;
    for (int r = 0; r < 4; ++r) {
        readers.emplace_back([&] {
            while (!done) {
                // One snapshot serves all the comparisons; asking again for the department could
                // return a newer identity and report a mix that was never published.
                const auto identity = CurrentIdentity();
                const bool whole = (identity->userName == pairs[0][0] && identity->department == pairs[0][1])
                                   || (identity->userName == pairs[1][0] && identity->department == pairs[1][1]);
                torn += whole ? 0 : 1;
                ++reads;
            }
        });
    }
    // Goes on until both 20000 rounds and 1000 reads are done, so slow-starting readers still get
    // to overlap with the writes.
    for (int i = 0; i < 20000 || reads < 1000; ++i) {
        CurrentUserName = pairs[i % 2][0];
        CurrentDepartment = pairs[i % 2][1];
        PublishIdentity();
    }
    // Must come before the joins, as the readers loop until they see it.
    done = true;
    for (auto &t : readers)
        t.join();
    EXPECT_EQ(torn, 0);
}

TEST_F(ConfigTest, MailAccountAndConfigurationReplaceALinkInsteadOfWritingThroughIt)
{
    ASSERT_FALSE(LoadConfig(dir.path()));
    QTemporaryDir outside;
    const QString victim = outside.filePath(QStringLiteral("victim"));
    {
        QFile f(victim);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("untouched");
    }
    for (const QString &name : {QStringLiteral("Data/config.dat"), QStringLiteral("app/Config.ini")}) {
        QDir().mkpath(QFileInfo(dir.filePath(name)).absolutePath());
        // QFile::link fails when the name is already taken, so whatever stands there goes first.
        QFile::remove(dir.filePath(name));
        ASSERT_TRUE(QFile::link(victim, dir.filePath(name)));
    }
    ASSERT_TRUE(
        SaveMailAccount(QStringLiteral("a@b"), QStringLiteral("p"), QStringLiteral("s"), QStringLiteral("pw"), true));
    ASSERT_TRUE(WriteConfigValues(QStringLiteral("velbo"),
                                  {{QStringLiteral("UserName"), "Li"}, {QStringLiteral("Style"), "3"}}));
    QFile f(victim);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("untouched"));
    for (const QString &name : {QStringLiteral("Data/config.dat"), QStringLiteral("app/Config.ini")})
        EXPECT_FALSE(QFileInfo(dir.filePath(name)).isSymLink()) << name.toStdString();
    // The value is read back through the program, so it did land in the file that took the link's
    // place.
    EXPECT_EQ(ReadConfigValue(QStringLiteral("Style"), QStringLiteral("velbo")), QStringLiteral("3"));
    // Nothing but the two files was left beside them.
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("app"))).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("Config.ini")});
}

// Lines six and seven hold the POP3 and the SMTP host that offered TLS. An empty or absent line
// means that TLS is not required.
TEST_F(ConfigTest, TheHostsThatOfferedTlsFollowTheFiveLines)
{
    const QString path = dir.filePath(QStringLiteral("Data/config.dat"));
    const QByteArray fiveLines = "me@example.org\r\npop.example.org\r\nsmtp.example.org\r\n"
                                 + ScrambleMailPassword("pw") + "\r\nSave\r\n";
    auto fileText = [&path] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // A file of five lines, as every velbo wrote it: no host requires TLS.
    writeMailAccount(fiveLines);
    ASSERT_FALSE(LoadConfig(dir.path()));
    EXPECT_EQ(MailAddress, QStringLiteral("me@example.org"));
    EXPECT_TRUE(MailPop3TlsHost.isEmpty());
    EXPECT_FALSE(MailTlsRequired(MailPop3TlsHost, MailPop3Host));

    // The POP3 host offered TLS: the five lines stay as they were, the hosts follow.
    ASSERT_TRUE(RememberMailTls(MailServer::Pop3, MailPop3Host));
    // The SMTP line is written even while empty, because the two hosts are told apart by position
    // alone.
    EXPECT_EQ(fileText(), fiveLines + "pop.example.org\r\n\r\n");
    ASSERT_TRUE(RememberMailTls(MailServer::Smtp, MailSmtpHost));
    EXPECT_EQ(fileText(), fiveLines + "pop.example.org\r\nsmtp.example.org\r\n");
    // The comparison ignores the leading blank and the case of the letters.
    EXPECT_TRUE(MailTlsRequired(MailPop3TlsHost, QStringLiteral(" POP.example.org")));
    // Another host is not the one that offered TLS.
    EXPECT_FALSE(MailTlsRequired(MailPop3TlsHost, QStringLiteral("pop.other.org")));

    // Read back, and kept when the account dialog saves again.
    MailPop3TlsHost.clear();
    MailSmtpTlsHost.clear();
    LoadMailAccount();
    EXPECT_EQ(MailPop3TlsHost, QStringLiteral("pop.example.org"));
    EXPECT_EQ(MailSmtpTlsHost, QStringLiteral("smtp.example.org"));
    // SaveMailAccount has no parameter for the TLS hosts; it must carry them over from the globals
    // that LoadMailAccount has just filled.
    ASSERT_TRUE(SaveMailAccount(MailAddress, MailPop3Host, MailSmtpHost, QStringLiteral("pw"), true));
    EXPECT_EQ(fileText(), fiveLines + "pop.example.org\r\nsmtp.example.org\r\n");
}
