// The advisory lock on a program folder.
#include "records/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDir>
#include <QThread>
#include <cerrno>
#include <cstring>

#include "base/SystemErrors.h"
#include "records/FileOps.h"
#include "records/FileTransaction.h"

namespace tavlin {

namespace {

bool Flock(int fd, int operation)
{
    int result;
    do result = ::flock(fd, operation | LOCK_NB);
    while (result != 0 && errno == EINTR);
    return result == 0;
}

// A reader holds the folder exclusively for a moment, to settle a pending journal, and turning
// that lock into a shared one is not atomic: a shared lock refused at once may have met no more
// than another reader's moment. It is asked again for a while before the folder counts as in use.
constexpr int kReaderWaitMs = 2000;

bool FlockShared(int fd)
{
    for (int waited = 0;; waited += 20) {
        if (Flock(fd, LOCK_SH)) return true;
        if (errno != EWOULDBLOCK || waited >= kReaderWaitMs) return false;
        QThread::msleep(20);
    }
}

}  // namespace

FolderLock::~FolderLock()
{
    Release();
}

void FolderLock::Release()
{
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool FolderLock::Open(const QString& folder)
{
    Release();
    fd_ = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) fileops::Fail(QStringLiteral("Otevření složky"), folder, SystemErrorText(errno));
    return true;
}

bool FolderLock::TakeExclusive(const QString& folder, int waitMs)
{
    Open(folder);
    for (int waited = 0;; waited += 50) {
        if (Flock(fd_, LOCK_EX)) return true;
        if (errno != EWOULDBLOCK || waited >= waitMs) break;
        QThread::msleep(50);
    }
    Release();
    return false;
}

bool FolderLock::TakeForReading(const QString& folder, QString& note)
{
    Open(folder);
    if (Flock(fd_, LOCK_EX)) {
        const safefile::Recovery r = safefile::Recover(folder);
        if (r.outcome == safefile::Recovery::Outcome::SetAside) note = r.message;
        if (FlockShared(fd_)) return true;
    } else if (errno == EWOULDBLOCK && FlockShared(fd_) && !safefile::JournalPending(folder)) {
        return true;
    }
    Release();
    return false;
}

QString FolderLock::InUseMessage(const QString& folder)
{
    return QStringLiteral("Složku „%1“ právě používá jiné spuštění programu; zkuste to znovu, až skončí.")
        .arg(QDir::toNativeSeparators(folder));
}

}  // namespace tavlin
