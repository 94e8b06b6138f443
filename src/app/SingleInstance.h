// One running copy per user and program folder: a second start asks the first, through a local
// socket, to come to the front and then ends.
#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QLocalServer;

namespace tavlin {

class SingleInstance : public QObject {
public:
    explicit SingleInstance(const QString& programFolder, QObject* parent = nullptr);

    static QString ServerName(const QString& programFolder);

    // True when another copy answered and was asked to come to the front.
    bool AskRunningInstance();
    // Starts listening; `bringToFront` runs whenever a later start knocks.
    bool Listen(std::function<void()> bringToFront);

private:
    QString name_;
    QLocalServer* server_ = nullptr;
    std::function<void()> bringToFront_;
};

}  // namespace tavlin
