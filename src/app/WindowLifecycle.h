// The main window's life: the settings read when it is first shown, the start-up load after its
// first paint (data, references, the child selected at the last end), and the settings kept when
// it closes.
#pragma once

#include <QString>
#include <memory>

class QMainWindow;

namespace tavlin {

class ChartView;
class DialogService;
class IniFile;
class PrintController;
class TAboutForm;
class Workspace;
class WorkspaceView;

class WindowLifecycle {
public:
    WindowLifecycle(QMainWindow* window, Workspace& work, WorkspaceView& view,
                    const std::unique_ptr<DialogService>& dialogs, IniFile& settings, ChartView& chart,
                    PrintController& printing, TAboutForm* about);

    // True the first time only: the window is shown, its settings are to be read.
    bool FirstShow();
    // Reads the settings into the window's parts.
    void FormShow();
    // The start-up sequence, once.
    void MsgStartupLoad();
    // Selects the child that was selected when the program last ended, when it is still there.
    void SelectStartChild();
    // Keeps the settings and releases the references, once.
    void FormDestroy();

    bool StartupLoaded() const { return startupLoaded_; }
    const QString& VersionText() const { return versionText_; }
    void SetSplashInterval(int ms) { splashIntervalMs_ = ms; }

private:
    QString ChooseNormFile();

    QMainWindow* window_;
    Workspace& workspace_;
    WorkspaceView& view_;
    const std::unique_ptr<DialogService>& dialogs_;
    IniFile& settings_;
    ChartView& chart_;
    PrintController& printing_;
    TAboutForm* about_;

    bool normalSize_ = false;
    int storedWidth_ = 0;
    int storedHeight_ = 0;
    int storedLeft_ = 0;
    int storedTop_ = 0;
    QString versionText_;
    QString normDialogFolder_;
    QString startChild_;  // PersonId (hex) of the child to select once the data are read
    int splashIntervalMs_ = 8000;
    bool shown_ = false;
    bool startupLoaded_ = false;
    bool destroyed_ = false;
};

}  // namespace tavlin
