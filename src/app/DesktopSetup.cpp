// Qt's Czech translations and the program font, applied once at start.
#include "app/DesktopSetup.h"

#include <QApplication>
#include <QFont>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QLocale>
#include <QTranslator>

namespace tavlin {

QFont ProgramFont()
{
    return QFont(QStringLiteral("Arial"), 8);
}

bool InstallQtTranslations(QApplication& app)
{
    // The interface is Czech whatever the user's language; the decimal mark stays the user's.
    auto* translator = new QTranslator(&app);
    if (!translator->load(QLocale(QLocale::Czech, QLocale::Czechia), QStringLiteral("qtbase"),
                          QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QApplication::installTranslator(translator);
}

void ShowTextFromStart(QLineEdit* field)
{
    QObject::connect(field, &QLineEdit::textChanged, field, [field] { field->setCursorPosition(0); });
}

void ApplyDesktopSetup(QApplication& app)
{
    QApplication::setFont(ProgramFont());
    InstallQtTranslations(app);
}

bool IsConfirmKey(const QKeyEvent* event)
{
    return (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
           (event->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
}

}  // namespace tavlin
