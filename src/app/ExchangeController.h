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
class TExp_form;
class Workspace;
class WorkspaceView;
struct Settings;
struct WindowContext;

class ExchangeController {
public:
    // "Zpracování externích dat" and its check entries: "Příznaky", "Přírůstky" and "Souhrn populace".
    struct EvaluationEntries {
        QAction* processing = nullptr;
        QAction* flags = nullptr;
        QAction* velocity = nullptr;
        QAction* summary = nullptr;
    };
    ExchangeController(const WindowContext& context, EvaluationEntries entries);

    // The export options dialog, created once so that its choices last for the run.
    TExp_form* ExpForm();

    // Shows the evaluation and its options (hidden until a click on the splash).
    void ShowEvaluationEntries();

    void ExportdatClick();
    void ExtDataProcessingClick();

private:
    // Asks where to save, starting in the folder used last; "" when the user cancels.
    QString AskSavePath(const QString& name, const QString& filter, QString& folder);
    void OpenSaved(const QString& path);

    Workspace& workspace_;
    WorkspaceView& view_;
    const std::unique_ptr<DialogService>& dialogs_;
    Settings& settings_;
    const ChartView& chart_;
    QWidget* window_;
    EvaluationEntries entries_;
    TExp_form* expForm_ = nullptr;
};

}  // namespace tavlin
