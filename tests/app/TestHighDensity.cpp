// Pictures on a high-density screen (device pixel ratio 2): every methodology page is also built
// at twice the size with the same layout, the viewer and the about box show the larger pictures,
// and a page without a usable larger picture still shows as before.
#include <QApplication>
#include <QLabel>
#include <QTest>

#include "AppTestSupport.h"
#include "app/AboutForm.h"
#include "app/Methodic.h"
#include "docs/Jpeg.h"
#include "docs/PageLayout.h"
#include "docs/Pages.h"

using namespace tavlin;
using namespace tavlin::apptest;

namespace {

// Mean difference per colour channel (0-255) of two pictures of the same size.
double MeanDifference(const QImage& a, const QImage& b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col)
            sum += std::abs(qRed(p[col]) - qRed(q[col])) + std::abs(qGreen(p[col]) - qGreen(q[col])) +
                   std::abs(qBlue(p[col]) - qBlue(q[col]));
    }
    return sum / (3.0 * x.width() * x.height());
}

}  // namespace

class TestHighDensity : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        ApplyTestLocale();
        QCOMPARE(qApp->devicePixelRatio(), 2.0);
    }
    void init() { FailOnUnexpectedBoxes(); }
    void cleanup() { CheckExpectedBoxesCame(); }

    void everyPageIsBuiltTwiceTheSizeWithTheSameLayout();
    void viewerShowsTheLargerPage_data();
    void viewerShowsTheLargerPage();
    void aboutPictureIsTheLargerOne();
};

void TestHighDensity::everyPageIsBuiltTwiceTheSizeWithTheSameLayout()
{
    double worst = 0;
    QString worstPage;
    for (const QString& page : MethodologyPageFiles()) {
        const QImage normal = ReadJpegFile(StageFile(page));
        const QImage sharp = ReadJpegFile(StageFile(DoubleSizeFile(page)));
        QCOMPARE(normal.size(), QSize(650, 487));
        QCOMPARE(sharp.size(), QSize(1300, 974));
        // Shrunk back, the larger page is the smaller one: text, figures and footer in their
        // places, not a page laid out anew or a figure at another size. Alike pages differ by
        // about 5 (edges drawn finer), the same page moved by two pixels by about 20.
        const double difference = MeanDifference(
            sharp.scaled(normal.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation), normal);
        if (difference > worst) {
            worst = difference;
            worstPage = page;
        }
    }
    QVERIFY2(worst < 10, qPrintable(QStringLiteral("%1 differs by %2").arg(worstPage).arg(worst)));
}

void TestHighDensity::viewerShowsTheLargerPage_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("larger");  // "copy", "damaged" or "none"
    QTest::addColumn<bool>("sharp");
    QTest::newRow("larger page present") << "Z_skore.jpg"
                                         << "copy" << true;
    QTest::newRow("capital extension") << "Kojene_2.JPG"
                                       << "copy" << true;
    QTest::newRow("no larger page") << "Z_skore.jpg"
                                    << "none" << false;
    QTest::newRow("larger page damaged") << "Z_skore.jpg"
                                         << "damaged" << false;
}

void TestHighDensity::viewerShowsTheLargerPage()
{
    QFETCH(QString, page);
    QFETCH(QString, larger);
    QFETCH(bool, sharp);
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(page);
    QVERIFY(QFile::copy(StageFile(page), path));
    if (larger == QLatin1String("copy")) {
        QVERIFY(QFile::copy(StageFile(DoubleSizeFile(page)), DoubleSizeFile(path)));
    } else if (larger == QLatin1String("damaged")) {
        QFile source(StageFile(DoubleSizeFile(page)));
        QVERIFY(source.open(QIODevice::ReadOnly));
        QFile cut(DoubleSizeFile(path));
        QVERIFY(cut.open(QIODevice::WriteOnly));
        cut.write(source.read(source.size() / 3));
    }

    TMeth_form viewer;
    viewer.SetPages({path});
    viewer.FormShow();
    QVERIFY(MessageBox::shown().isEmpty());
    const QPixmap shown = Control<QLabel>(&viewer, QStringLiteral("Image1"))->pixmap();
    QCOMPARE(shown.devicePixelRatio(), sharp ? 2.0 : 1.0);
    QCOMPARE(shown.size(), sharp ? QSize(1300, 974) : QSize(650, 487));
    QCOMPARE(shown.deviceIndependentSize(), QSizeF(650, 487));
    QCOMPARE(Control<QLabel>(&viewer, QStringLiteral("Image1"))->size(), QSize(650, 487));
    QImage expected = ReadJpegFile(sharp ? DoubleSizeFile(StageFile(page)) : StageFile(page));
    expected.setDevicePixelRatio(sharp ? 2 : 1);
    // The viewer numbers the pages it holds, at either size.
    StampPageNumber(expected, 1, 1);
    QCOMPARE(shown.toImage().convertToFormat(QImage::Format_RGB32),
             expected.convertToFormat(QImage::Format_RGB32));
}

void TestHighDensity::aboutPictureIsTheLargerOne()
{
    TAboutForm about;
    about.show();  // the picture is decoded when the box first shows
    const QPixmap shown = Control<QLabel>(&about, QStringLiteral("Image3"))->pixmap();
    QCOMPARE(shown.size(), QSize(800, 800));
    QCOMPARE(shown.devicePixelRatio(), 2.0);
    QCOMPARE(shown.deviceIndependentSize(), QSizeF(400, 400));
}

int main(int argc, char** argv)
{
    // The whole program believes itself on a screen of twice the density.
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    TestHighDensity test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestHighDensity.moc"
