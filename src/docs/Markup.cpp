// A line-based converter: each block kind closes the one before it, so the output is always
// well-formed whatever the source holds.
#include "docs/Markup.h"

#include <QRegularExpression>

namespace tavlin {

namespace {

QString Inline(const QString& text)
{
    QString html = text.toHtmlEscaped();
    static const QRegularExpression bold(QStringLiteral("\\*\\*(.+?)\\*\\*"));
    static const QRegularExpression italic(QStringLiteral("\\*(\\S(?:.*?\\S)?)\\*"));
    static const QRegularExpression code(QStringLiteral("`(.+?)`"));
    html.replace(bold, QStringLiteral("<b>\\1</b>"));
    html.replace(italic, QStringLiteral("<i>\\1</i>"));
    html.replace(code, QStringLiteral("<code>\\1</code>"));
    return html;
}

QStringList Cells(const QString& line)
{
    QString inner = line.trimmed();
    if (inner.startsWith(QLatin1Char('|'))) inner.remove(0, 1);
    if (inner.endsWith(QLatin1Char('|'))) inner.chop(1);
    QStringList cells = inner.split(QLatin1Char('|'));
    for (QString& cell : cells) cell = cell.trimmed();
    return cells;
}

class Converter {
public:
    explicit Converter(QStringList* figures) : figures_(figures) {}

    QString Run(const QString& source)
    {
        for (const QString& raw : source.split(QLatin1Char('\n'))) Line(raw);
        Close();
        if (!float_.isEmpty()) html_ += QStringLiteral("<p>") + TakeFloat() + QStringLiteral("</p>\n");
        return html_;
    }

private:
    enum class Block { None, Paragraph, Bullets, Numbers, Note, Table };

    void Line(const QString& raw)
    {
        static const QRegularExpression heading(QStringLiteral("^(#{1,3})\\s+(.*)$"));
        static const QRegularExpression numbered(QStringLiteral("^\\d+\\.\\s+(.*)$"));
        static const QRegularExpression figure(
            QStringLiteral("^!\\[(.*)\\]\\(fig:([A-Za-z0-9_\\-]+)\\)\\s*(\\{right\\})?$"));
        const QString line = raw.trimmed();
        if (line.isEmpty()) {
            Close();
            return;
        }
        QRegularExpressionMatch match;
        if ((match = heading.match(line)).hasMatch()) {
            Close();
            const int level = int(match.captured(1).size());
            html_ +=
                QStringLiteral("<h%1>%2%3</h%1>\n").arg(level).arg(TakeFloat(), Inline(match.captured(2)));
        } else if ((match = figure.match(line)).hasMatch()) {
            Close();
            const QString name = match.captured(2);
            if (figures_) figures_->append(name);
            const QString caption = match.captured(1).trimmed();
            if (match.captured(3).isEmpty() && caption.isEmpty())
                html_ += QStringLiteral("<p align=\"center\"><img src=\"fig:%1\"/></p>\n").arg(name);
            else if (match.captured(3).isEmpty())
                html_ += QStringLiteral("<p align=\"center\"><img src=\"fig:%1\"/><br/><i>%2</i></p>\n")
                             .arg(name, Inline(caption));
            else
                float_ = QStringLiteral("<img src=\"fig:%1\" align=\"right\"/>").arg(name);
        } else if (line.startsWith(QLatin1String("- "))) {
            Open(Block::Bullets);
            html_ += QStringLiteral("<li>%1%2").arg(TakeFloat(), Inline(line.mid(2).trimmed()));
            itemOpen_ = true;
        } else if ((match = numbered.match(line)).hasMatch()) {
            Open(Block::Numbers);
            html_ += QStringLiteral("<li>%1%2").arg(TakeFloat(), Inline(match.captured(1)));
            itemOpen_ = true;
        } else if (line.startsWith(QLatin1Char('>'))) {
            Open(Block::Note);
            html_ += Inline(line.mid(1).trimmed()) + QLatin1Char(' ');
        } else if (line.startsWith(QLatin1Char('|'))) {
            Open(Block::Table);
            TableRow(line);
        } else if ((block_ == Block::Bullets || block_ == Block::Numbers) && itemOpen_ &&
                   raw.startsWith(QLatin1String("  "))) {
            html_ += QLatin1Char(' ') + Inline(line);
        } else {
            Open(Block::Paragraph);
            html_ += Inline(line) + QLatin1Char(' ');
        }
    }

    // A figure beside the text goes into the next block, so it adds no empty line of its own.
    QString TakeFloat()
    {
        QString taken;
        taken.swap(float_);
        return taken;
    }

    void TableRow(const QString& line)
    {
        static const QRegularExpression separator(QStringLiteral("^\\|[\\s:\\-|]+\\|?$"));
        if (separator.match(line).hasMatch()) {
            headerDone_ = true;
            return;
        }
        const QString tag = headerDone_ ? QStringLiteral("td") : QStringLiteral("th");
        html_ += QStringLiteral("<tr>");
        for (const QString& cell : Cells(line))
            html_ += QStringLiteral("<%1 align=\"left\">%2</%1>").arg(tag, Inline(cell));
        html_ += QStringLiteral("</tr>\n");
    }

    void Open(Block block)
    {
        if (block_ == block) {
            if ((block == Block::Bullets || block == Block::Numbers) && itemOpen_)
                html_ += QStringLiteral("</li>\n");
            return;
        }
        Close();
        block_ = block;
        switch (block) {
            case Block::Paragraph:
                html_ += QStringLiteral("<p>") + TakeFloat();
                break;
            case Block::Bullets:
                html_ += QStringLiteral("<ul>\n");
                break;
            case Block::Numbers:
                html_ += QStringLiteral("<ol>\n");
                break;
            case Block::Note:
                html_ += QStringLiteral("<table class=\"note\" width=\"100%\" cellpadding=\"6\"><tr><td>");
                break;
            case Block::Table:
                headerDone_ = false;
                html_ += QStringLiteral("<table class=\"data\" cellspacing=\"0\" cellpadding=\"3\">\n");
                break;
            case Block::None:
                break;
        }
    }

    void Close()
    {
        switch (block_) {
            case Block::Paragraph:
                html_ += QStringLiteral("</p>\n");
                break;
            case Block::Bullets:
            case Block::Numbers:
                if (itemOpen_) html_ += QStringLiteral("</li>\n");
                html_ += block_ == Block::Bullets ? QStringLiteral("</ul>\n") : QStringLiteral("</ol>\n");
                break;
            case Block::Note:
                html_ += QStringLiteral("</td></tr></table>\n");
                break;
            case Block::Table:
                html_ += QStringLiteral("</table>\n");
                break;
            case Block::None:
                break;
        }
        block_ = Block::None;
        itemOpen_ = false;
    }

    QStringList* figures_;
    QString html_;
    QString float_;
    Block block_ = Block::None;
    bool itemOpen_ = false;
    bool headerDone_ = false;
};

const QRegularExpression& TitleLine()
{
    static const QRegularExpression title(QStringLiteral("^#\\s+(.*)$"), QRegularExpression::MultilineOption);
    return title;
}

}  // namespace

QString MarkupToHtml(const QString& source, QStringList* figures)
{
    return Converter(figures).Run(source);
}

QString MarkupTitle(const QString& source)
{
    const QRegularExpressionMatch match = TitleLine().match(source);
    return match.hasMatch() ? match.captured(1).trimmed() : QString();
}

QString MarkupWithoutTitle(const QString& source)
{
    const QRegularExpressionMatch match = TitleLine().match(source);
    if (!match.hasMatch()) return source;
    QString rest = source;
    rest.remove(match.capturedStart(), match.capturedLength());
    return rest;
}

}  // namespace tavlin
