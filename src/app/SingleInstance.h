// One running copy per user and program folder: a second start asks the first, through a local
// socket, to come to the front and then ends.
#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QSocketNotifier;

namespace tavlin {

class SingleInstance : public QObject {
public:
    explicit SingleInstance(const QString& programFolder, QObject* parent = nullptr);
    ~SingleInstance() override;

    static QString ServerName(const QString& programFolder);
    // Where the running copy listens: the user's runtime folder, else the temporary folder.
    static QByteArray SocketPath(const QString& programFolder);

    // True when another copy of this user answered and was asked to come to the front.
    bool AskRunningInstance();
    // Starts listening; `bringToFront` runs whenever a later start knocks.
    bool Listen(std::function<void()> bringToFront);

private:
    void AcceptPending();

    QString name_;
    QByteArray socketPath_;
    int listener_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    std::function<void()> bringToFront_;
};

}  // namespace tavlin
