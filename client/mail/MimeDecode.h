#pragma once
// The encoded texts of a received mail turned into plain text: base64 (RFC 2045, 6.8), the "Q"
// encoding of header words (RFC 2047, 4.2), encoded words in header texts and a body that still
// carries its base64 transfer encoding. None of them fails: what does not decode stays as it was
// or gives fewer bytes.
//
// The byte forms work on byte strings in the ANSI code page and convert no character set: the
// charset name of an encoded word is skipped and its bytes are taken as ANSI text. The text forms
// are the same routines for texts the program already holds: the decoded bytes are read as ANSI
// (GB18030) and everything else stays as it is.

#include <QByteArray>
#include <QString>

#include <optional>

// Base64 with "=" as padding: characters outside the alphabet (line breaks included) are
// skipped, decoding ends at the first "=", a final group of two or three characters gives one or
// two bytes.
QByteArray DecodeBase64(const QByteArray &text);

// The encoded text of a "Q" word: "_" is a blank, "=" and two hexadecimal digits are one byte,
// every other character is copied; an "=" at the end with fewer than two characters after it is
// dropped.
QByteArray DecodeQuotedPrintable(const QByteArray &text);

// Every encoded word "=?charset?encoding?text?=" replaced by its bytes ("Q" or "q": quoted
// printable, any other letter: base64); white space that only separates two encoded words is
// dropped; everything else, and every "=?" that does not begin a whole word, stays unchanged.
QByteArray DecodeHeaderWords(const QByteArray &text);
QString DecodeHeaderWords(const QString &text);

// A body that holds "Content-Transfer-Encoding: base64" (exactly so) gives the base64 decoding of
// everything after its first occurrence, trimmed of blanks and control characters; any other
// body is returned unchanged.
QByteArray DecodeBase64Body(const QByteArray &body);
QString DecodeBase64Body(const QString &body);

// One encoded word "=?" charset "?" encoding letter "?" encoded text "?=" of a header text.
struct EncodedWord {
    qsizetype begin = 0;  // where its "=?" stands
    qsizetype end = 0;    // just past its "?="
    QByteArray charset;
    char encoding = 0;
    QByteArray encodedText;
};
// The first whole encoded word at or after `from`; an "=?" that begins none is passed over.
std::optional<EncodedWord> FindEncodedWord(const QByteArray &text, qsizetype from);
