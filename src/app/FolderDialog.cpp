// The folder dialogs of backup and restore.
#include "app/FolderDialog.h"

#include <QFileDialog>
#include <QToolButton>
#include <memory>

namespace tavlin {

QFileDialog* CreateFolderDialog(QWidget* parent, const QString& title, const QString& start, bool allowCreate)
{
    auto* dialog = new QFileDialog(parent, title, start);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    if (!allowCreate) {
        // The desktop's own dialog cannot be told to leave the button out; Qt's can.
        dialog->setOption(QFileDialog::DontUseNativeDialog);
        dialog->setOption(QFileDialog::ReadOnly);
        if (auto* button = dialog->findChild<QToolButton*>(QStringLiteral("newFolderButton"))) button->hide();
    }
    return dialog;
}

QString ChooseFolder(QWidget* parent, const QString& title, const QString& start, bool allowCreate)
{
    std::unique_ptr<QFileDialog> dialog(CreateFolderDialog(parent, title, start, allowCreate));
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return {};
    return dialog->selectedFiles().constFirst();
}

}  // namespace tavlin
