// Print jobs kept for inspection: a test double with one recording canvas per page.
#pragma once

#include <QStringList>
#include <memory>
#include <vector>

#include "reports/PrintJobs.h"
#include "support/RecordingCanvas.h"

namespace tavlin {

// Keeps the jobs for inspection: one RecordingCanvas per page, fixed metrics and page size.
class RecordingPrintJobs : public PrintJobs {
public:
    struct Page {
        QString Title;  // of the job the page belongs to
        int Job = 0;    // 0-based job number
        RecordingCanvas Drawing;
    };

    explicit RecordingPrintJobs(CanvasRect clip = {0, 0, 2000, 2800}, QSize dpi = {240, 240})
        : clip_(clip), dpi_(dpi)
    {
    }

    void BeginJob(const QString& title) override;
    void NewPage() override;
    void EndJob() override;
    Canvas& JobCanvas() override;
    CanvasRect ClipRect() const override { return clip_; }
    QSize Resolution() const override { return dpi_; }
    QPainter* Painter() override { return nullptr; }

    const std::vector<std::unique_ptr<Page>>& Pages() const { return pages_; }
    int JobCount() const { return jobs_; }
    bool JobRunning() const { return running_; }
    // The texts written on page `page`, in order.
    QStringList Texts(int page) const;

private:
    CanvasRect clip_;
    QSize dpi_;
    std::vector<std::unique_ptr<Page>> pages_;
    QString title_;
    int jobs_ = 0;
    bool running_ = false;
};

}  // namespace tavlin
