// tavlin-manual: builds "Program Tavlin.pdf" and "Program Tavlin1.pdf" from the manual's sources,
// with screenshots of the real program taken offscreen on an invented demonstration child.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPdfWriter>
#include <QPushButton>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>
#include <cmath>
#include <cstdio>

#include "app/AboutForm.h"
#include "app/HelpController.h"
#include "app/MainWindow.h"
#include "app/Methodic.h"
#include "app/WindowLifecycle.h"
#include "base/Errors.h"
#include "docs/PageLayout.h"
#include "docs/Pages.h"
#include "norms/Breastfed.h"
#include "records/ChildDatabase.h"

using namespace tavlin;

namespace {

// The real dialogs, without the beep of a refused field on the screenshots' way.
class QuietDialogs : public DesktopDialogs {
public:
    using DesktopDialogs::DesktopDialogs;
    void Beep() override {}
};

// The widest screenshot in the text, in the manual's pixels (about 15 cm on A4).
constexpr double kShotWidth = 560;

QString ReadText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("Soubor „%1“ nelze otevřít: %2").arg(path, file.errorString()));
    return QString::fromUtf8(file.readAll());
}

void CopyInto(const QString& from, const QString& to, const QString& name)
{
    if (!QFile::copy(QDir(from).filePath(name), QDir(to).filePath(name)))
        throw FileError(QStringLiteral("Soubor „%1“ nelze zkopírovat").arg(name));
}

// An invented girl with regular measurements from birth to nine years, and a boy.
void WriteDemonstrationChildren(const QString& folder)
{
    ChildDatabase db(folder);
    db.LoadPersonList();
    const double birth = 42500;  // 10.5.2016
    PersonRecord girl;
    girl.Surname = QStringLiteral("Nováková");
    girl.FirstName = QStringLiteral("Eliška");
    girl.Sex = 1;
    girl.BirthDate = birth;
    girl.BirthLength = 495;
    girl.BirthWeight = 3.2f;
    girl.Parents[0].Height = 181;
    girl.Parents[1].Height = 166;
    girl.LifeEvents[0] = {birth + 365 * 3 + 120, QStringLiteral("nástup do mateřské školy")};
    girl.Id = MakePersonId(QStringLiteral("Nováková Eliška ukázka"));
    db.WritePersonRecord(girl, -1);
    struct Sample {
        double age;
        float height, weight, head;
    };
    const Sample samples[] = {
        {0.1, 54.0f, 4.3f, 37.5f},  {0.5, 66.5f, 7.4f, 42.5f},  {1.0, 75.0f, 9.1f, 45.2f},
        {2.0, 87.0f, 12.0f, 47.6f}, {3.0, 96.5f, 14.3f, 48.8f}, {4.0, 104.0f, 16.4f, 0},
        {5.0, 111.0f, 18.6f, 0},    {6.0, 117.5f, 21.0f, 0},    {7.0, 124.0f, 24.0f, 0},
        {8.0, 130.0f, 27.5f, 0},    {9.0, 135.5f, 31.0f, 0}};
    for (const Sample& s : samples) {
        MeasurementRecord m;
        m.Id = girl.Id;
        m.Date = birth + std::round(s.age * 365.25);
        m.SetValue(MeasureHeight, s.height);
        m.SetValue(MeasureWeight, s.weight);
        if (s.head > 0) m.SetValue(MeasureHead, s.head);
        db.WriteMeasurementRecord(m, -1);
    }
    // The stored count matches the measurements, as the program keeps it.
    girl.MeasurementCount = static_cast<std::uint16_t>(std::size(samples));
    db.WritePersonRecord(girl, 0);
    PersonRecord boy;
    boy.Surname = QStringLiteral("Dvořák");
    boy.FirstName = QStringLiteral("Tomáš");
    boy.Sex = 0;
    boy.BirthDate = 43200;
    boy.Id = MakePersonId(QStringLiteral("Dvořák Tomáš ukázka"));
    db.WritePersonRecord(boy, -1);
}

void Settle()
{
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

QImage Grab(QWidget* widget)
{
    Settle();
    QImage image = widget->grab().toImage();
    // Shown at most kShotWidth wide in the manual, sharper on paper.
    image.setDevicePixelRatio(std::max(1.0, image.width() / kShotWidth));
    return image;
}

FigureMap TakeScreenshots(const QString& stage)
{
    QTemporaryDir demo;
    if (!demo.isValid()) throw FileError(QStringLiteral("Dočasnou složku nelze vytvořit"));
    QStringList files{QString::fromLatin1(kNormFileName)};
    for (int sex = 0; sex < 2; ++sex)
        for (int kind = 0; kind < 2; ++kind) files << BreastfedFileName(sex, kind);
    files << MethodologyPageFiles();
    for (const QString& file : files) CopyInto(stage, demo.path(), file);
    QFile ini(QDir(demo.path()).filePath(QStringLiteral("tavlin.ini")));
    if (!ini.open(QIODevice::WriteOnly)) throw FileError(QStringLiteral("Nastavení nelze zapsat"));
    ini.write(
        "[Basic]\r\nLines=1\r\nInfants=0\r\n[Window sizes]\r\nNormal size=1\r\nWidth=900\r\nHeight=640\r\n"
        "Left=0\r\nTop=0\r\n");
    ini.close();
    WriteDemonstrationChildren(demo.path());

    FigureMap shots;
    TTavlin_Main window(demo.path());
    window.Lifecycle().SetSplashInterval(1);
    window.SetDialogs(std::make_unique<QuietDialogs>(&window));
    window.show();
    QElapsedTimer waited;
    waited.start();
    while (!window.StartupLoaded() && waited.elapsed() < 20000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    if (!window.StartupLoaded()) throw TavlinError(QStringLiteral("Program se v ukázkové složce nespustil"));
    window.Help().AboutForm()->Timer1Timer();
    shots[QStringLiteral("okno")] = Grab(&window);

    window.Work().SelectChild(0);
    window.UpdateChartCommands();
    window.LabeledEdit1()->setText(window.Work().SelectedChild().DisplayName());
    window.SB()[0]->click();
    shots[QStringLiteral("okno-vyska")] = Grab(&window);
    window.SB()[4]->click();
    shots[QStringLiteral("okno-bmi")] = Grab(&window);

    TMeth_form* viewer = window.Help().MethForm();
    viewer->SetPages({QDir(demo.path()).filePath(QStringLiteral("Z_skore.jpg")),
                      QDir(demo.path()).filePath(QStringLiteral("Perc_grafy.jpg"))});
    viewer->FormShow();
    viewer->show();
    shots[QStringLiteral("metodika")] = Grab(viewer);
    viewer->hide();

    TAboutForm* about = window.Help().AboutForm();
    about->findChild<QPushButton*>(QStringLiteral("BitBtn1"))->setVisible(true);
    about->show();
    QImage aboutShot = Grab(about);
    aboutShot.setDevicePixelRatio(1.6);
    shots[QStringLiteral("o-programu")] = aboutShot;
    about->hide();
    window.close();
    return shots;
}

void WritePdf(const QString& source, const FigureMap& shots, const QString& path, const QString& title)
{
    QTextDocument document;
    FillDocument(document, source, QFileInfo(path).fileName(), shots, 14);
    // Every chapter after the title page starts on a new page.
    bool first = true;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().headingLevel() != 1) continue;
        if (!first) {
            QTextCursor cursor(block);
            QTextBlockFormat format = block.blockFormat();
            format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            cursor.setBlockFormat(format);
        }
        first = false;
    }

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw FileError(QStringLiteral("Soubor „%1“ nelze zapsat: %2").arg(path, file.errorString()));
    {
        QPdfWriter writer(&file);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Tavlin"));
        writer.setPageSize(QPageSize(QPageSize::A4));
        // The document adds its own 2 cm margins when it lays itself out on pages.
        writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        // The layout is in the pages' pixels at 96 per inch; text and curves stay vectors.
        writer.setResolution(96);
        document.print(&writer);
    }
    if (!file.commit())
        throw FileError(QStringLiteral("Soubor „%1“ nelze zapsat: %2").arg(path, file.errorString()));
}

// The chapters in file-name order; "ext-" chapters belong to the extended manual only.
QString Chapters(const QString& folder, bool extended)
{
    QString text;
    const QStringList names = QDir(folder).entryList({QStringLiteral("*.md")}, QDir::Files, QDir::Name);
    for (const QString& name : names) {
        if (name.startsWith(QLatin1String("ext-")) && !extended) continue;
        text += ReadText(QDir(folder).filePath(name)) + QStringLiteral("\n\n");
    }
    return text;
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments().mid(1);
    if (args.size() != 3) {
        std::fputs("usage: tavlin-manual MANUAL_SOURCE_DIR STAGE_DIR OUT_DIR\n", stderr);
        return 2;
    }
    try {
        const FigureMap shots = TakeScreenshots(args.at(1));
        const QDir out(args.at(2));
        WritePdf(Chapters(args.at(0), false), shots, out.filePath(QStringLiteral("Program Tavlin.pdf")),
                 QStringLiteral("Program Tavlin – návod k použití"));
        WritePdf(Chapters(args.at(0), true), shots, out.filePath(QStringLiteral("Program Tavlin1.pdf")),
                 QStringLiteral("Program Tavlin – návod k použití se zpracováním externích dat"));
    } catch (const TavlinError& error) {
        std::fprintf(stderr, "tavlin-manual: %s\n", qPrintable(error.message()));
        return 1;
    }
    return 0;
}
