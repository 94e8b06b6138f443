// The folder dialogs of backup and restore: a restore only picks an existing folder, so its
// dialog offers no button for creating one.
#pragma once

#include <QString>
#include <QStringList>

class QFileDialog;
class QWidget;

namespace tavlin {

// A folder dialog starting at `start`; without `allowCreate` it shows no "new folder" button,
// cannot create, rename or delete anything, and shows the files in the folders. `places` that
// exist join the side bar.
QFileDialog* CreateFolderDialog(QWidget* parent, const QString& title, const QString& start, bool allowCreate,
                                const QStringList& places = {});

// Shows that dialog modally: the chosen folder, or "" when it was cancelled.
QString ChooseFolder(QWidget* parent, const QString& title, const QString& start, bool allowCreate,
                     const QStringList& places = {});

}  // namespace tavlin
