#pragma once
// Making a database file from a schema file (the build's install step and the tests; the
// program itself never creates a database).
//
// A missing file is created complete (mode 0600, WAL). An existing file keeps every row: the
// tables, columns and indexes of the schema that it lacks are added in one transaction and its
// schema version is raised; nothing is dropped or changed. The schema file holds SQL
// statements and a row ('schema_version', n) in its table tav_meta.

#include <QString>

namespace db {

bool applySchema(const QString &databasePath, const QString &schemaFile, QString *error);

// The schema version recorded in a database file; 0 when it has none or cannot be read.
int schemaVersion(const QString &databasePath);

}  // namespace db
