#pragma once
// An INI file in the ANSI code page: "[section]" lines and "key=value" lines. Section and key
// names match without regard to case; values are kept as the exact bytes of the file (blanks
// around a value and one pair of surrounding quotes are dropped on reading, as Windows does).
// Every write goes to disk at once (written to a temporary file, synced, renamed over the old one)
// and leaves the file readable and writable by its owner only. Nothing here throws.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

class IniFile {
public:
    explicit IniFile(QString path);

    const QString &path() const { return path_; }
    bool exists() const;

    // The raw bytes of a value, or `fallback` when the file, the section or the key is missing.
    QByteArray readRaw(const QString &section, const QString &key, const QByteArray &fallback = {}) const;
    // The value decoded from the ANSI code page.
    QString readString(const QString &section, const QString &key, const QString &fallback = {}) const;

    // Sets the value (creating the section or key as needed). False when the file cannot be
    // written; the old file is then unchanged.
    bool writeRaw(const QString &section, const QString &key, const QByteArray &value);
    bool writeString(const QString &section, const QString &key, const QString &value);
    // Sets several values of one section in one write: all of them reach the file, or none.
    bool writeValues(const QString &section, const QList<QPair<QString, QByteArray>> &values);

private:
    QString path_;
};

// The file as it was read once: many values without a reading of the file for each, all from
// the same contents.
class IniSnapshot {
public:
    explicit IniSnapshot(const IniFile &file);

    QByteArray readRaw(const QString &section, const QString &key, const QByteArray &fallback = {}) const;
    QString readString(const QString &section, const QString &key, const QString &fallback = {}) const;

private:
    bool read_ = false;
    QList<QByteArray> lines_;
};
