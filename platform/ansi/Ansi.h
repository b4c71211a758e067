#pragma once
// The ANSI code page of the system is GBK: every byte that leaves the program for a peer, a
// datagram, an INI file or the shared-memory block is GBK; everything that comes in is read as
// GB18030 (a superset, so nothing a GBK peer writes is lost).

#include <QByteArray>
#include <QString>

namespace ansi {

// Text to GBK bytes. A character GBK cannot hold becomes "?".
QByteArray encode(const QString &text);

// GB18030 bytes to text. A broken sequence becomes U+FFFD; decoding never fails.
QString decode(const QByteArray &bytes);

// The byte count of the text in GBK: the length that goes on the wire.
int byteLength(const QString &text);

// The longest beginning of GBK bytes that fits in `limit` bytes without splitting a double-byte
// character (a byte of 0x81..0xFE leads one).
QByteArray leftBytes(const QByteArray &gbk, int limit);

// The text cut to at most `limit` GBK bytes, at a whole character.
QString cut(const QString &text, int limit);

}  // namespace ansi
