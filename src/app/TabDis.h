// The viewer TTabDis of the summary table: a read-only rich-text view without word wrap and the
// buttons "&Zavřít" and "Tisknout". Created once with the main window and reused.
#pragma once

#include <QByteArray>
#include <QDialog>
#include <functional>

class QPushButton;
class QTextDocument;
class QTextEdit;

namespace tavlin {

class TTabDis : public QDialog {
    Q_OBJECT

public:
    explicit TTabDis(QWidget* parent = nullptr);

    // Clears RichEdit1 and shows the RTF document in it, read-only, caret at the start.
    // Returns false when the document was damaged (what could be read is shown).
    bool LoadDocument(const QByteArray& rtf);
    void Clear();
    // Sizes the window for the whole document, within the screen, and centres it there.
    void FitToDocument();

    // The print action of "Tisknout" (the main window prints RichEdit1's document).
    std::function<void()> onPrint;
    void BitBtn2Click();

    // The document shown, and whether "Tisknout" may print it.
    const QTextDocument& Document() const;
    void SetPrintEnabled(bool enabled);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The controls, reached by tests through their object names.
    QTextEdit* RichEdit1 = nullptr;
    QPushButton* BitBtn1 = nullptr;  // "&Zavřít"
    QPushButton* BitBtn2 = nullptr;  // "Tisknout"
};

}  // namespace tavlin
