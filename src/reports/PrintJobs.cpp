// The PDF, printer and recording print jobs and the rich-text printing; see PrintJobs.h.
#include "reports/PrintJobs.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QTextDocument>

#include "base/Errors.h"

namespace tavlin {

namespace {

// The unprintable edge of a typical office printer, so a PDF page looks like a printed one.
const QMarginsF kPdfMargins{6.35, 6.35, 6.35, 6.35};

QString Native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

CanvasRect RectOf(const QRect& r)
{
    return {0, 0, r.width(), r.height()};
}

}  // namespace

// --- PDF ---

// --- Painting on a Qt device ---

PaintedPrintJobs::~PaintedPrintJobs() = default;

Canvas& PaintedPrintJobs::JobCanvas()
{
    return *canvas_;
}

QPainter* PaintedPrintJobs::Painter()
{
    return painter_.get();
}

bool PaintedPrintJobs::StartPainting(QPaintDevice& device, int resolution)
{
    painter_ = std::make_unique<QPainter>();
    if (!painter_->begin(&device)) {
        painter_.reset();
        return false;
    }
    // The canvas sets the painter's hints itself.
    canvas_ = std::make_unique<QPainterCanvas>(*painter_);
    canvas_->SetPrinterPage(resolution);
    return true;
}

bool PaintedPrintJobs::StopPainting()
{
    canvas_.reset();
    const bool ended = !painter_ || !painter_->isActive() || painter_->end();
    painter_.reset();
    return ended;
}

PdfPrintJobs::PdfPrintJobs(const QString& path, const QPageSize& pageSize, int dpi) : path_(path), file_(path)
{
    if (!file_.open(QIODevice::WriteOnly))
        throw FileError(
            QStringLiteral("Soubor PDF „%1“ nelze vytvořit: %2").arg(Native(path_), file_.errorString()));
    writer_ = std::make_unique<QPdfWriter>(&file_);
    writer_->setResolution(dpi);
    writer_->setCreator(QStringLiteral("Tavlin"));
    writer_->setPageLayout(
        QPageLayout(pageSize, QPageLayout::Portrait, kPdfMargins, QPageLayout::Millimeter));
}

PdfPrintJobs::~PdfPrintJobs()
{
    // Not finished: the temporary file goes with file_, the target stays as it was.
    StopPainting();
    writer_.reset();
    file_.cancelWriting();
}

void PdfPrintJobs::BeginJob(const QString& title)
{
    if (!Painting()) {
        writer_->setTitle(title);
        if (!StartPainting(*writer_, writer_->resolution()))
            throw FileError(QStringLiteral("Soubor PDF „%1“ nelze zapsat.").arg(Native(path_)));
    } else {
        NewPage();
        return;
    }
    ++pages_;
}

void PdfPrintJobs::NewPage()
{
    if (!writer_->newPage())
        throw FileError(QStringLiteral("Soubor PDF „%1“ nelze zapsat.").arg(Native(path_)));
    ++pages_;
}

void PdfPrintJobs::EndJob() {}

CanvasRect PdfPrintJobs::ClipRect() const
{
    return RectOf(writer_->pageLayout().paintRectPixels(writer_->resolution()));
}

QSize PdfPrintJobs::Resolution() const
{
    return {writer_->resolution(), writer_->resolution()};
}

void PdfPrintJobs::Finish()
{
    if (!Painting()) {
        file_.cancelWriting();
        return;
    }
    const bool ended = StopPainting();
    writer_.reset();
    if (!ended || file_.error() != QFileDevice::NoError || !file_.commit())
        throw FileError(
            QStringLiteral("Soubor PDF „%1“ nelze zapsat: %2").arg(Native(path_), file_.errorString()));
}

// --- System printer ---

void ApplyPrinterChoice(QPrinter& printer, const PrinterChoice& choice)
{
    if (!choice.printerName.isEmpty()) printer.setPrinterName(choice.printerName);
    if (!choice.pageSize.isEmpty()) {
        for (int id = 0; id < QPageSize::LastPageSize; ++id) {
            const auto size = static_cast<QPageSize::PageSizeId>(id);
            if (QPageSize::key(size) == choice.pageSize) {
                printer.setPageSize(QPageSize(size));
                break;
            }
        }
    }
    printer.setCopyCount(std::max(1, choice.copies));
    printer.setPageOrientation(QPageLayout::Portrait);
}

PrinterPrintJobs::PrinterPrintJobs(const PrinterChoice& choice)
    : printer_(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    ApplyPrinterChoice(*printer_, choice);
}

PrinterPrintJobs::~PrinterPrintJobs()
{
    StopPainting();
}

void PrinterPrintJobs::BeginJob(const QString& title)
{
    printer_->setPageOrientation(QPageLayout::Portrait);
    printer_->setDocName(title);
    if (!StartPainting(*printer_, printer_->resolution()))
        throw FileError(
            QStringLiteral("Tisk „%1“ na tiskárně %2 nelze zahájit.").arg(title, printer_->printerName()));
}

void PrinterPrintJobs::NewPage()
{
    printer_->newPage();
}

void PrinterPrintJobs::EndJob()
{
    StopPainting();
}

CanvasRect PrinterPrintJobs::ClipRect() const
{
    return RectOf(printer_->pageRect(QPrinter::DevicePixel).toRect());
}

QSize PrinterPrintJobs::Resolution() const
{
    return {printer_->logicalDpiX(), printer_->logicalDpiY()};
}

// --- A printer the caller owns (print preview) ---

DevicePrintJobs::DevicePrintJobs(QPrinter& printer) : printer_(printer) {}

DevicePrintJobs::~DevicePrintJobs()
{
    StopPainting();
}

void DevicePrintJobs::BeginJob(const QString& title)
{
    if (Painting()) {
        NewPage();
        return;
    }
    printer_.setPageOrientation(QPageLayout::Portrait);
    printer_.setDocName(title);
    if (!StartPainting(printer_, printer_.resolution()))
        throw FileError(QStringLiteral("Náhled „%1“ nelze vytvořit.").arg(title));
    ++pages_;
}

void DevicePrintJobs::NewPage()
{
    printer_.newPage();
    ++pages_;
}

void DevicePrintJobs::EndJob() {}

CanvasRect DevicePrintJobs::ClipRect() const
{
    return RectOf(printer_.pageRect(QPrinter::DevicePixel).toRect());
}

QSize DevicePrintJobs::Resolution() const
{
    return {printer_.logicalDpiX(), printer_.logicalDpiY()};
}

void DevicePrintJobs::Finish()
{
    StopPainting();
}

// --- Rich text ---

void PrintRichText(PrintJobs& jobs, const QTextDocument& document, const QString& title,
                   const std::function<void(QTextDocument&)>& paginate)
{
    jobs.BeginJob(title);
    const QSize dpi = jobs.Resolution();
    const CanvasRect clip = jobs.ClipRect();
    const QRect area(dpi.width() / 2, dpi.height() / 2, clip.Width() - dpi.width() / 3 - dpi.width() / 2,
                     clip.Height() - dpi.height() / 2 - dpi.height() / 2);
    QPainter* painter = jobs.Painter();

    std::unique_ptr<QTextDocument> copy(document.clone());
    if (painter) copy->documentLayout()->setPaintDevice(painter->device());
    copy->setDocumentMargin(0);
    copy->setPageSize(area.size());
    if (paginate) paginate(*copy);
    const int pages = copy->pageCount();
    for (int page = 0; page < pages; ++page) {
        if (page > 0) jobs.NewPage();
        if (!painter) continue;
        const QRectF view(0, page * area.height(), area.width(), area.height());
        painter->save();
        painter->translate(area.left(), area.top() - view.top());
        painter->setClipRect(view);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = view;
        copy->documentLayout()->draw(painter, context);
        painter->restore();
    }
    jobs.EndJob();
}

}  // namespace tavlin
