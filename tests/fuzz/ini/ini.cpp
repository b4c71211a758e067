// An INI file as velbo reads it (Config.ini, the mail account files), and the rewrite of one of
// its values, which keeps every other line of the file.

#include "support/Support.h"

#include "platform/ini/IniFile.h"

#include <QFile>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = ScratchFolder() + QStringLiteral("/Config.ini");
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    IniFile ini(path);
    const IniSnapshot snapshot(ini);
    static const char *const sections[] = {"Config", "Update", "Mail", "", "config"};
    static const char *const keys[] = {"UserName", "Server", "Password", "", "a b"};
    for (const char *section : sections) {
        for (const char *key : keys) {
            const QString s = QString::fromLatin1(section), k = QString::fromLatin1(key);
            if (ini.readRaw(s, k) != snapshot.readRaw(s, k))
                std::abort();
            (void)ini.readString(s, k);
        }
    }
    // A value written is read back as written.
    if (ini.writeString(QStringLiteral("Config"), QStringLiteral("UserName"), QStringLiteral("Wang"))
        && ini.readString(QStringLiteral("Config"), QStringLiteral("UserName")) != QLatin1String("Wang"))
        std::abort();
    return 0;
}
