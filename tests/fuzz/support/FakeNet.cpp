/*
 * Replaces the network module so that the fuzz targets drive the real mail clients without a
 * network. A target calls install(), sets the server's bytes and then connects; open() hands out a
 * socket pair already holding those bytes followed by end of stream. Commands sent are discarded,
 * so the answers come in input order whatever was asked.
 */
#include "support/FakeNet.h"

#include "client/core/ProgramModule.h"

#include <QCoreApplication>

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace {

// One end of a socket pair whose other end has sent the server's bytes and closed.
class PairLine : public NetLine {
public:
    explicit PairLine(const QByteArray &bytes)
    {
        int fds[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
            return;
        fd_ = fds[0];
        // The inputs are small (libFuzzer's -max_len), well within the pair's buffer.
        qsizetype done = 0;
        // A send may take only part of the bytes, so the rest is offered again.
        while (done < bytes.size()) {
            const ssize_t n = ::send(fds[1], bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
            if (n <= 0)
                break;
            done += n;
        }
        ::shutdown(fds[1], SHUT_WR);
        peer_ = fds[1];
    }
    ~PairLine() override
    {
        if (fd_ >= 0)
            ::close(fd_);
        if (peer_ >= 0)
            ::close(peer_);
    }
    int socket() const override { return fd_; }
    bool secure() const override { return false; }
    Io send(const char *, std::size_t size, std::size_t *n, QString *) override
    {
        // The client's commands are taken and dropped.
        *n = size;
        return Io::Done;
    }
    Io receive(char *data, std::size_t size, std::size_t *n, QString *error) override
    {
        // Does not block: buffered bytes come first, then a size of 0 with Done, which marks the
        // server's close.
        const ssize_t got = ::recv(fd_, data, size, MSG_DONTWAIT);
        if (got < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                return Io::Again;
            *error = QStringLiteral("receive failed");
            return Io::Failed;
        }
        *n = size_t(got);
        return Io::Done;
    }

private:
    int fd_ = -1;
    int peer_ = -1;
};

}  // namespace

FakeNet &FakeNet::install()
{
    // Registered once and never deleted; later calls return the same object, so bytes set on it
    // reach the lines opened afterwards.
    static FakeNet *net = [] {
        auto *made = new FakeNet;
        SetProgramModuleFactory(QStringLiteral("libvelbo_net.so"), [made] { return made; });
        return made;
    }();
    return *net;
}

bool FakeNet::get(const Get &request, QByteArray *body, bool *tooBig, QString *error)
{
    const std::optional<QByteArray> served = serve_ ? serve_(request.url) : std::nullopt;
    if (!served) {
        *error = QStringLiteral("not found");
        return false;
    }
    // A limit of 0 means none, and a body of exactly the limit passes.
    if (request.limit > 0 && served->size() > request.limit) {
        *tooBig = true;
        return false;
    }
    *body = *served;
    return true;
}

std::unique_ptr<NetLine> FakeNet::open(const Line &, QString *, bool *)
{
    return std::make_unique<PairLine>(serverBytes_);
}

bool FakeNet::verifyEd25519(const QByteArray &, const QByteArray &, const QByteArray &)
{
    return signaturesValid_;
}

void EnsureApplication()
{
    // QCoreApplication keeps referring to argc and argv, so they must be static.
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    static QCoreApplication *app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    (void)app;
}
