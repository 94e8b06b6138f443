// The page table of the methodology viewer.
#include "docs/Pages.h"

namespace tavlin {

const QStringList& MethodologyPageFiles()
{
    static const QStringList files{QStringLiteral("Tiraz.jpg"),       QStringLiteral("vyska1.jpg"),
                                   QStringLiteral("vyska2.jpg"),      QStringLiteral("delka.jpg"),
                                   QStringLiteral("hmotnost.jpg"),    QStringLiteral("obvod_hlavy.jpg"),
                                   QStringLiteral("obvod_paze.jpg"),  QStringLiteral("obvod_bricha.jpg"),
                                   QStringLiteral("obvod_boku.jpg"),  QStringLiteral("MkuTV.jpg"),
                                   QStringLiteral("Vysk_vek.jpg"),    QStringLiteral("Z_skore.jpg"),
                                   QStringLiteral("Perc_grafy.jpg"),  QStringLiteral("Hodnoceni_1.jpg"),
                                   QStringLiteral("Hodnoceni_2.jpg"), QStringLiteral("Hodnoceni_3.jpg"),
                                   QStringLiteral("Hodnoceni_4.jpg"), QStringLiteral("Hodnoceni_5.jpg"),
                                   QStringLiteral("Hodnoceni_6.jpg"), QStringLiteral("Hodnoceni_7.jpg"),
                                   QStringLiteral("Hodnoceni_8.jpg"), QStringLiteral("Hodnoceni_9.jpg"),
                                   QStringLiteral("Kojene_1.JPG"),    QStringLiteral("Kojene_2.JPG"),
                                   QStringLiteral("Kojene_3.JPG"),    QStringLiteral("Kojene_4.JPG")};
    return files;
}

QStringList MethodologyPagesFor(int tag, bool all)
{
    const QStringList& files = MethodologyPageFiles();
    if (tag < 0 || tag >= files.size()) return {};
    const int count = 1 + (tag == 1 ? 1 : 0) + (tag == 13 ? 8 : 0) + (tag == 22 ? 3 : 0) + (all ? 25 : 0);
    return files.mid(tag, count);
}

QString DoubleSizeFile(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    const qsizetype at = dot > slash ? dot : path.size();
    return path.left(at) + QStringLiteral("@2x") + path.mid(at);
}

}  // namespace tavlin
