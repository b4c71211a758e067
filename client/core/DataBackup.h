#pragma once
// Backup and recovery of the local database file.
//
// Both go through SQLite's online backup interface, never a file copy: a backup of the live
// database is a consistent snapshot (the write-ahead log included) while other threads keep
// writing, and a recovery never installs a file that SQLite has not read whole.
//
// A recovery first copies the chosen file into the database folder and checks that copy
// (`pragma integrity_check`, every table of the live database present); only then does it close
// the connection, keep the replaced database as "tavdb.db.bak" beside it, put the copy in its
// place and open the connection again. Any failure leaves the live database as it was and says
// why; nothing is reported as done that was not done.

#include <QString>
#include <QStringList>

class TDataM;

namespace backup {

// A consistent copy of the database `livePath` written to `target` (replacing a file of that
// name, mode 0600). Refused when `target` is the live database itself.
bool BackupDatabase(const QString &livePath, const QString &target, QString *error);

// The tables of a database file (SQLite's own tables left out); empty when it cannot be read.
QStringList DatabaseTables(const QString &path, QString *error = nullptr);

// True when `candidate` is a sound database file holding every table of `requiredTables`.
bool CheckDatabaseFile(const QString &candidate, const QStringList &requiredTables, QString *error);

// Replaces the data module's database by a checked copy of `candidate` and reopens, in this
// order, planQuery, appointQuery, diaryQuery, awakeQuery, memoQuery, mailQuery, linksQuery,
// linkmanQuery, docQuery, MsgIDQuery, userT and departmentT. GUI thread.
bool RecoverDatabase(TDataM &data, const QString &candidate, QString *error);

}  // namespace backup
