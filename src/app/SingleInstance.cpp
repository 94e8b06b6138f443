// One running instance per user and program folder, over a Unix domain socket in the user's
// runtime folder. Plain sockets rather than QLocalServer: QtNetwork would load Kerberos, libproxy
// and half a dozen more libraries at every start, only to pass one short request.
#include "app/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <memory>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace tavlin {

namespace {

const char kRaiseRequest[] = "raise\n";

bool FillAddress(const QByteArray& path, sockaddr_un& address)
{
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.isEmpty() || size_t(path.size()) >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    return true;
}

// The runtime folder is the user's own (0700); in the shared temporary folder the socket is
// made private and a peer of another user is never believed.
QByteArray SocketPathOf(const QString& name)
{
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty()) folder = QDir::tempPath();
    return QFile::encodeName(folder + QLatin1Char('/') + name);
}

bool PeerIsThisUser(int fd)
{
    ucred credentials {};
    socklen_t length = sizeof credentials;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0 &&
           credentials.uid == ::getuid();
}

void WriteAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t written = ::send(fd, data, size, MSG_NOSIGNAL);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        data += written;
        size -= size_t(written);
    }
}

}  // namespace

SingleInstance::SingleInstance(const QString& programFolder, QObject* parent)
    : QObject(parent), name_(ServerName(programFolder)), socketPath_(SocketPathOf(name_))
{
}

SingleInstance::~SingleInstance()
{
    if (listener_ < 0) return;
    ::close(listener_);
    ::unlink(socketPath_.constData());
}

QString SingleInstance::ServerName(const QString& programFolder)
{
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty()) user = qEnvironmentVariable("USERNAME");
    const QString folder = QDir::cleanPath(QFileInfo(programFolder).absoluteFilePath());
    const QByteArray hash =
        QCryptographicHash::hash((user + QLatin1Char('\n') + folder).toUtf8(), QCryptographicHash::Sha1)
            .toHex();
    return QStringLiteral("Tavlin-") + QString::fromLatin1(hash.left(20));
}

QByteArray SingleInstance::SocketPath(const QString& programFolder)
{
    return SocketPathOf(ServerName(programFolder));
}

bool SingleInstance::AskRunningInstance()
{
    sockaddr_un address;
    if (!FillAddress(socketPath_, address)) return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    bool asked = false;
    // A stale socket of a crashed copy refuses the connection at once.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 && PeerIsThisUser(fd)) {
        WriteAll(fd, kRaiseRequest, sizeof kRaiseRequest - 1);
        asked = true;
    }
    ::close(fd);
    return asked;
}

bool SingleInstance::Listen(std::function<void()> bringToFront)
{
    bringToFront_ = std::move(bringToFront);
    sockaddr_un address;
    if (listener_ >= 0 || !FillAddress(socketPath_, address)) return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    const auto bindHere = [&] {
        // Private from the first moment: no other user may knock, even between bind and chmod.
        const mode_t previous = ::umask(0077);
        const int result = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        ::umask(previous);
        return result == 0;
    };
    // A socket left behind by a crashed copy would block listening; AskRunningInstance has found
    // nobody behind it. Only a socket is removed, never a file of another kind.
    if (!bindHere()) {
        struct stat status {};
        if (errno != EADDRINUSE || ::lstat(socketPath_.constData(), &status) != 0 || !S_ISSOCK(status.st_mode) ||
            status.st_uid != ::getuid() || ::unlink(socketPath_.constData()) != 0 || !bindHere()) {
            ::close(fd);
            return false;
        }
    }
    if (::listen(fd, 8) != 0) {
        ::close(fd);
        ::unlink(socketPath_.constData());
        return false;
    }
    listener_ = fd;
    notifier_ = new QSocketNotifier(qintptr(fd), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { AcceptPending(); });
    return true;
}

void SingleInstance::AcceptPending()
{
    for (;;) {
        const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (connection < 0) {
            if (errno == EINTR) continue;
            return;  // EAGAIN: nothing more waits
        }
        if (!PeerIsThisUser(connection)) {
            ::close(connection);
            continue;
        }
        // The request is one short line written right after connecting: read it when it is there.
        // A peer that stays silent is let go after a second, so no connection is kept open.
        auto* reader = new QSocketNotifier(qintptr(connection), QSocketNotifier::Read, this);
        auto buffer = std::make_shared<QByteArray>();
        const auto finish = [this, reader, connection, buffer] {
            if (!reader->isEnabled()) return;  // already closed
            reader->setEnabled(false);
            reader->deleteLater();
            ::close(connection);
            if (buffer->startsWith("raise") && bringToFront_) bringToFront_();
        };
        connect(reader, &QSocketNotifier::activated, this, [connection, buffer, finish] {
            char chunk[64];
            const ssize_t got = ::recv(connection, chunk, sizeof chunk, 0);
            if (got < 0 && (errno == EINTR || errno == EAGAIN)) return;
            if (got > 0) buffer->append(chunk, got);
            if (buffer->contains('\n') || buffer->size() >= 64 || got <= 0) finish();
        });
        QTimer::singleShot(1000, reader, finish);
    }
}

}  // namespace tavlin
