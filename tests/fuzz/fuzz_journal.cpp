// Recovery of a program folder's pending journal, on any bytes as the journal. The folder holds
// both data files, their backups and new versions; the seeds are journals over exactly these.
// Recovery finishes the journal or sets it aside with a message (and a second one finds nothing
// left), or throws FileError.
//
// A journal names files by path, and recovery renames and deletes them: inputs that could name
// anything outside the program folder ('/' or "..", also percent-encoded) are skipped, so a
// campaign never touches the machine's own files.
#include <QUrl>
#include <cstdint>

#include "FuzzSupport.h"
#include "base/Errors.h"
#include "records/FileTransaction.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace tavlin;
    const QByteArray journal = fuzz::Bytes(data, size);
    const QByteArray decoded = QUrl::fromPercentEncoding(journal).toUtf8();
    for (const QByteArray& text : {journal, decoded})
        if (text.contains('/') || text.contains("..")) return 0;

    QDir scratch = fuzz::Scratch();
    QDir(scratch.filePath(QStringLiteral("program"))).removeRecursively();
    scratch.mkdir(QStringLiteral("program"));
    const QString folder = scratch.filePath(QStringLiteral("program"));
    const QDir program(folder);
    const struct {
        const char* name;
        const char* content;
    } files[] = {
        {"peda.tvl", "persons 1"},      {"peda.~tvl", "persons 0"},      {"peda.tvl.new", "persons 2"},
        {"meda.tvl", "measurements 1"}, {"meda.~tvl", "measurements 0"}, {"meda.tvl.new", "measurements 2"},
    };
    for (const auto& f : files) {
        QFile file(program.filePath(QLatin1String(f.name)));
        if (!file.open(QIODevice::WriteOnly) || file.write(f.content) < 0)
            fuzz::Broken("the folder is laid out");
    }
    {
        QFile file(safefile::JournalPath(folder));
        if (!file.open(QIODevice::WriteOnly) || file.write(journal) != journal.size())
            fuzz::Broken("the journal is written");
    }
    using Outcome = safefile::Recovery::Outcome;
    try {
        const safefile::Recovery first = safefile::Recover(folder);
        if (first.outcome == Outcome::SetAside && first.message.isEmpty())
            fuzz::Broken("a journal set aside is named");
    } catch (const FileError& error) {
        if (error.message().isEmpty()) fuzz::Broken("an error says what is wrong");
        return 0;
    }
    if (safefile::Recover(folder).outcome != Outcome::Nothing) fuzz::Broken("a recovered journal is gone");
    return 0;
}
