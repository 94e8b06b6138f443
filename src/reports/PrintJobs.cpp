// The PDF, printer and recording print jobs and the rich-text printing; see PrintJobs.h.
#include "reports/PrintJobs.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QTextDocument>

#include "norms/Errors.h"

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
    if (painter_ && painter_->isActive()) painter_->end();
    canvas_.reset();
    painter_.reset();
    writer_.reset();
    file_.cancelWriting();
}

void PdfPrintJobs::BeginJob(const QString& title)
{
    if (!painter_) {
        writer_->setTitle(title);
        painter_ = std::make_unique<QPainter>();
        if (!painter_->begin(writer_.get()))
            throw FileError(QStringLiteral("Soubor PDF „%1“ nelze zapsat.").arg(Native(path_)));
        painter_->setRenderHint(QPainter::Antialiasing, true);
        painter_->setRenderHint(QPainter::TextAntialiasing, true);
        auto canvas = std::make_unique<QPainterCanvas>(*painter_);
        canvas->SetPrinterPage(writer_->resolution());
        canvas_ = std::move(canvas);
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

Canvas& PdfPrintJobs::JobCanvas()
{
    return *canvas_;
}

CanvasRect PdfPrintJobs::ClipRect() const
{
    return RectOf(writer_->pageLayout().paintRectPixels(writer_->resolution()));
}

QSize PdfPrintJobs::Resolution() const
{
    return {writer_->resolution(), writer_->resolution()};
}

QPainter* PdfPrintJobs::Painter()
{
    return painter_.get();
}

void PdfPrintJobs::Finish()
{
    if (!painter_) {
        file_.cancelWriting();
        return;
    }
    canvas_.reset();
    const bool ended = painter_->end();
    painter_.reset();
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
    if (painter_ && painter_->isActive()) painter_->end();
}

void PrinterPrintJobs::BeginJob(const QString& title)
{
    printer_->setPageOrientation(QPageLayout::Portrait);
    printer_->setDocName(title);
    painter_ = std::make_unique<QPainter>();
    if (!painter_->begin(printer_.get()))
        throw FileError(
            QStringLiteral("Tisk „%1“ na tiskárně %2 nelze zahájit.").arg(title, printer_->printerName()));
    auto canvas = std::make_unique<QPainterCanvas>(*painter_);
    canvas->SetPrinterPage(printer_->resolution());
    canvas_ = std::move(canvas);
}

void PrinterPrintJobs::NewPage()
{
    printer_->newPage();
}

void PrinterPrintJobs::EndJob()
{
    canvas_.reset();
    if (painter_) painter_->end();
    painter_.reset();
}

Canvas& PrinterPrintJobs::JobCanvas()
{
    return *canvas_;
}

CanvasRect PrinterPrintJobs::ClipRect() const
{
    return RectOf(printer_->pageRect(QPrinter::DevicePixel).toRect());
}

QSize PrinterPrintJobs::Resolution() const
{
    return {printer_->logicalDpiX(), printer_->logicalDpiY()};
}

QPainter* PrinterPrintJobs::Painter()
{
    return painter_.get();
}

// --- A printer the caller owns (print preview) ---

DevicePrintJobs::DevicePrintJobs(QPrinter& printer) : printer_(printer) {}

DevicePrintJobs::~DevicePrintJobs()
{
    canvas_.reset();
    if (painter_ && painter_->isActive()) painter_->end();
}

void DevicePrintJobs::BeginJob(const QString& title)
{
    if (painter_) {
        NewPage();
        return;
    }
    printer_.setPageOrientation(QPageLayout::Portrait);
    printer_.setDocName(title);
    painter_ = std::make_unique<QPainter>();
    if (!painter_->begin(&printer_))
        throw FileError(QStringLiteral("Náhled „%1“ nelze vytvořit.").arg(title));
    canvas_ = std::make_unique<QPainterCanvas>(*painter_);
    canvas_->SetPrinterPage(printer_.resolution());
    ++pages_;
}

void DevicePrintJobs::NewPage()
{
    printer_.newPage();
    ++pages_;
}

void DevicePrintJobs::EndJob() {}

Canvas& DevicePrintJobs::JobCanvas()
{
    return *canvas_;
}

CanvasRect DevicePrintJobs::ClipRect() const
{
    return RectOf(printer_.pageRect(QPrinter::DevicePixel).toRect());
}

QSize DevicePrintJobs::Resolution() const
{
    return {printer_.logicalDpiX(), printer_.logicalDpiY()};
}

QPainter* DevicePrintJobs::Painter()
{
    return painter_.get();
}

void DevicePrintJobs::Finish()
{
    canvas_.reset();
    if (painter_ && painter_->isActive()) painter_->end();
    painter_.reset();
}

// --- Rich text ---

void PrintRichText(PrintJobs& jobs, const QTextDocument& document, const QString& title)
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
