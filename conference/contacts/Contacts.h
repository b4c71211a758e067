#pragma once
// The reader's side of the "linkmans" block: the text velbo publishes there is the local user's
// signature identity, then the department, name and IP of every colleague, each item followed by
// ";" but the last. The text is GBK and ends at its first zero byte.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <vector>

// The POSIX base name and size of the block; the block of a user is named by
// SharedMemoryBlock::perUserName of the base, as velbo names it.
inline constexpr const char *LinkmansName = "/linkmans";
inline constexpr std::size_t LinkmansSize = 32768;

// One contact: three zero-terminated GBK fields of fixed width. A longer value is cut to the
// field's width less one byte (at a whole character), so the zero always fits.
struct ContactRecord {
    char department[30];
    char name[20];
    char ip[20];

    static ContactRecord make(const QByteArray &department, const QByteArray &name, const QByteArray &ip);
    QString departmentText() const;
    QString nameText() const;
    QString ipText() const;
};

// Takes the next field off the front of `text`. When the first ";" stands after the first byte,
// the field is the text before it, and the field and the ";" leave `text`. When `text` holds no
// ";" or begins with one, the field is the whole text and `text` becomes empty.
QByteArray NextField(QByteArray &text);

struct LinkmansContent {
    QString localDisplayName;  // the first field: the signature identity of the local user
    std::vector<ContactRecord> contacts;
    QStringList entries;  // "(" department ")" name, index-aligned with `contacts`
};

// Parses the block's text: at most `size` bytes from `view`, up to the first zero byte. The list
// ends at the first triple with an empty field or cut short by the end of the text.
LinkmansContent ParseLinkmans(const char *view, std::size_t size);
