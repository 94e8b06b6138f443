// The folder dialogs of backup and restore.
#include "app/FolderDialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QToolButton>
#include <QUrl>
#include <memory>

namespace tavlin {

QFileDialog* CreateFolderDialog(QWidget* parent, const QString& title, const QString& start, bool allowCreate,
                                const QStringList& places)
{
    auto* dialog = new QFileDialog(parent, title, start);
    dialog->setFileMode(QFileDialog::Directory);
    // A folder to read from shows its files, so that the data files in it can be seen.
    dialog->setOption(QFileDialog::ShowDirsOnly, allowCreate);
    if (!allowCreate) {
        // The desktop's own dialog cannot be told to leave the button out; Qt's can.
        dialog->setOption(QFileDialog::DontUseNativeDialog);
        dialog->setOption(QFileDialog::ReadOnly);
        if (auto* button = dialog->findChild<QToolButton*>(QStringLiteral("newFolderButton"))) button->hide();
    }
    QList<QUrl> sidebar = dialog->sidebarUrls();
    for (const QString& place : places) {
        const QUrl url = QUrl::fromLocalFile(place);
        if (QFileInfo(place).isDir() && !sidebar.contains(url)) sidebar << url;
    }
    dialog->setSidebarUrls(sidebar);
    return dialog;
}

QString ChooseFolder(QWidget* parent, const QString& title, const QString& start, bool allowCreate,
                     const QStringList& places)
{
    std::unique_ptr<QFileDialog> dialog(CreateFolderDialog(parent, title, start, allowCreate, places));
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return {};
    return dialog->selectedFiles().constFirst();
}

}  // namespace tavlin
