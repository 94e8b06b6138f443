// The print jobs a command produces, behind one small interface: a system printer (every job a
// job of the printer), or one PDF file holding all jobs of a command as its pages (tests record
// them instead). Coordinates are device pixels with the origin at the printable area's corner.
#pragma once

#include <QPageSize>
#include <QSaveFile>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "charts/Canvas.h"

class QPainter;
class QPaintDevice;
class QPdfWriter;
class QPrinter;
class QTextDocument;

namespace tavlin {

class PrintJobs {
public:
    virtual ~PrintJobs() = default;
    // Begins a portrait job titled `title`; its first page is ready for drawing.
    virtual void BeginJob(const QString& title) = 0;
    virtual void NewPage() = 0;
    virtual void EndJob() = 0;
    // The canvas of the running job.
    virtual Canvas& JobCanvas() = 0;
    // The printable area of a page: the canvas clip rectangle.
    virtual CanvasRect ClipRect() const = 0;
    // Pixels per inch, horizontally and vertically.
    virtual QSize Resolution() const = 0;
    // The painter of the running job; null when the jobs are only recorded.
    virtual QPainter* Painter() = 0;
};

// The jobs that paint on a Qt paint device (a PDF writer or a printer): one painter and its
// canvas, begun and ended the same way for each.
class PaintedPrintJobs : public PrintJobs {
public:
    ~PaintedPrintJobs() override;
    Canvas& JobCanvas() final;
    QPainter* Painter() final;

protected:
    // Begins the painter on `device` and a canvas of `resolution` dots per inch on it; false when
    // the device refuses.
    bool StartPainting(QPaintDevice& device, int resolution);
    // Drops the canvas and ends the painter; false when the device reports a failure.
    bool StopPainting();
    bool Painting() const { return painter_ != nullptr; }

private:
    std::unique_ptr<QPainter> painter_;
    std::unique_ptr<QPainterCanvas> canvas_;
};

// Every job becomes pages of one PDF file. The file is written under a temporary name and takes
// its name only in Finish(), so a failure never leaves a half-written PDF behind.
class PdfPrintJobs : public PaintedPrintJobs {
public:
    // Throws FileError naming the file when it cannot be created.
    PdfPrintJobs(const QString& path, const QPageSize& pageSize, int dpi = 600);
    ~PdfPrintJobs() override;

    void BeginJob(const QString& title) override;
    void NewPage() override;
    void EndJob() override;
    CanvasRect ClipRect() const override;
    QSize Resolution() const override;

    // Completes the file; throws FileError naming it. Without any page nothing is written.
    void Finish();
    int PageCount() const { return pages_; }

private:
    QString path_;
    QSaveFile file_;
    std::unique_ptr<QPdfWriter> writer_;
    int pages_ = 0;
};

// What "Nastavení tiskárny" chose for the system printer; every print on it uses it. Pages stay
// portrait whatever the dialog said: the charts are drawn for portrait pages.
struct PrinterChoice {
    QString printerName;
    QString pageSize;  // a QPageSize key ("A4", "Letter", ...); empty: the printer's own
    int copies = 1;
};
// Sets the printer up as chosen (an unknown page size leaves the printer's own).
void ApplyPrinterChoice(QPrinter& printer, const PrinterChoice& choice);

// The jobs of a system printer, each a job of its own.
class PrinterPrintJobs : public PaintedPrintJobs {
public:
    explicit PrinterPrintJobs(const PrinterChoice& choice);
    ~PrinterPrintJobs() override;
    const QPrinter& Printer() const { return *printer_; }

    void BeginJob(const QString& title) override;
    void NewPage() override;
    void EndJob() override;
    CanvasRect ClipRect() const override;
    QSize Resolution() const override;

private:
    std::unique_ptr<QPrinter> printer_;
};

// Every job becomes pages of a printer the caller owns, through one painter: the pages of a
// print preview.
class DevicePrintJobs : public PaintedPrintJobs {
public:
    explicit DevicePrintJobs(QPrinter& printer);
    ~DevicePrintJobs() override;

    void BeginJob(const QString& title) override;
    void NewPage() override;
    void EndJob() override;
    CanvasRect ClipRect() const override;
    QSize Resolution() const override;

    void Finish();
    int PageCount() const { return pages_; }

private:
    QPrinter& printer_;
    int pages_ = 0;
};

// Prints a rich-text document as one job titled `title`, paginated inside margins of half an
// inch (a third of an inch on the right). `paginate` may change the copy that is printed once its
// page size is set (to repeat headings on later pages).
void PrintRichText(PrintJobs& jobs, const QTextDocument& document, const QString& title,
                   const std::function<void(QTextDocument&)>& paginate = {});

}  // namespace tavlin
