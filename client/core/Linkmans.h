#pragma once
// The "linkmans" block: how velbo hands the staff directory to the conference client parlex.
//
// POSIX shared memory "/linkmans-<uid>" of 32768 bytes (the user's own name, which parlex works
// out the same way, so that users of one machine each have theirs), made by velbo with mode 0600
// (this user only) and opened read-only by parlex. It holds one GBK text ended by a zero byte:
//     SignerIdentity;department;name;IP;department;name;IP...
// one triple per T_user row in table order, no ";" after the last item. Rows are written while
// the whole text and its zero fit in the block; the first row that does not fit and every row
// after it are left out, so the reader never sees a cut row. Items are not escaped (the
// directory refuses ";" in its values).
//
// velbo writes the block when its main window is created and again before it starts parlex, and
// removes it when it ends. Everything here runs on velbo's GUI thread; parlex reads the block
// without a lock and relies only on the text ending at its first zero byte.
//
// Errors: false with the reason in `error` (the step that failed and errno).

#include "client/core/StaffDirectory.h"

#include <QByteArray>
#include <QString>

#include <cstddef>

inline constexpr const char *LinkmansMapName = "/linkmans";
inline constexpr std::size_t LinkmansMapSize = 32768;

// The block's text, without its terminating zero: at most `capacity` - 1 bytes.
QByteArray LinkmansText(const QString &identity, const QList<StaffMember> &staff, std::size_t capacity = LinkmansMapSize);

// Creates the block (or opens the one velbo made before) and maps it. An existing block that is
// another user's, or that group or others may write to, is refused.
bool CreateLinkmansMap(QString *error = nullptr);

// Publishes SignerIdentity and the current staff directory (read from the data module's
// connection), creating the block first when it is not mapped.
bool WriteLinkmans(QString *error = nullptr);

// Unmaps the block and removes its name; parlex keeps a view it has open until it closes it.
void CloseLinkmansMap();

// True while the block is mapped.
bool LinkmansMapped();

// The block's name, "/linkmans-<uid>" unless a test chose another before the block was created (so
// that tests beside a running velbo use a block of their own).
QString LinkmansBlockName();
void SetLinkmansBlockName(const QString &name);
