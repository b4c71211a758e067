/*
 * Loads the client's settings into global variables at start and writes changed ones back.
 * LoadConfig comes first: it sets the program folder, creates the INI object and then reads the
 * mail account from a file of its own. Until then the functions that go through the INI object
 * return an empty string or false. The login password is stored enciphered in the INI file, the
 * mail password scrambled in the account file. Changes to the mail account reach the globals only
 * after the file has been written.
 */
#include "client/core/Config.h"

#include "client/core/Cipher.h"
#include "client/core/Globals.h"
#include "client/core/Helpers.h"
#include "platform/ansi/Ansi.h"
#include "platform/ini/AtomicFile.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::unique_ptr<IniFile> ConfigIni;

namespace {

// An array, not a pointer, because PasswordFromStoredValue takes the prefix length from sizeof,
// less one for the closing zero.
constexpr char HexPrefix[] = "hex:";
constexpr char MailScrambleByte = 0x05;

// A strict whole number: optional sign and digits only.
bool toWholeNumber(const QString &text, int &value)
{
    if (text.isEmpty())
        return false;
    // QString::toInt alone would skip surrounding blanks, so " 5" is refused here. A lone "-"
    // passes this loop and fails in toInt.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!(c.isDigit() || (i == 0 && (c == QLatin1Char('-') || c == QLatin1Char('+')))))
            return false;
    }
    bool ok = false;
    // A number too large for an int sets value to 0 and returns false, while text refused earlier
    // leaves value untouched.
    value = text.toInt(&ok);
    return ok;
}

// True when an INI line gives these bytes back exactly.
bool survivesIniLine(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return true;
    if (bytes.contains('\0') || bytes.contains('\r') || bytes.contains('\n'))
        return false;
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; };
    if (blank(bytes.front()) || blank(bytes.back()))
        return false;
    if (bytes.size() >= 2 && (bytes.front() == '"' || bytes.front() == '\'') && bytes.back() == bytes.front())
        return false;
    // A cipher that happens to begin with the prefix must be written as hex too, or reading could
    // take its own bytes for digits.
    return !bytes.startsWith(HexPrefix);
}

}  // namespace

QByteArray ConfigCipherKey()
{
    return QByteArrayLiteral(TAV_CONFIG_CIPHER_KEY);
}

// Cipher bytes can take any value, so those an INI line would alter are written as hex: 5 encoded
// bytes are padded to one 8-byte block and become "hex:" and 16 digits. EncryptString throws
// CipherError when the encoded password ends in a zero byte, and nothing here catches it.
QByteArray StoredPasswordValue(const QString &plainPassword)
{
    QByteArray cipher = EncryptString(ansi::encode(plainPassword), ConfigCipherKey());
    if (survivesIniLine(cipher))
        return cipher;
    return HexPrefix + cipher.toHex();
}

QString PasswordFromStoredValue(const QByteArray &stored)
{
    QByteArray cipher = stored;
    if (stored.startsWith(HexPrefix)) {
        const QByteArray digits = stored.mid(static_cast<qsizetype>(sizeof HexPrefix - 1));
        // The cast matters: isxdigit is undefined for a negative char.
        const bool allHex = std::all_of(digits.begin(), digits.end(),
                                        [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
        // One 8-byte block is 16 digits. If the rest is not hex or not whole blocks, the stored
        // bytes are deciphered as they stand, prefix included.
        if (allHex && digits.size() % 16 == 0)
            cipher = QByteArray::fromHex(digits);
    }
    return ansi::decode(DecryptString(cipher, ConfigCipherKey()));
}

// Changes the file only; CurrentPassword keeps its value.
bool WriteLoginPassword(const QString &plainPassword)
{
    if (!ConfigIni)
        return false;
    return ConfigIni->writeRaw(QStringLiteral("velbo"), QStringLiteral("Password"), StoredPasswordValue(plainPassword));
}

QString ReadConfigValue(const QString &key, const QString &section)
{
    if (!ConfigIni)
        return {};
    return ConfigIni->readString(section, key);
}

bool WriteConfigValue(const QString &key, const QString &value, const QString &section)
{
    if (!ConfigIni)
        return false;
    return ConfigIni->writeString(section, key, value);
}

bool WriteConfigValues(const QString &section, const QList<QPair<QString, QByteArray>> &rawValues)
{
    if (!ConfigIni)
        return false;
    return ConfigIni->writeValues(section, rawValues);
}

// XOR with a constant undoes itself, so the same function serves saving and loading: 0x41 becomes
// 0x44, and 0x44 becomes 0x41 again.
QByteArray ScrambleMailPassword(const QByteArray &password)
{
    QByteArray out = password;
    for (char &c : out)
        c = static_cast<char>(c ^ MailScrambleByte);
    return out;
}

QString MailAccountFilePath()
{
    return AppDir + QStringLiteral("Data/config.dat");
}

// If the file cannot be opened the globals stay as they are, which is why LoadConfig clears them
// beforehand.
void LoadMailAccount()
{
    QFile f(MailAccountFilePath());
    if (!f.open(QIODevice::ReadOnly))
        return;
    QList<QByteArray> lines = f.readAll().split('\n');
    for (QByteArray &line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    // A five-line file splits into six parts, the last one empty after the final line end. Padding
    // to seven keeps the fixed indexes below in range, also for an empty or cut-off file.
    while (lines.size() < 7)
        lines.append(QByteArray());
    MailAddress = ansi::decode(lines[0]);
    MailPop3Host = ansi::decode(lines[1]);
    MailSmtpHost = ansi::decode(lines[2]);
    MailPassword = ansi::decode(ScrambleMailPassword(lines[3]));
    MailKeepCopy = lines[4] == "Save";
    MailPop3TlsHost = ansi::decode(lines[5]);
    MailSmtpTlsHost = ansi::decode(lines[6]);
}

bool WritePrivateFile(const QString &path, const QByteArray &content)
{
    return ReplaceFileAtomically(path, content, S_IRUSR | S_IWUSR);
}

namespace {

// Filled by position in SaveMailAccount and RememberMailTls, so reordering the strings here would
// swap values without a compile error.
struct MailAccountLines {
    QString address;
    QString pop3Host;
    QString smtpHost;
    QString password;
    bool keepCopy = false;
    QString pop3TlsHost;
    QString smtpTlsHost;
};

// The password is only scrambled, so the file is its owner's alone, also when it existed before.
// The two hosts that have offered TLS follow the five lines only when there is one, so that a
// file without them stays as it always was.
bool writeMailAccount(const MailAccountLines &account)
{
    // The order must match the indexes in LoadMailAccount. The password is encoded first and
    // scrambled second, the reverse of loading.
    QList<QByteArray> lines{ansi::encode(account.address), ansi::encode(account.pop3Host),
                            ansi::encode(account.smtpHost), ScrambleMailPassword(ansi::encode(account.password)),
                            account.keepCopy ? QByteArrayLiteral("Save") : QByteArrayLiteral("No")};
    // Both lines are written even if one host is empty, which keeps the SMTP host at index 6.
    if (!account.pop3TlsHost.isEmpty() || !account.smtpTlsHost.isEmpty())
        lines << ansi::encode(account.pop3TlsHost) << ansi::encode(account.smtpTlsHost);
    QByteArray content;
    for (const QByteArray &line : lines)
        content += line + "\r\n";
    return WritePrivateFile(MailAccountFilePath(), content);
}

}  // namespace

bool SaveMailAccount(const QString &address, const QString &pop3Host, const QString &smtpHost, const QString &password,
                     bool keepCopy)
{
    // The TLS hosts are carried over even when the mail hosts change; MailTlsRequired compares
    // names, so an entry for a former host does not apply to a new one.
    if (!writeMailAccount({address, pop3Host, smtpHost, password, keepCopy, MailPop3TlsHost, MailSmtpTlsHost}))
        return false;

    MailAddress = address;
    MailPop3Host = pop3Host;
    MailSmtpHost = smtpHost;
    MailPassword = password;
    MailKeepCopy = keepCopy;
    return true;
}

// Case and surrounding blanks do not count, and an empty record gives false even for an empty
// host.
bool MailTlsRequired(const QString &tlsHost, const QString &host)
{
    const QString seen = tlsHost.trimmed();
    return !seen.isEmpty() && seen.compare(host.trimmed(), Qt::CaseInsensitive) == 0;
}

bool RememberMailTls(MailServer server, const QString &host)
{
    QString pop3Tls = MailPop3TlsHost;
    QString smtpTls = MailSmtpTlsHost;
    // Refers to one of the two local copies, so a failed write leaves the globals unchanged.
    QString &seen = server == MailServer::Pop3 ? pop3Tls : smtpTls;
    if (MailTlsRequired(seen, host))
        return true;
    seen = host.trimmed();
    if (!writeMailAccount({MailAddress, MailPop3Host, MailSmtpHost, MailPassword, MailKeepCopy, pop3Tls, smtpTls}))
        return false;
    MailPop3TlsHost = pop3Tls;
    MailSmtpTlsHost = smtpTls;
    return true;
}

bool LoadConfig(const QString &programDir)
{
    // 1. The program folder becomes the current folder.
    AppDir = QDir(programDir).absolutePath();
    // Paths are made by appending straight to AppDir, so it must end in a slash.
    if (!AppDir.endsWith(QLatin1Char('/')))
        AppDir += QLatin1Char('/');
    QDir::setCurrent(AppDir);

    // 2. The INI file; a missing one reads as empty.
    ConfigIni = std::make_unique<IniFile>(AppDir + QStringLiteral("app/Config.ini"));

    // 3. The sixteen keys in order, from one reading of the file; the first key that must be a
    // number and is not ends the read.
    const IniSnapshot ini(*ConfigIni);
    const QString velbo = QStringLiteral("velbo");
    const QString playKind = QStringLiteral("PlayKind");
    const QString duty = QStringLiteral("Duty");
    auto text = [&ini](const QString &section, const char *key) { return ini.readString(section, QLatin1String(key)); };
    // Cleared first, so that after an early stop the unread settings are empty or 0 instead of
    // left from a previous load.
    CurrentUserName.clear();
    CurrentPassword.clear();
    CurrentDepartment.clear();
    ConfigStyle = ConfigCloseAD = ConfigDutyOffDay = 0;
    for (QString *value : {&ConfigHomePage, &ConfigSavePath, &ConfigMusicPath, &ConfigAudioKinds, &ConfigPlayLoop,
                           &ConfigPlayRepeat, &ConfigDutyInTime, &ConfigDutyOutTime, &ConfigDutyServer, &ConfigMapURL})
        value->clear();
    for (QString *value : {&MailAddress, &MailPop3Host, &MailSmtpHost, &MailPassword, &MailPop3TlsHost, &MailSmtpTlsHost})
        value->clear();
    MailKeepCopy = false;

    bool complete = false;
    // A lambda, so that return ends only the reading and the later steps still run. If CloseAD is
    // "x", the style, home page and save path are kept, the music path and what follows stay
    // empty, and LoadConfig returns false. A missing INI file stops at Style, since empty text is
    // no number.
    [&] {
        CurrentUserName = text(velbo, "UserName");
        CurrentPassword = PasswordFromStoredValue(ini.readRaw(velbo, QStringLiteral("PassWord")));
        CurrentDepartment = text(velbo, "Department");
        if (!toWholeNumber(text(velbo, "Style"), ConfigStyle))
            return;
        ConfigHomePage = text(velbo, "HomePage");
        ConfigSavePath = text(velbo, "SavePath");
        if (!toWholeNumber(text(velbo, "CloseAD"), ConfigCloseAD))
            return;
        ConfigMusicPath = text(velbo, "MusicPath");
        ConfigAudioKinds = text(playKind, "Audio");
        ConfigPlayLoop = text(playKind, "Loop");
        ConfigPlayRepeat = text(playKind, "Repeat");
        ConfigDutyInTime = text(duty, "InTime");
        ConfigDutyOutTime = text(duty, "OutTime");
        if (!toWholeNumber(text(duty, "OffDay"), ConfigDutyOffDay))
            return;
        ConfigDutyServer = text(duty, "Server");
        ConfigMapURL = text(velbo, "MAP");
        complete = true;
    }();

    // 4. The mail account, also after an early stop.
    LoadMailAccount();

    // 5. Run-time flags.
    AppClosing = false;
    // A second call during a run would reset these as well, including LoggedIn and the session
    // count.
    MailShowProgress = true;
    SmtpSessionCount = 0;
    MailReceiving = false;
    DownloadBusy = false;
    LastSeekTick = 0;
    LoggedIn = false;
    UpdateReady = false;

    // 6, 7. Own address and signature identity.
    LocalIP = DetectLocalIP();
    // Needs the department and user name from step 3; both are read before the first number, so an
    // early stop does not lose them.
    SignerIdentity = SignerIdentityOf(CurrentDepartment, CurrentUserName);
    PublishIdentity();
    return complete;
}
