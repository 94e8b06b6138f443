// tavlin-pages: renders the methodology pages, the about picture and the program icon at build
// time. A page whose text does not fit fails the build with the page's name.
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QSaveFile>
#include <cstdio>

#include "DocsFigures.h"
#include "base/Errors.h"
#include "docs/Jpeg.h"
#include "docs/PageLayout.h"
#include "docs/Pages.h"

using namespace tavlin;

namespace {

int Usage()
{
    std::fputs(
        "usage: tavlin-pages pages SOURCE_DIR NORMS_DIR BREASTFED_CSV_DIR OUT_DIR\n"
        "       tavlin-pages about VERSION PUBLISHER OUT.jpg (and OUT@2x.jpg)\n"
        "       tavlin-pages icon OUT_DIR (tavlin.png, tavlin@2x.png, tavlin.svg)\n",
        stderr);
    return 2;
}

QString ReadText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("Soubor „%1“ nelze otevřít: %2").arg(path, file.errorString()));
    return QString::fromUtf8(file.readAll());
}

void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw FileError(QStringLiteral("Soubor „%1“ nelze zapsat: %2").arg(path, file.errorString()));
}

// Page "Tiraz.jpg" comes from "Tiraz.md", "Kojene_1.JPG" from "Kojene_1.md".
QString SourceName(const QString& page)
{
    return page.section(QLatin1Char('.'), 0, 0) + QStringLiteral(".md");
}

int RenderPages(const QStringList& args)
{
    const QDir sources(args.at(0));
    NormTables norms;
    if (!LoadNorms(norms, args.at(1)))
        throw FileError(QStringLiteral("Ve složce „%1“ chybí normy.bin").arg(args.at(1)));
    const FigureMap figures = MethodologyFigures(norms, args.at(2));
    const FigureMap sharpFigures = MethodologyFigures(norms, args.at(2), 2);
    const QDir out(args.at(3));
    const QStringList& pages = MethodologyPageFiles();
    QStringList failures;
    for (int i = 0; i < pages.size(); ++i) {
        try {
            const QString source = ReadText(sources.filePath(SourceName(pages.at(i))));
            const QString name = SourceName(pages.at(i));
            const int count = int(pages.size());
            WriteJpegFile(RenderMethodologyPage(source, name, figures, i + 1, count),
                          out.filePath(pages.at(i)), 92);
            // The same page at twice the size for high-density screens.
            WriteJpegFile(RenderMethodologyPage(source, name, sharpFigures, i + 1, count, 2),
                          out.filePath(DoubleSizeFile(pages.at(i))), 92);
        } catch (const TavlinError& error) {
            failures << error.message();
        }
    }
    for (const QString& failure : failures) std::fprintf(stderr, "tavlin-pages: %s\n", qPrintable(failure));
    return failures.isEmpty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList args = QGuiApplication::arguments().mid(1);
    if (args.isEmpty()) return Usage();
    const QString command = args.takeFirst();
    try {
        if (command == QLatin1String("pages") && args.size() == 4) return RenderPages(args);
        if (command == QLatin1String("about") && args.size() == 3) {
            WriteJpegFile(AboutPicture(args.at(0), args.at(1)), args.at(2), 92);
            WriteJpegFile(AboutPicture(args.at(0), args.at(1), 2), DoubleSizeFile(args.at(2)), 92);
            return 0;
        }
        if (command == QLatin1String("icon") && args.size() == 1) {
            const QDir out(args.at(0));
            if (!IconPicture(256).save(out.filePath(QStringLiteral("tavlin.png")), "PNG") ||
                !IconPicture(512).save(out.filePath(QStringLiteral("tavlin@2x.png")), "PNG"))
                throw FileError(QStringLiteral("Ikonu nelze zapsat do „%1“").arg(args.at(0)));
            WriteBytes(out.filePath(QStringLiteral("tavlin.svg")), IconSvg());
            return 0;
        }
    } catch (const TavlinError& error) {
        std::fprintf(stderr, "tavlin-pages: %s\n", qPrintable(error.message()));
        return 1;
    }
    return Usage();
}
