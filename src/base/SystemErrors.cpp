// Czech texts of the errno values a user meets when saving, reading or backing up files.
#include "base/SystemErrors.h"

#include <cerrno>
#include <cstring>

namespace tavlin {

namespace {

struct SystemError {
    int number;
    const char* english;  // as the C library and Qt word it
    const char* czech;
};

const SystemError kErrors[] = {
    {ENOENT, "No such file or directory", "Soubor nebo složka neexistuje"},
    {EACCES, "Permission denied", "Přístup odepřen"},
    {EPERM, "Operation not permitted", "Operace není povolena"},
    {ENOSPC, "No space left on device", "Na zařízení nezbývá volné místo"},
    {EROFS, "Read-only file system", "Systém souborů je jen pro čtení"},
    {EEXIST, "File exists", "Soubor již existuje"},
    {EISDIR, "Is a directory", "Je to složka"},
    {ENOTDIR, "Not a directory", "Není to složka"},
    {EIO, "Input/output error", "Chyba vstupu nebo výstupu"},
    {EBUSY, "Device or resource busy", "Zařízení nebo prostředek je používán"},
    {EMFILE, "Too many open files", "Příliš mnoho otevřených souborů"},
    {ENAMETOOLONG, "File name too long", "Název souboru je příliš dlouhý"},
    {EDQUOT, "Disk quota exceeded", "Překročena disková kvóta"},
    {ENOTEMPTY, "Directory not empty", "Složka není prázdná"},
    {EXDEV, "Invalid cross-device link", "Přesun mezi různými disky není možný"},
    {EFBIG, "File too large", "Soubor je příliš velký"},
    {ELOOP, "Too many levels of symbolic links", "Příliš mnoho úrovní symbolických odkazů"},
    {ENOMEM, "Cannot allocate memory", "Nedostatek paměti"},
};

}  // namespace

QString SystemErrorText(int errnum)
{
    for (const SystemError& error : kErrors)
        if (error.number == errnum) return QString::fromUtf8(error.czech);
    return QString::fromLocal8Bit(std::strerror(errnum));
}

QString WithCzechSystemErrors(const QString& message)
{
    QString text = message;
    for (const SystemError& error : kErrors) {
        const QString english = QString::fromLatin1(error.english);
        if (text.contains(english, Qt::CaseInsensitive))
            text.replace(english, QString::fromUtf8(error.czech), Qt::CaseInsensitive);
    }
    return text;
}

}  // namespace tavlin
