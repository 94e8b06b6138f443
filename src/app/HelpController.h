// "Metodika" and "Nápověda": the methodology pages in their viewer, the manual opened with the
// desktop's PDF viewer, and the about box (also the start-up splash).
#pragma once

#include <QList>

class QAction;
class QWidget;

namespace tavlin {

class TAboutForm;
class TMeth_form;
class Workspace;

// The entries whose files must be there.
struct HelpEntries {
    QList<QAction*> methodology;  // "Met_…", each with the tag of its pages
    QAction* manual = nullptr;    // "Zobrazit návod"
    QAction* extData = nullptr;   // "Zpracování externích dat": shown, the manual with its chapter
};

class HelpController {
public:
    // The viewer and the about box are created over `window`.
    HelpController(const Workspace& work, QWidget* window, const HelpEntries& entries);

    TAboutForm* AboutForm() const { return aboutForm_; }
    TMeth_form* MethForm() const { return methForm_; }

    // Enables each entry whose files are in the reference folder.
    void EnableMethodology();

    // Every methodology entry and "Info - kojené" (the entry "Met_kojene").
    void Met_HeightClick(QAction* sender);
    void InfoButtonClick();
    void Help_listClick();
    void AboutApplicationClick();

private:
    QAction* Entry(const char* name) const;

    const Workspace& workspace_;
    QWidget* window_;
    HelpEntries entries_;
    TAboutForm* aboutForm_;
    TMeth_form* methForm_;
};

}  // namespace tavlin
