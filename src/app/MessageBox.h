// Modal message boxes with the Czech captions and button texts. Tests queue the answers instead
// of showing a dialog, and can read back what would have been shown.
#pragma once

#include <QList>
#include <QString>
#include <functional>

class QWidget;

namespace tavlin {

class MessageBox {
public:
    enum Button : int { NoButton = 0, Ok = 1, Yes = 2, No = 4, Cancel = 8, Retry = 16 };

    struct Shown {
        QString caption;
        QString text;
        int buttons = 0;
        bool icon = true;
        Button defaultButton = NoButton;  // the button Enter presses
    };

    // The program's title: the caption of a plain box and the application's name.
    static QString applicationTitle() { return QStringLiteral("Tavlin"); }

    // Caption "Varování", "Chyba", "Informace" and "Potvrzení".
    static Button warning(QWidget* parent, const QString& text, int buttons = Ok);
    static Button error(QWidget* parent, const QString& text, int buttons = Ok);
    static Button information(QWidget* parent, const QString& text, int buttons = Ok);
    // Enter presses the first button unless another default is given ("Ne" where "Ano" is risky).
    static Button question(QWidget* parent, const QString& text, int buttons = Yes | No,
                           Button defaultButton = NoButton);
    // No icon, the program's title as caption.
    static Button plain(QWidget* parent, const QString& text, int buttons = Ok);
    // An OK box with a caption of its own and the error or the warning icon.
    static Button captioned(QWidget* parent, const QString& caption, const QString& text, bool warningIcon);

    // The next box returns this answer without being shown (answers queue up in order).
    static void setNextAnswer(Button answer);
    // Once the queue is empty, every box returns this answer unshown (NoButton: show real boxes).
    static void setAutoAnswer(Button answer);
    // Tests: a box with neither a queued nor a standing answer goes to the handler, which answers it
    // (a test fails on a box it did not expect); an empty handler shows real boxes again.
    static void setUnexpectedHandler(std::function<Button(const Shown&)> handler);
    static qsizetype queuedAnswers();
    static void clearAnswers();
    static const QList<Shown>& shown();
    static void clearShown();

private:
    enum class Kind { Warning, Error, Information, Question, Plain };
    static Button show(QWidget* parent, Kind kind, const QString& text, int buttons,
                       const QString& caption = {}, Button defaultButton = NoButton);
};

}  // namespace tavlin
