// The methodology viewer TMeth_form: the page pictures of one "Metodika" entry, one at a time,
// with next and previous page.
#pragma once

#include <QDialog>
#include <QImage>
#include <QStringList>

#include "docs/Pages.h"

class QLabel;
class QPushButton;

namespace tavlin {

class TMeth_form : public QDialog {
    Q_OBJECT

public:
    explicit TMeth_form(QWidget* parent = nullptr);

    // The pages to show, as paths (a bare name is read from the current folder).
    void SetPages(const QStringList& pages);
    const QStringList& Pages() const { return pages_; }
    int CurrentPage() const { return current_; }

    // Shows the first page, then the viewer modally; a missing or damaged first page throws
    // FileError before anything is shown. The page list is emptied when the viewer closes.
    void ShowModal();

    void FormShow();
    void BitBtn2Click();  // "&Další strana"
    void BitBtn3Click();  // "&Předchozí strana"

private:
    // The controls, reached by tests through their object names.
    QLabel* Image1 = nullptr;
    QPushButton* BitBtn1 = nullptr;  // "&Zavřít"
    QPushButton* BitBtn2 = nullptr;
    QPushButton* BitBtn3 = nullptr;

    // Loads page `index`; on failure throws and leaves the page on screen as it was.
    void ShowPage(int index);
    // The page's picture for this screen: the double-size one where the ratio is above 1.
    QImage ReadPage(const QString& path) const;

    QStringList pages_;
    int current_ = 0;
    bool open_ = false;  // between showing the first page and closing
};

}  // namespace tavlin
