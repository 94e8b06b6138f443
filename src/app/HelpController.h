// "Metodika" and "Nápověda": the methodology pages in their viewer, the manual opened with the
// desktop's PDF viewer, and the about box (also the start-up splash).
#pragma once

#include <QList>
#include <array>

class QAction;
class QWidget;

namespace tavlin {

class TAboutForm;
class TMeth_form;
class Workspace;

// An entry of "Metodika" after "Vše": its component name, its caption and the tag of its pages.
struct MethodologyEntry {
    const char* name;
    const char* caption;
    int tag;
};
inline constexpr std::array<MethodologyEntry, 14> kMethodologyEntries{{
    {"Met_Height", "&Výška", 1},
    {"Met_Length", "&Délka", 3},
    {"Met_Weight", "&Hmotnost", 4},
    {"Met_Head", "Obvod &hlavy", 5},
    {"Met_Brachium", "Obvod &paže", 6},
    {"Met_Abdomen", "Obvod &břicha", 7},
    {"Met_Hip", "Obvod bo&ků", 8},
    {"Met_BMI", "BMI, Hmotnost/TV", 9},
    {"Met_ageheight", "Výškový věk", 10},
    {"Met_Zscore", "Z skóre", 11},
    {"Met_PercGraf", "Konstrukce perc. grafů", 12},
    {"Met_Interpretation", "Hodnocení růstu", 13},
    {"Met_kojene", "Růst kojených dětí ", 22},
    {"Met_tiraz", "Tiráž metodiky", 0},
}};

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
