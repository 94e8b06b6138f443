// One running instance per user and program folder, over a local socket.
#include "app/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

namespace tavlin {

namespace {
const char kRaiseRequest[] = "raise\n";
}

SingleInstance::SingleInstance(const QString& programFolder, QObject* parent)
    : QObject(parent), name_(ServerName(programFolder))
{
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

bool SingleInstance::AskRunningInstance()
{
    QLocalSocket socket;
    socket.connectToServer(name_);
    if (!socket.waitForConnected(500)) return false;
    socket.write(kRaiseRequest);
    socket.waitForBytesWritten(1000);
    socket.disconnectFromServer();
    return true;
}

bool SingleInstance::Listen(std::function<void()> bringToFront)
{
    bringToFront_ = std::move(bringToFront);
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // A server name left behind by a crashed copy would block listening.
    if (!server_->listen(name_)) {
        QLocalServer::removeServer(name_);
        if (!server_->listen(name_)) return false;
    }
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            auto handle = [this, socket] {
                if (socket->bytesAvailable() > 0 && socket->readAll().startsWith("raise") && bringToFront_)
                    bringToFront_();
            };
            connect(socket, &QLocalSocket::readyRead, this, handle);
            handle();  // the request may already be buffered
        }
    });
    return true;
}

}  // namespace tavlin
