#pragma once
// Small stateless routines shared by many modules; any thread may call them.

#include <QString>

// Takes the text before the first ";" off the front of `line` into `field` (the ";" goes too).
// Without a ";" the whole line becomes the field and the line is left empty.
void CutField(QString &line, QString &field);
// The same, returning the field.
QString CutField(QString &line);

// The computer's own name (the host name).
QString ComputerNameText();

// The dotted IPv4 address of a host name, or the empty text.
QString HostToIP(const QString &host);

// The address this workstation is known by: the host name's IPv4 address, or, when that is
// missing or a loopback address, the first IPv4 address of an interface that is up and not
// loopback. Loopback only when the machine has nothing else.
QString DetectLocalIP();

// Deletes everything below `dir`; the folder itself stays. Failures are ignored.
void DeleteDirectoryTree(const QString &dir);

// Writes a web page file in UTF-8 behind a byte-order mark. The mark declares the encoding and
// wins over any charset the page itself names, so every character shows as written, whatever
// encoding the page came in.
bool WriteHtmlFile(const QString &html, const QString &fileName);

// Writes a text as a web page (line ends become "<br>" unless it already is one), through
// WriteHtmlFile.
bool SaveTextAsHtml(const QString &text, const QString &fileName);

// "1023Byte", "1.00KB", "1.00MB", "1.00GB". Throws std::invalid_argument for a text that is not
// a whole number of a signed 32-bit range.
QString SizeText(const QString &size);
