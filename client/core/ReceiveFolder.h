#pragma once
// Where files from colleagues land: documents, record attachments, photos, meeting files, direct
// transfers and downloads. The programs read their own files from the program folder and from its
// app/, Data/ and skins/ (a "qt.conf", a database journal or a skin dropped there would change
// the next start), so no received file is ever saved directly in one of those.

#include <QString>

// The folder a received file goes to when `wanted` (the configured SavePath, or the folder the
// user picked) is asked for: `wanted` itself, relative to the program folder when not absolute;
// "Received" in the program folder when `wanted` is empty or is the program folder, app/, Data/ or
// skins/. The folder is made (0700) when missing. No trailing "/".
QString ReceiveFolder(const QString &wanted);
