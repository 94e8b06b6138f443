// The methodology viewer. Pages are decoded with libjpeg-turbo away from the window's thread; a
// page that cannot be read is reported naming its file, and the viewer keeps the page it showed.
#include "app/Methodic.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <future>

#include "app/ErrorReport.h"
#include "docs/Jpeg.h"

namespace tavlin {

namespace {

// Decodes the page on a thread of its own while the window goes on painting, so a large page
// never freezes it. Input waits until the page is there, so no command starts in between.
QImage ReadPage(const QString& path)
{
    QEventLoop loop;
    std::future<QImage> page = std::async(std::launch::async, [&loop, path] {
        struct QuitOnExit {
            QEventLoop& loop;
            ~QuitOnExit() { QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection); }
        } quit{loop};
        return ReadJpegFile(path);
    });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return page.get();  // rethrows the decoder's error
}

}  // namespace

TMeth_form::TMeth_form(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("Meth_form"));
    setWindowTitle(QStringLiteral("Metodika měření a metodické poznámky"));
    setFixedSize(660, 536);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(4, 4, 650, 487);

    BitBtn3 = new QPushButton(QStringLiteral("&Předchozí strana"), this);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    BitBtn3->setGeometry(120, 500, 130, 27);
    BitBtn2 = new QPushButton(QStringLiteral("&Další strana"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setGeometry(265, 500, 130, 27);
    BitBtn1 = new QPushButton(QStringLiteral("&Zavřít"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setGeometry(410, 500, 130, 27);
    BitBtn1->setDefault(true);

    connect(BitBtn2, &QPushButton::clicked, this, [this] { RunCommand([this] { BitBtn2Click(); }); });
    connect(BitBtn3, &QPushButton::clicked, this, [this] { RunCommand([this] { BitBtn3Click(); }); });
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
}

void TMeth_form::SetPages(const QStringList& pages)
{
    pages_ = pages;
    current_ = 0;
}

void TMeth_form::ShowModal()
{
    struct EmptyOnExit {
        TMeth_form* form;
        ~EmptyOnExit()
        {
            form->open_ = false;
            form->pages_.clear();
            form->Image1->clear();
        }
    } emptyOnExit{this};
    FormShow();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    open_ = true;
    exec();
}

void TMeth_form::FormShow()
{
    current_ = 0;
    ShowPage(0);
}

void TMeth_form::ShowPage(int index)
{
    if (index < 0 || index >= pages_.size()) return;
    // The first page is read before the viewer shows (so a bad one is reported instead), and the
    // picture limits keep that short; the pages turned to while it is open never hold it up.
    const QImage picture = open_ ? ReadPage(pages_.at(index)) : ReadJpegFile(pages_.at(index));
    current_ = index;
    Image1->setPixmap(QPixmap::fromImage(picture));
    Image1->resize(picture.size().boundedTo(QSize(650, 487)));
    const bool several = pages_.size() > 1;
    BitBtn2->setVisible(several);
    BitBtn3->setVisible(several);
    BitBtn3->setEnabled(current_ > 0);
    BitBtn2->setEnabled(current_ < pages_.size() - 1);
}

void TMeth_form::BitBtn2Click()
{
    ShowPage(current_ + 1);
}

void TMeth_form::BitBtn3Click()
{
    ShowPage(current_ - 1);
}

}  // namespace tavlin
