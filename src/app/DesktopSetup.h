// What every window of the program shares on the desktop: Qt's own texts in Czech and the one
// shipped face the fixed layouts were drawn for.
#pragma once

class QApplication;
class QFont;
class QKeyEvent;
class QLineEdit;

namespace tavlin {

// The face and size of every window: Arial 8 pt, which fontconfig gives as Liberation Sans.
QFont ProgramFont();

// Loads Qt's Czech translations (buttons and labels of file, folder, print and message dialogs,
// context menus of text fields) from Qt's translations folder; false when they are not there.
bool InstallQtTranslations(QApplication& app);

// Both of the above, at program start.
void ApplyDesktopSetup(QApplication& app);

// A field too narrow for its text shows the text's start (a surname, the whole part of a number)
// whenever the text is set.
void ShowTextFromStart(QLineEdit* field);

// Ctrl+Enter (either Enter key): confirms a record dialog from any field, where Enter alone moves
// to the next one.
bool IsConfirmKey(const QKeyEvent* event);

}  // namespace tavlin
