#pragma once
// The mailbox folder Data/mailbox of the program folder: one sub-folder for each received mail
// that has attachments, named after the local date and the tick count at receipt, holding that
// mail's files.
//
// A file name from a mail is the sender's text, taken by the rule of every received file
// (net::ReceivedFileName): only its last path component, cut to what the file system takes; names
// that are empty, "." or ".." or hold control or format characters are not saved; every file is
// created new (never over an existing one, never through a link, numbered when its name is
// taken), never executable, inside its mail's folder.

#include <QByteArray>
#include <QString>

#include <optional>

// AppDir + "Data/mailbox" (no trailing "/").
QString MailboxPath();

// A new, empty folder below the mailbox folder (made when missing): the locale's short date of
// today, "-" and the tick count; the next count when that name is taken. Its full path, or
// nothing when it cannot be made. The name never holds a path separator.
std::optional<QString> CreateAttachmentFolder();

// The name an attachment is saved under: the text after its last "\" or "/", cut to what the file
// system takes. Empty when nothing usable remains.
QString AttachmentFileName(const QString &decodedName);

// Saves the bytes as `name` (from AttachmentFileName) inside `folder`; when that name is taken,
// as "name (2).ext", "name (3).ext" and so on. The saved file's full path, or nothing when it
// could not be written (a partly written file is removed; errno says why).
std::optional<QString> SaveAttachment(const QString &folder, const QString &name, const QByteArray &bytes);
