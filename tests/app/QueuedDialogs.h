// The main window's dialog service for tests: every file and folder dialog answers from a queue
// (then from a standing answer) and is recorded, the beeps are counted, and opening a saved file
// is recorded. The print dialogs are the real ones unless a test scripts them.
#pragma once

#include <QStringList>
#include <deque>
#include <functional>
#include <memory>

#include "app/DialogService.h"
#include "reports/PrintJobs.h"

namespace tavlin::apptest {

class QueuedDialogs : public DesktopDialogs {
public:
    // The answers of one dialog: the queue first, then `otherwise`.
    struct Answers {
        std::deque<QString> queue;
        QString otherwise;

        QString Next()
        {
            if (queue.empty()) return otherwise;
            QString front = queue.front();
            queue.pop_front();
            return front;
        }
    };

    explicit QueuedDialogs(QWidget* parent) : DesktopDialogs(parent) {}

    void Beep() override { ++beeps; }
    QString OpenFile(const QString& title, const QString& folder, const QString& preset,
                     const QString& filter) override
    {
        openCalls << QStringList{title, folder, preset, filter};
        return openAnswers.Next();
    }
    QString ChooseFolder(const QString& title, const QString& start, bool allowCreate,
                         const QStringList& sideBar) override
    {
        folderCalls << QStringList{title, start};
        folderCreates << allowCreate;
        folderSideBars << sideBar;
        return folderAnswers.Next();
    }
    QString SaveFile(const QString& title, const QString& preset, const QString& filter) override
    {
        saveCalls << QStringList{title, preset, filter};
        return saveAnswers.Next();
    }
    QString SavePdf(const QString&, const QString& preset) override
    {
        pdfPresets << preset;
        return pdfAnswers.Next();
    }
    // Recorded; `desktopOpens` says whether a program took the file, unless the real desktop is
    // asked (`realDesktop`).
    bool OpenWithDesktop(const QString& path) override
    {
        opened << path;
        return realDesktop ? DesktopDialogs::OpenWithDesktop(path) : desktopOpens;
    }
    bool PrinterSetup(QPrinter& printer, bool pageOnly) override
    {
        return printerSetup ? printerSetup(printer, pageOnly)
                            : DesktopDialogs::PrinterSetup(printer, pageOnly);
    }
    bool Preview(QPrinter& printer, const std::function<void(QPrinter*)>& paint) override
    {
        return preview ? preview(printer, paint) : DesktopDialogs::Preview(printer, paint);
    }
    std::unique_ptr<PrintJobs> PrinterJobs(const PrinterChoice& choice) override
    {
        return printerJobs ? printerJobs(choice) : DesktopDialogs::PrinterJobs(choice);
    }

    int beeps = 0;
    Answers openAnswers;
    Answers folderAnswers;
    Answers saveAnswers;
    Answers pdfAnswers;
    bool desktopOpens = true;
    bool realDesktop = false;
    QList<QStringList> openCalls;    // title, folder, preset, filter
    QList<QStringList> folderCalls;  // title, start
    QList<bool> folderCreates;       // whether each folder dialog offered to create folders
    QList<QStringList> folderSideBars;
    QList<QStringList> saveCalls;  // title, preset, filter
    QStringList pdfPresets;
    QStringList opened;
    std::function<bool(QPrinter&, bool)> printerSetup;
    std::function<bool(QPrinter&, const std::function<void(QPrinter*)>&)> preview;
    std::function<std::unique_ptr<PrintJobs>(const PrinterChoice&)> printerJobs;
};

}  // namespace tavlin::apptest
