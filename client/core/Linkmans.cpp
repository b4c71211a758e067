/*
 * Publishes the signer's identity and the staff list as one text in a shared memory block.
 * WriteLinkmans maps the block when needed, reads the staff through the data module and lets
 * LinkmansText trim the text to size before copying it. The mapping and its name are statics
 * shared by the functions here, so another name must be set before the block is created.
 */
#include "client/core/Linkmans.h"

#include "client/core/Globals.h"
#include "client/core/TDataM.h"
#include "platform/ansi/Ansi.h"
#include "platform/shm/SharedMemory.h"

#include <cstring>

namespace {

// The mapping of the block (LinkmansMapping and LinkmansView in one), mapped while it is open.
SharedMemoryBlock &linkmansView()
{
    static SharedMemoryBlock view;
    return view;
}

QString &blockName()
{
    static QString name = SharedMemoryBlock::perUserName(QString::fromLatin1(LinkmansMapName));
    return name;
}

}  // namespace

QByteArray LinkmansText(const QString &identity, const QList<StaffMember> &staff, std::size_t capacity)
{
    // For 32768 bytes the limit is 32767, so the zero that WriteLinkmans puts behind the text
    // lands on index 32767 at most, the block's last byte.
    const qsizetype limit = qsizetype(capacity) - 1;  // the terminating zero
    QByteArray text = ansi::leftBytes(ansi::encode(identity), int(limit));
    for (const StaffMember &m : staff) {
        // The ";" leads the row, so the text never ends in a separator that a row added: identity
        // "A" and one colleague give "A;department;name;ip".
        const QByteArray row = ';' + ansi::encode(m.department) + ';' + ansi::encode(m.name) + ';' + ansi::encode(m.ip);
        if (text.size() + row.size() > limit)
            break;
        text += row;
    }
    return text;
}

bool CreateLinkmansMap(QString *error)
{
    return linkmansView().create(blockName(), LinkmansMapSize, 0600, error);
}

bool WriteLinkmans(QString *error)
{
    if (!linkmansView().isOpen() && !CreateLinkmansMap(error))
        return false;
    if (!DataM) {
        if (error)
            *error = QStringLiteral("The staff directory is not open.");
        return false;
    }
    QList<StaffMember> staff;
    if (!ReadStaff(DataM->ADOConnection1, &staff, error))
        return false;
    const QByteArray text = LinkmansText(SignerIdentity, staff);
    char *view = linkmansView().writableData();
    std::memcpy(view, text.constData(), std::size_t(text.size()));
    view[text.size()] = '\0';
    return true;
}

void CloseLinkmansMap()
{
    // Without a mapping the name is left alone, so a second call does nothing.
    if (!linkmansView().isOpen())
        return;
    linkmansView().close();
    SharedMemoryBlock::unlink(blockName());
}

bool LinkmansMapped()
{
    return linkmansView().isOpen();
}

QString LinkmansBlockName()
{
    return blockName();
}

void SetLinkmansBlockName(const QString &name)
{
    blockName() = name;
}
