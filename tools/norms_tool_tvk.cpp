// seal: a plain CSV table into an enciphered ".tvk" file; open: a ".tvk" file back to numbers.
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <cmath>
#include <cstdio>

#include "base/Errors.h"
#include "norms/Breastfed.h"
#include "tools/NormsTool.h"

namespace tavlin::tool {

namespace {

constexpr int kMaxColumns = 8;

struct TvkArgs {
    QString passPhrase = DefaultBreastfedPassPhrase();
    QStringList files;
};

TvkArgs ParseArgs(const QStringList& args, qsizetype fileCount)
{
    TvkArgs parsed;
    for (qsizetype k = 0; k < args.size(); ++k) {
        if (args[k] == QLatin1String("--passphrase")) {
            if (k + 1 >= args.size()) throw ConversionError(QStringLiteral("Za --passphrase chybí heslo."));
            parsed.passPhrase = args[++k];
        } else {
            parsed.files.append(args[k]);
        }
    }
    if (parsed.files.size() != fileCount)
        throw ConversionError(
            QStringLiteral("Špatný počet argumentů; použití: tavlin-norms seal "
                           "[--passphrase TEXT] IN.csv OUT.tvk | open [--passphrase TEXT] "
                           "FILE.tvk"));
    return parsed;
}

// Numbers are checked in the C locale: in a comma-separated file the decimal mark can only be '.'.
bool IsNumber(const QString& field)
{
    bool ok = false;
    const double value = QLocale::c().toDouble(field, &ok);
    return ok && std::isfinite(value);
}

bool IsNumericRow(const QStringList& fields)
{
    for (const QString& field : fields) {
        if (!IsNumber(field.trimmed())) return false;
    }
    return true;
}

// Each data row becomes its numbers, as written, joined by ';'.
QStringList PlainLinesOfCsv(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("Soubor \"%1\" nelze otevřít: %2").arg(path, file.errorString()));
    QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    if (file.error() != QFileDevice::NoError)
        throw FileError(QStringLiteral("Soubor \"%1\" nelze přečíst: %2").arg(path, file.errorString()));
    for (QString& line : lines) {
        if (line.endsWith(u'\r')) line.chop(1);
    }
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty()) lines.removeLast();

    const QString name = QFileInfo(path).fileName();
    QStringList plain;
    for (qsizetype n = 0; n < lines.size(); ++n) {
        QStringList fields = lines[n].split(u',');
        if (n == 0 && !IsNumericRow(fields)) continue;  // header
        const QString where = QStringLiteral("Soubor \"%1\", řádek %2").arg(name).arg(n + 1);
        if (lines[n].trimmed().isEmpty())
            throw ConversionError(QStringLiteral("%1: prázdný řádek.").arg(where));
        if (fields.size() > kMaxColumns)
            throw ConversionError(
                QStringLiteral("%1: %2 hodnot, nejvýše %3.").arg(where).arg(fields.size()).arg(kMaxColumns));
        for (QString& field : fields) {
            field = field.trimmed();
            if (!IsNumber(field))
                throw ConversionError(QStringLiteral("%1: \"%2\" není číslo.").arg(where, field));
        }
        plain.append(fields.join(u';'));
    }
    if (plain.isEmpty())
        throw ConversionError(QStringLiteral("Soubor \"%1\" neobsahuje žádná data.").arg(name));
    return plain;
}

int Seal(const TvkArgs& args)
{
    const QStringList sealed = SealBreastfedLines(PlainLinesOfCsv(args.files[0]), args.passPhrase);
    QByteArray content;
    for (const QString& line : sealed) {
        content += line.toLatin1();
        content += "\r\n";
    }
    // Written whole, then renamed: a failure leaves any earlier file as it was.
    QSaveFile out(args.files[1]);
    if (!out.open(QIODevice::WriteOnly) || out.write(content) != content.size() || !out.commit())
        throw FileError(
            QStringLiteral("Soubor \"%1\" nelze zapsat: %2").arg(args.files[1], out.errorString()));
    return 0;
}

int Open(const TvkArgs& args)
{
    const BreastfedTable table = ReadBreastfedFile(args.files[0], args.passPhrase);
    QByteArray text;
    for (const BreastfedRow& row : table) {
        QStringList values;
        for (double value : row) values.append(QString::asprintf("%.17g", value));
        text += values.join(u';').toLatin1();
        text += '\n';
    }
    std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

int RunTvkCommand(const QString& command, const QStringList& args)
{
    if (command == QLatin1String("seal")) return Seal(ParseArgs(args, 2));
    if (command == QLatin1String("open")) return Open(ParseArgs(args, 1));
    return 2;
}

}  // namespace tavlin::tool
