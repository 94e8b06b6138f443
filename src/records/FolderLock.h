// One owner of a program folder at a time: an advisory lock (flock) on the folder itself. The
// window and every writing command hold it exclusively; reading commands hold it shared, once a
// pending journal has been recovered.
#pragma once

#include <QString>

namespace tavlin {

class FolderLock {
public:
    FolderLock() = default;
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Exclusive: for the window and writing commands. Waits up to `waitMs` for readers to finish;
    // false when another process still holds the folder. Throws FileError when the folder cannot
    // be opened.
    bool TakeExclusive(const QString& folder, int waitMs = 0);
    // Shared: for reading commands. A pending journal is recovered first (under the exclusive
    // lock, which is then turned into a shared one); `note` receives what the recovery has to
    // say (a journal set aside). False when a writer still holds the folder after two seconds
    // (another reader holds it exclusively only for a moment), or a journal is pending and others
    // are reading. Throws FileError when the recovery fails.
    bool TakeForReading(const QString& folder, QString& note);
    void Release();

    // "The folder is in use", in Czech, naming it.
    static QString InUseMessage(const QString& folder);

private:
    bool Open(const QString& folder);
    int fd_ = -1;
};

}  // namespace tavlin
