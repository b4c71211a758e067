/*
 * Decides whether a connection may be served and who stands behind an address. StaffPeerDirectory
 * answers from rows it fetches at each call, and PeerCheck combines those answers with tests for
 * this machine's addresses and the local user's identity. Ordinary commands need only a known
 * address, while record commands must also name a sender that belongs to that address.
 */
#include "client/exchange/PeerDirectory.h"

#include "client/core/Globals.h"
#include "platform/ansi/Ansi.h"
#include "platform/net/TcpClient.h"

#include <algorithm>

bool StaffPeerDirectory::isColleagueAddress(const QString &ip) const
{
    // The list is held in a local so that begin and end belong to the same fetch.
    const QList<StaffEntry> rows = rows_();
    return std::any_of(rows.begin(), rows.end(), [&](const StaffEntry &e) { return e.ip == ip; });
}

QStringList StaffPeerDirectory::colleagueAddresses(const QString &identity) const
{
    QStringList addresses;
    for (const StaffEntry &e : rows_()) {
        // Department "Sales" and name "Ann" match "(Sales)Ann" exactly, case included; entries
        // sharing an identity each add their address.
        if (QStringLiteral("(") + e.department + QStringLiteral(")") + e.name == identity)
            addresses.append(e.ip);
    }
    return addresses;
}

std::optional<StaffMember> StaffPeerDirectory::colleagueAt(const QString &ip) const
{
    for (const StaffEntry &e : rows_()) {
        if (e.ip == ip)
            return e;
    }
    return std::nullopt;
}

namespace {

bool isLocalIdentity(const QString &sender)
{
    // Holding the pointer keeps one identity object alive for both comparisons.
    const std::shared_ptr<const LocalIdentity> identity = CurrentIdentity();
    return sender == identity->signerIdentity || sender == identity->label();
}

}  // namespace

// A null directory and empty tests are replaced here, so the methods can call all three members
// without checking them.
PeerCheck::PeerCheck(std::shared_ptr<const PeerDirectory> directory, OwnAddressTest isOwnAddress,
                     OwnIdentityTest isOwnIdentity)
    : directory_(directory ? std::move(directory) : std::make_shared<NoColleagues>()),
      isOwnAddress_(isOwnAddress ? std::move(isOwnAddress) : OwnAddressTest(net::isOwnAddress)),
      isOwnIdentity_(isOwnIdentity ? std::move(isOwnIdentity) : OwnIdentityTest(isLocalIdentity))
{
}

bool PeerCheck::admits(const QString &remoteIp) const
{
    // The directory first: nearly every connection comes from a colleague.
    return directory_->isColleagueAddress(remoteIp) || isOwnAddress_(remoteIp);
}

bool PeerCheck::accepts(const QString &remoteIp, bool recordCommand, const QByteArray &line) const
{
    if (!recordCommand)
        return admits(remoteIp);
    // The sender field is the second one; it is cut from the raw bytes (";" is never a GBK
    // trail byte) and decoded only for the look-up.
    const qsizetype first = line.indexOf(';');
    // For "SendLeave;(Sales)Ann;5" first is 9 and second is 20, so 10 bytes are cut. Without a
    // second ";" the sender runs to the end of the line.
    const qsizetype second = line.indexOf(';', first + 1);
    const QString sender = ansi::decode(line.mid(first + 1, second < 0 ? -1 : second - first - 1));
    if (directory_->colleagueAddresses(sender).contains(remoteIp))
        return true;
    return isOwnAddress_(remoteIp) && isOwnIdentity_(sender);
}

std::optional<StaffMember> PeerCheck::senderAt(const QString &ip) const
{
    if (auto colleague = directory_->colleagueAt(ip))
        return colleague;
    // The directory is asked first, so a colleague's entry at one of this machine's addresses wins
    // over the local user.
    if (isOwnAddress_(ip)) {
        const std::shared_ptr<const LocalIdentity> identity = CurrentIdentity();
        return StaffMember{identity->userName, identity->department, ip};
    }
    return std::nullopt;
}
