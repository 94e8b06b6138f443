// Opening saved files and web addresses with the desktop's applications.
#pragma once

#include <QString>

class QUrl;
class QWidget;

namespace tavlin {

// Whether the desktop has an application for the file's type (or the address's scheme). xdg-open
// reports success as soon as it has started, even when nothing takes the file, so the default
// application is asked for first (xdg-mime). True where the desktop cannot be asked.
bool DesktopCanOpen(const QUrl& url);

// Opens the file or address; false when no application is registered for it or it did not open.
bool OpenWithDesktop(const QUrl& url);

// Opens the saved file; where nothing can open it, an information box says where it was saved:
// "<what> „<path>“. Program, který by jej otevřel, není nastaven."
void OpenSavedFile(QWidget* parent, const QString& path, const QString& what);
// That information box alone.
void ShowSavedNotOpened(QWidget* parent, const QString& path, const QString& what);

}  // namespace tavlin
