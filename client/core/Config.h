#pragma once
// app/Config.ini and the mail account file, loaded once at start-up into the globals of
// Globals.h. After start-up the INI file is reached only through ReadConfigValue and
// WriteConfigValue, which never throw.

#include "platform/ini/IniFile.h"

#include <QByteArray>
#include <QString>
#include <memory>

// The INI file object, made by LoadConfig and kept for the whole run.
extern std::unique_ptr<IniFile> ConfigIni;

// Key of the login-password cipher: a setting of the build.
QByteArray ConfigCipherKey();

// Reads the sixteen keys in order, the mail account, resets the run-time flags and sets LocalIP
// and SignerIdentity. False when reading stopped at a key that had to be a whole number.
// `programDir` is the folder of the program file (with or without a trailing "/").
bool LoadConfig(const QString &programDir);

QString ReadConfigValue(const QString &key, const QString &section);
bool WriteConfigValue(const QString &key, const QString &value, const QString &section);
// Several values of one section (their stored bytes) in one write: all of them, or none.
bool WriteConfigValues(const QString &section, const QList<QPair<QString, QByteArray>> &rawValues);

// The stored form of a login password: the raw cipher bytes when an INI line carries them
// unchanged, otherwise "hex:" and the hex digits of the cipher.
QByteArray StoredPasswordValue(const QString &plainPassword);
// The plain password of a stored value (either form).
QString PasswordFromStoredValue(const QByteArray &stored);
// Enciphers and writes the login password under velbo/Password.
bool WriteLoginPassword(const QString &plainPassword);

// Data/config.dat: address, POP3 host, SMTP host, scrambled password, "Save" or "No"; then, once
// a server has offered TLS, the POP3 host and the SMTP host that did (either may be empty).
QString MailAccountFilePath();
void LoadMailAccount();
// Writes the five lines (GBK, each ended by CR LF) and the TLS hosts known into a file only its
// owner can read, then sets the five mail globals. False when the file could not be written;
// the globals then keep their values.
bool SaveMailAccount(const QString &address, const QString &pop3Host, const QString &smtpHost, const QString &password,
                     bool keepCopy);

enum class MailServer { Pop3, Smtp };
// Whether `host` is the one that has offered TLS (`tlsHost`, one of MailPop3TlsHost and
// MailSmtpTlsHost): a session with it then requires TLS.
bool MailTlsRequired(const QString &tlsHost, const QString &host);
// Remembers in the account file that `host` offered TLS, from then on required with it. False
// when the file could not be written; the globals then keep their values.
bool RememberMailTls(MailServer server, const QString &host);

// Replaces a file by one that only its owner can read, whole or not at all (the old file then
// stays as it was); a link at the name is replaced, never followed.
bool WritePrivateFile(const QString &path, const QByteArray &content);

// The reversible one-byte XOR of stored mail passwords. Its constant keeps every character that
// can be typed (blank and above) away from CR and LF, so that line-based files stay intact.
QByteArray ScrambleMailPassword(const QByteArray &password);
