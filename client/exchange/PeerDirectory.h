#pragma once
// Who may talk to this workstation: the peer check of the command server. Only an address of this
// machine or of a colleague in the staff directory is served at all. A record command names its
// sender in its second field and is accepted only when that names a directory entry at the
// address the connection comes from; the local user counts as an entry at this machine's
// addresses, which have no other privilege. A sender that names nobody is refused. Anything
// refused is closed without a reply.

#include "client/core/StaffDirectory.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

// Chat and short-message datagrams passed on per source address and second; the rest are
// dropped and counted, so that a flood costs the window no look-ups and no inserts. The source
// address of a datagram cannot be verified: whoever reaches the port can write any address.
inline constexpr int DatagramsPerSourcePerSecond = 20;

// The view of the staff directory that the check needs. Called from connection threads.
class PeerDirectory {
public:
    virtual ~PeerDirectory() = default;
    // True when `ip` is the workstation address of some colleague.
    virtual bool isColleagueAddress(const QString &ip) const = 0;
    // The addresses of the colleagues whose identity "(" + department + ")" + name equals
    // `identity`; empty when the identity names nobody.
    virtual QStringList colleagueAddresses(const QString &identity) const = 0;
    // The first colleague (in directory order) whose workstation address is `ip`.
    virtual std::optional<StaffMember> colleagueAt(const QString &ip) const = 0;
};

// A directory without colleagues: only this machine may talk to the server.
class NoColleagues : public PeerDirectory {
public:
    bool isColleagueAddress(const QString &) const override { return false; }
    QStringList colleagueAddresses(const QString &) const override { return {}; }
    std::optional<StaffMember> colleagueAt(const QString &) const override { return std::nullopt; }
};

// One colleague as the staff directory (T_user) holds it.
using StaffEntry = StaffMember;

// The check's view over the staff directory: `rows` reads the colleagues afresh at each call
// (from the connection thread), so a change of the directory counts at once.
class StaffPeerDirectory : public PeerDirectory {
public:
    using Rows = std::function<QList<StaffEntry>()>;
    explicit StaffPeerDirectory(Rows rows) : rows_(std::move(rows)) {}
    bool isColleagueAddress(const QString &ip) const override;
    QStringList colleagueAddresses(const QString &identity) const override;
    std::optional<StaffMember> colleagueAt(const QString &ip) const override;

private:
    Rows rows_;
};

class PeerCheck {
public:
    using OwnAddressTest = std::function<bool(const QString &ip)>;
    // Whether a sender field names the local user: SignerIdentity, or the PeerLabel of the
    // current user name and department.
    using OwnIdentityTest = std::function<bool(const QString &identity)>;

    // Without a directory nobody but this machine is accepted. `isOwnAddress` defaults to the
    // machine's loopback and interface addresses, `isOwnIdentity` to the local identity.
    explicit PeerCheck(std::shared_ptr<const PeerDirectory> directory, OwnAddressTest isOwnAddress = {},
                       OwnIdentityTest isOwnIdentity = {});

    // An address that may talk to this workstation at all.
    bool admits(const QString &remoteIp) const;
    // `recordCommand`: the line's second field names the sender.
    bool accepts(const QString &remoteIp, bool recordCommand, const QByteArray &line) const;

    // Who is at `ip`: the colleague of the directory there, else, at an address of this machine,
    // the local user (CurrentUserName, CurrentDepartment); nobody anywhere else.
    std::optional<StaffMember> senderAt(const QString &ip) const;

private:
    std::shared_ptr<const PeerDirectory> directory_;
    OwnAddressTest isOwnAddress_;
    OwnIdentityTest isOwnIdentity_;
};
