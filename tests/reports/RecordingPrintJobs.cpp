// The recorded print jobs; see RecordingPrintJobs.h.
#include "RecordingPrintJobs.h"

namespace tavlin {

// BeginJob opens the job's first page itself, so JobCanvas has a page to draw on as soon as a job
// starts.
void RecordingPrintJobs::BeginJob(const QString& title)
{
    title_ = title;
    ++jobs_;
    running_ = true;
    NewPage();
}

void RecordingPrintJobs::NewPage()
{
    auto page = std::make_unique<Page>();
    page->Title = title_;
    // jobs_ was already counted up in BeginJob, so the 0-based job number is one less.
    page->Job = jobs_ - 1;
    pages_.push_back(std::move(page));
}

void RecordingPrintJobs::EndJob()
{
    running_ = false;
}

Canvas& RecordingPrintJobs::JobCanvas()
{
    // Needs a page: before any BeginJob, pages_ is empty and back() has nothing to return.
    return pages_.back()->Drawing;
}

QStringList RecordingPrintJobs::Texts(int page) const
{
    QStringList texts;
    for (const RecordingCanvas::Call& call : pages_.at(page)->Drawing.Calls())
        if (call.Kind == RecordingCanvas::Op::Text) texts << call.Text;
    return texts;
}

}  // namespace tavlin
