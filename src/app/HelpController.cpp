// "Metodika" and "Nápověda": the methodology pages, the manual and the about box.
#include "app/HelpController.h"

#include <QAction>
#include <QDir>

#include "app/AboutForm.h"
#include "app/DesktopOpen.h"
#include "app/Methodic.h"
#include "workspace/Workspace.h"

namespace tavlin {

HelpController::HelpController(const Workspace& work, QWidget* window, const HelpEntries& entries)
    : workspace_(work),
      window_(window),
      entries_(entries),
      aboutForm_(new TAboutForm(window)),
      methForm_(new TMeth_form(window))
{
}

QAction* HelpController::Entry(const char* name) const
{
    for (QAction* entry : entries_.methodology)
        if (entry->objectName() == QLatin1String(name)) return entry;
    return nullptr;
}

void HelpController::EnableMethodology()
{
    // Each entry needs the files of its pages. "Hodnocení růstu" needs all nine, since the viewer
    // would stop at the first one missing; "Růst kojených dětí " only its first page.
    const QDir folder(workspace_.ReferenceFolder());
    for (QAction* entry : entries_.methodology) {
        const QString name = entry->objectName();
        if (name == QLatin1String("Met_all")) {
            entry->setEnabled(true);
            continue;
        }
        QStringList files = MethodologyPagesFor(entry->property("tag").toInt(), false);
        if (name == QLatin1String("Met_kojene")) files = files.mid(0, 1);
        bool present = !files.isEmpty();
        for (const QString& file : files) present = present && folder.exists(file);
        entry->setEnabled(present);
    }
    // The desktop opens PDF files with whatever viewer it has; the manual has to be there.
    entries_.manual->setEnabled(folder.exists(QStringLiteral("Program Tavlin.pdf")));
}

void HelpController::Met_HeightClick(QAction* sender)
{
    if (!sender) return;
    const QDir folder(workspace_.ReferenceFolder());
    QStringList pages;
    for (const QString& page : MethodologyPagesFor(sender->property("tag").toInt(),
                                                   sender->objectName() == QLatin1String("Met_all")))
        pages << folder.filePath(page);
    methForm_->SetPages(pages);
    methForm_->ShowModal();
}

void HelpController::InfoButtonClick()
{
    Met_HeightClick(Entry("Met_kojene"));
}

void HelpController::Help_listClick()
{
    const QDir folder(workspace_.ReferenceFolder());
    QString manual;
    if (entries_.extData->isVisible() && folder.exists(QStringLiteral("Program Tavlin1.pdf")))
        manual = folder.filePath(QStringLiteral("Program Tavlin1.pdf"));
    else if (folder.exists(QStringLiteral("Program Tavlin.pdf")))
        manual = folder.filePath(QStringLiteral("Program Tavlin.pdf"));
    if (!manual.isEmpty()) OpenSavedFile(window_, manual, QStringLiteral("Návod je v souboru"));
}

void HelpController::AboutApplicationClick()
{
    aboutForm_->ShowModalAbout();
}

}  // namespace tavlin
