// Every value of the settings file "tavlin.ini" with its key and default, read and written in one
// place. The window and the command-line commands work on this value; only Read and Write touch
// the file's keys.
#pragma once

#include <QString>
#include <vector>

#include "charts/ChartCatalogue.h"
#include "workspace/IniFile.h"

namespace tavlin {

struct Settings {
    // --- [Basic] ---
    ChartSettings chart;  // Lines, Infants, Corrected age
    // The PersonId (hex) of the child selected when the program ended, selected again at start.
    QString selectedChild;
    // Set by hand; empty: the phrase the shipped tables were sealed with.
    QString breastfedPassPhrase;
    // The printer chosen in the printer set-up and its paper; empty: the system's default.
    QString printer;
    QString paperSize;
    bool printToPdf = false;    // "Tisk do PDF" although a printer exists
    bool printPreview = false;  // "Náhled před tiskem"
    QString pdfPageSize = QStringLiteral("A4");
    QString pdfFolder;  // the folder of the last PDF; the home folder until then

    // --- [Backup] ---
    QString backupFolder;  // the folder last confirmed for a backup or a restore; home until then

    // --- [Window sizes] ---
    // The bounds of the last normal (not maximised) window; kept as they were while it is not.
    bool normalSize = false;
    int width = 0;
    int height = 0;
    int left = 0;
    int top = 0;

    // --- [Exchange] ---
    QString exchangeFolder;  // the folder of the last export or evaluation output; home until then
    QString inputFolder;     // the folder of the last evaluation input; empty: exchangeFolder

    // --- [About] (set by hand) ---
    QString publisher = QStringLiteral("Tavlin");
    QString webAddress = QStringLiteral("README.md");  // beside the references, or a web address

    // The defaults, with the home folder where a folder is not yet known.
    Settings();

    // The values `file` holds, the defaults for what it lacks or cannot read.
    static Settings Read(const IniFile& file);
    // Puts the values into `file` (saved by the caller). A key the file lacks is added only when
    // its value says more than the default, so the settings of one who never changed anything
    // stay as they were; Lines, Infants, the backup folder and the window's state are always kept.
    // Keys chosen in the window come first, in the order they were first chosen, each also when
    // it ends where it began: the file gets them as when every choice was written at once.
    void Write(IniFile& file) const;

    // Sets a value the user chose in the window (a printer, a switch, a folder); `member` is one
    // of this value's own.
    template <typename T>
    void Choose(T Settings::*member, T value)
    {
        this->*member = std::move(value);
        MarkChosen(&(this->*member));
    }

    // The pass phrase that opens the breastfed tables.
    QString BreastfedPassPhrase() const;
    // Where the evaluation's input dialog opens.
    const QString& InputFolder() const { return inputFolder.isEmpty() ? exchangeFolder : inputFolder; }

    friend bool operator==(const Settings&, const Settings&) = default;

private:
    void MarkChosen(const void* member);

    // The keys chosen, by their place in the list of keys; two values are equal only with the same
    // keys chosen.
    std::vector<int> chosen_;
};

// Read(file) of the settings file at `path`: nothing to read gives the defaults.
Settings LoadSettings(const QString& path);

}  // namespace tavlin
