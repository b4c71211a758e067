#pragma once
// How record fields travel inside one command line. Fields are joined by ";", so a value may hold
// neither ";" nor a line break: the sender writes ";" as the full-width "；" and line breaks as
// blanks. The approver and signer lists hold ";"-joined entries inside one field: on the line
// their entries are joined by "|" and the receiver turns them back into ";" (a record with one
// approver travels exactly as before).

#include <QString>

#include <optional>

namespace records {

// A plain text field made safe for the line.
QString LineValue(const QString &value);

// An approver or signer list for the line, and back.
QString ListToLine(const QString &entries);
QString ListFromLine(const QString &field);

// A number travels with "." as its decimal separator and no grouping, whatever the sender's
// locale, as every workstation of the company writes it. A value that is no number goes as it is.
QString NumberToLine(const QString &value);
// A number from the line, in the form NumberToLine gives; the receiver's own locale's decimal
// separator is taken too. nullopt: not a number.
std::optional<QString> NumberFromLine(const QString &field);

}  // namespace records
