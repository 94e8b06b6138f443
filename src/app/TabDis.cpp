// The summary table viewer; see TabDis.h.
#include "app/TabDis.h"

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QStyle>
#include <QTextDocument>
#include <QTextEdit>
#include <QtMath>

#include "app/ErrorReport.h"
#include "reports/RtfReader.h"

namespace tavlin {

namespace {

// The designed client area; the view follows all four edges, the buttons the bottom right corner.
constexpr int kClientWidth = 746;
constexpr int kClientHeight = 446;
const QRect kRichEdit{4, 4, 737, 405};
const QRect kClose{658, 413, 80, 25};
const QRect kPrint{566, 413, 85, 25};

}  // namespace

TTabDis::TTabDis(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("TabDis"));
    setWindowTitle(QStringLiteral("Tabulka měření"));
    setModal(true);

    RichEdit1 = new QTextEdit(this);
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    RichEdit1->setReadOnly(true);
    RichEdit1->setLineWrapMode(QTextEdit::NoWrap);
    RichEdit1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RichEdit1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);

    BitBtn1 = new QPushButton(QStringLiteral("&Zavřít"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);

    BitBtn2 = new QPushButton(QStringLiteral("Tisknout"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setAutoDefault(false);
    connect(BitBtn2, &QPushButton::clicked, this, [this] { RunCommand([this] { BitBtn2Click(); }); });

    RichEdit1->setGeometry(kRichEdit);
    BitBtn1->setGeometry(kClose);
    BitBtn2->setGeometry(kPrint);
    resize(kClientWidth, kClientHeight);
    setMinimumSize(kClientWidth - (754 - 640), kClientHeight);
}

void TTabDis::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    const int dx = width() - kClientWidth;
    const int dy = height() - kClientHeight;
    RichEdit1->setGeometry(kRichEdit.adjusted(0, 0, dx, dy));
    BitBtn1->setGeometry(kClose.translated(dx, dy));
    BitBtn2->setGeometry(kPrint.translated(dx, dy));
}

bool TTabDis::LoadDocument(const QByteArray& rtf)
{
    Clear();
    const bool wellFormed = ReadRtf(rtf, *RichEdit1->document());
    RichEdit1->setReadOnly(true);
    RichEdit1->setLineWrapMode(QTextEdit::NoWrap);
    QTextCursor start = RichEdit1->textCursor();
    start.setPosition(0);
    RichEdit1->setTextCursor(start);
    return wellFormed;
}

void TTabDis::FitToDocument()
{
    QTextDocument* document = RichEdit1->document();
    const QSizeF text(document->idealWidth(), document->documentLayout()->documentSize().height());
    const int frame = 2 * RichEdit1->frameWidth();
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, RichEdit1);
    // The view with its frame and bars, and around it the designed margins and the button row.
    const QSize view(qCeil(text.width()) + frame + bar + 2, qCeil(text.height()) + frame + bar + 2);
    QSize wanted = (view + QSize(kClientWidth - kRichEdit.width(), kClientHeight - kRichEdit.height()))
                       .expandedTo(QSize(kClientWidth, kClientHeight));
    const QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        // Within the screen, title bar and frame included.
        const QRect available = screen->availableGeometry();
        wanted = wanted.boundedTo(available.size() - QSize(16, 48));
        resize(wanted);
        QRect placed(QPoint(0, 0), wanted);
        placed.moveCenter(available.center());
        move(placed.topLeft());
    } else {
        resize(wanted);
    }
}

void TTabDis::Clear()
{
    RichEdit1->clear();
}

void TTabDis::BitBtn2Click()
{
    if (onPrint) onPrint();
}

const QTextDocument& TTabDis::Document() const
{
    return *RichEdit1->document();
}

void TTabDis::SetPrintEnabled(bool enabled)
{
    BitBtn2->setEnabled(enabled);
}

}  // namespace tavlin
