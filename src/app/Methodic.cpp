// The methodology viewer. Pages are decoded with libjpeg-turbo away from the window's thread; a
// page that cannot be read is reported naming its file, and the viewer keeps the page it showed.
#include "app/Methodic.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <future>

#include "app/ErrorReport.h"
#include "base/Errors.h"
#include "docs/Jpeg.h"
#include "docs/PageLayout.h"
#include "docs/Pages.h"

namespace tavlin {

namespace {

// Decodes the page on a thread of its own while the window goes on painting, so a large page
// never freezes it. Input waits until the page is there, so no command starts in between.
QImage DecodeAway(const QString& path)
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
    QImage picture = ReadPage(pages_.at(index));
    // The pictures carry their number among all the pages; the viewer numbers those it shows.
    StampPageNumber(picture, index + 1, int(pages_.size()));
    current_ = index;
    Image1->setPixmap(QPixmap::fromImage(picture));
    Image1->resize(picture.deviceIndependentSize().toSize().boundedTo(QSize(650, 487)));
    const bool several = pages_.size() > 1;
    BitBtn2->setVisible(several);
    BitBtn3->setVisible(several);
    BitBtn3->setEnabled(current_ > 0);
    BitBtn2->setEnabled(current_ < pages_.size() - 1);
}

QImage TMeth_form::ReadPage(const QString& path) const
{
    // A high-density screen gets the page drawn at twice the size, where the build made one; a
    // missing or damaged larger picture leaves the page as sharp as before, not unshown.
    const auto decode = [this](const QString& file) { return open_ ? DecodeAway(file) : ReadJpegFile(file); };
    if (devicePixelRatioF() > 1) {
        const QString sharp = DoubleSizeFile(path);
        if (QFileInfo::exists(sharp)) {
            try {
                QImage picture = decode(sharp);
                picture.setDevicePixelRatio(2);
                return picture;
            } catch (const FileError&) {
            }
        }
    }
    return decode(path);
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
