// The main window's life: the settings read when it is first shown, the start-up load after its
// first paint (data, references, the child selected at the last end), and the settings kept when
// it closes.
#pragma once

#include <QString>
#include <memory>

#include "workspace/IniFile.h"

class QMainWindow;

namespace tavlin {

class ChartView;
class DialogService;
class PrintController;
class TAboutForm;
class Workspace;
class WorkspaceView;
struct Settings;
struct WindowContext;

class WindowLifecycle {
public:
    WindowLifecycle(const WindowContext& context, PrintController& printing, TAboutForm* about);

    // "tavlin.ini" in the program folder.
    const QString& SettingsPath() const { return settingsFile_.Path(); }
    // True the first time only: the window is shown, its settings are to be read.
    bool FirstShow();
    // Reads the settings file and hands its values to the window's parts.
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
    Settings& settings_;
    ChartView& chart_;
    PrintController& printing_;
    TAboutForm* about_;

    // Read at the first show and written back at the end, so that its unknown lines stay.
    IniFile settingsFile_;
    QString versionText_;
    QString normDialogFolder_;
    int splashIntervalMs_ = 8000;
    bool shown_ = false;
    bool startupLoaded_ = false;
    bool destroyed_ = false;
};

}  // namespace tavlin
