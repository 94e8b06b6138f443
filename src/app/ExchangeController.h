// "Export dat" and "Zpracování externích dat": the options dialog, the file dialogs, a progress
// dialog for long evaluations, and opening the saved workbook with the desktop's program.
#pragma once

#include <QString>
#include <memory>

class QAction;
class QWidget;

namespace tavlin {

class ChartView;
class DialogService;
class IniFile;
class TExp_form;
class Workspace;
class WorkspaceView;

class ExchangeController {
public:
    // The evaluation's check entries: "Příznaky", "Přírůstky" and "Souhrn populace".
    struct EvaluationEntries {
        QAction* flags = nullptr;
        QAction* velocity = nullptr;
        QAction* summary = nullptr;
    };
    ExchangeController(Workspace& work, WorkspaceView& view, const std::unique_ptr<DialogService>& dialogs,
                       IniFile& settings, const ChartView& chart, QWidget* window, EvaluationEntries entries);

    // The export options dialog, created once so that its choices last for the run.
    TExp_form* ExpForm();

    void ExportdatClick();
    void ExtDataProcessingClick();

private:
    // Asks where to save, starting in the folder used last; "" when the user cancels.
    QString AskSavePath(const QString& name, const QString& filter, QString& folder);
    void OpenSaved(const QString& path);

    Workspace& workspace_;
    WorkspaceView& view_;
    const std::unique_ptr<DialogService>& dialogs_;
    IniFile& settings_;
    const ChartView& chart_;
    QWidget* window_;
    EvaluationEntries entries_;
    TExp_form* expForm_ = nullptr;
};

}  // namespace tavlin
