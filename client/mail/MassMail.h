#pragma once
// Mass mailing: one prepared mail (subject, body, at most one file) sent to every address of an
// imported list, one SMTP message per address, from an account of its own. The files: the
// settings Data/mailconfig (six lines, and a seventh once the SMTP server has offered TLS: that
// host, from then on spoken to over TLS only), the body Data/mailconfig.dat and the list
// Data/mails.dat, all GBK with CR LF line ends. A run goes on from the address after the last one
// tried.

#include <QString>
#include <QStringList>

#include <atomic>
#include <optional>

struct MassMailSettings {
    QString address;  // sender, also the SMTP user name
    QString password;
    QString host;
    QString attach;  // full path of the file to attach, or empty
    QString subject;
    QString body;
    bool anonymous = false;
};

// The next line of the address list to send to; 0 at start and after an import.
extern std::atomic<int> MassMailIndex;
// Set by "Stop"; the run ends before its next address.
extern std::atomic<bool> MassMailStop;

QString MassMailSettingsPath();
QString MassMailBodyPath();
QString MassMailAddressListPath();

// Writes the settings (password scrambled, the file its owner's only) and the body file. The host
// known to have offered TLS stays as it was.
bool SaveMassMailSettings(const MassMailSettings &settings);
struct LoadedMassMailSettings {
    MassMailSettings settings;
    bool bodyMissing = false;
};
// Nothing when the settings file is missing.
std::optional<LoadedMassMailSettings> LoadMassMailSettings();

// The lines an import keeps: 1 to 49 characters, the first "@" at the second character or later.
QStringList FilterMassMailAddresses(const QStringList &lines);
// Reads a text file, writes the kept lines as the address list and sets MassMailIndex to 0.
bool ImportMassMailAddresses(const QString &file);
// The lines of the address list, or nothing when it does not exist.
std::optional<QStringList> ReadMassMailAddresses();

class MassMailListener {
public:
    virtual ~MassMailListener() = default;
    virtual void log(const QString &line) = 0;
    virtual void clearLog() = 0;
    virtual void pause(int ms) = 0;
    // The program is closing.
    virtual bool stopping() = 0;
};

struct MassMailResult {
    int successes = 0;
    int failures = 0;
};

// The SMTP host that has offered TLS to a run: the settings file's seventh line, or this
// session's memory while no settings were saved; empty when none has.
QString MassMailTlsHost();

// The run, on a worker thread. `port` is the SMTP port (25). A host that has offered TLS gets no
// plain session from then on: the run then ends at once and its log says why.
MassMailResult RunMassMail(const MassMailSettings &settings, int port, MassMailListener &listener);
