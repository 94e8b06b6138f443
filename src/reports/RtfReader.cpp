// Reads RTF into a QTextDocument; see RtfReader.h.
#include "reports/RtfReader.h"

#include <QFont>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <map>
#include <vector>

#include "base/Win1250.h"

namespace tavlin {

namespace {

enum class Destination { Text, FontTable, Skip };

struct State {
    Destination destination = Destination::Text;
    int font = 0;
    int halfPoints = 24;
    bool bold = false;
    bool italic = false;
    QTextCharFormat::VerticalAlignment vertical = QTextCharFormat::AlignNormal;
    Qt::Alignment alignment = Qt::AlignLeft;
    int unicodeSkip = 1;
};

struct FontEntry {
    QString name;
    QFont::StyleHint hint = QFont::AnyStyle;
};

// Deeper nesting than any real document needs is read flat, so hostile input cannot grow the
// stack without bound.
constexpr std::size_t kMaxDepth = 512;
constexpr int kMaxWordLength = 32;
constexpr int kMaxParameterDigits = 9;

int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool IsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

class Reader {
public:
    Reader(const QByteArray& rtf, QTextDocument& document)
        : rtf_(rtf), document_(document), cursor_(&document)
    {
    }

    bool Run()
    {
        document_.clear();
        cursor_ = QTextCursor(&document_);
        // One edit for the whole document: otherwise every run of text re-lays out its whole
        // paragraph, and a paragraph of many format changes takes quadratic time.
        cursor_.beginEditBlock();
        const qsizetype size = rtf_.size();
        const char* data = rtf_.constData();
        for (pos_ = 0; pos_ < size;) {
            const char c = data[pos_++];
            switch (c) {
                case '{':
                    OpenGroup();
                    break;
                case '}':
                    CloseGroup();
                    break;
                case '\\':
                    ControlSequence();
                    break;
                case '\r':
                case '\n':
                    break;
                default:
                    Character(static_cast<unsigned char>(c));
                    break;
            }
        }
        Flush();
        ApplyAlignment();
        cursor_.endEditBlock();
        if (!stack_.empty() || overflow_ > 0) wellFormed_ = false;
        return wellFormed_;
    }

private:
    void OpenGroup()
    {
        if (stack_.size() >= kMaxDepth) {
            ++overflow_;
            return;
        }
        stack_.push_back(state_);
    }

    void CloseGroup()
    {
        if (overflow_ > 0) {
            --overflow_;
            return;
        }
        if (stack_.empty()) {  // a brace too many: ignored
            wellFormed_ = false;
            return;
        }
        if (state_.destination == Destination::FontTable &&
            stack_.back().destination != Destination::FontTable)
            fontName_.clear();
        Flush();
        state_ = stack_.back();
        stack_.pop_back();
    }

    void ControlSequence()
    {
        const qsizetype size = rtf_.size();
        const char* data = rtf_.constData();
        if (pos_ >= size) {
            wellFormed_ = false;
            return;
        }
        const char c = data[pos_];
        if (!IsLetter(c)) {
            ++pos_;
            ControlSymbol(c);
            return;
        }
        QByteArray word;
        while (pos_ < size && IsLetter(data[pos_])) {
            if (word.size() < kMaxWordLength) word.append(data[pos_]);
            ++pos_;
        }
        bool hasParameter = false;
        bool negative = false;
        long long parameter = 0;
        if (pos_ < size && data[pos_] == '-' && pos_ + 1 < size && IsDigit(data[pos_ + 1])) {
            negative = true;
            ++pos_;
        }
        int digits = 0;
        while (pos_ < size && IsDigit(data[pos_])) {
            if (digits < kMaxParameterDigits) parameter = parameter * 10 + (data[pos_] - '0');
            ++digits;
            ++pos_;
            hasParameter = true;
        }
        if (negative) parameter = -parameter;
        if (pos_ < size && data[pos_] == ' ') ++pos_;  // the delimiter belongs to the word
        ControlWord(word, hasParameter, static_cast<int>(parameter));
    }

    void ControlSymbol(char c)
    {
        switch (c) {
            case '\\':
            case '{':
            case '}':
                Character(static_cast<unsigned char>(c));
                break;
            case '\'': {
                const qsizetype size = rtf_.size();
                const int high = pos_ < size ? HexValue(rtf_[pos_]) : -1;
                const int low = pos_ + 1 < size ? HexValue(rtf_[pos_ + 1]) : -1;
                if (high < 0 || low < 0) {  // truncated escape: dropped
                    wellFormed_ = false;
                    if (high >= 0) ++pos_;
                    break;
                }
                pos_ += 2;
                if (skipCount_ > 0) {
                    --skipCount_;
                    break;
                }
                Character(static_cast<unsigned char>(high * 16 + low), true);
                break;
            }
            case '*':
                state_.destination = Destination::Skip;
                break;
            case '~':
                Text(QChar(0x00A0));
                break;
            case '_':
                Text(QChar(0x2011));
                break;
            case '\r':
            case '\n':
                Paragraph();
                break;
            default:  // "\-" and other symbols show nothing
                break;
        }
    }

    void ControlWord(const QByteArray& word, bool hasParameter, int parameter)
    {
        const bool on = !hasParameter || parameter != 0;
        if (word == "fonttbl") {
            state_.destination = Destination::FontTable;
        } else if (word == "colortbl" || word == "stylesheet" || word == "info" || word == "pict" ||
                   word == "header" || word == "footer" || word == "object" || word == "listtable" ||
                   word == "listoverridetable" || word == "rsidtbl" || word == "generator") {
            state_.destination = Destination::Skip;
        } else if (state_.destination == Destination::FontTable) {
            if (word == "f") {
                fontNumber_ = parameter;
                fontName_.clear();
            } else if (word == "froman") {
                fonts_[fontNumber_].hint = QFont::Serif;
            } else if (word == "fswiss") {
                fonts_[fontNumber_].hint = QFont::SansSerif;
            } else if (word == "fmodern") {
                fonts_[fontNumber_].hint = QFont::TypeWriter;
            }
        } else if (state_.destination == Destination::Skip) {
            return;
        } else if (word == "deff") {
            defaultFont_ = parameter;
            state_.font = parameter;
        } else if (word == "f") {
            Flush();
            state_.font = parameter;
        } else if (word == "fs") {
            Flush();
            // Sizes between 1 and 144 points; anything else keeps the text readable.
            state_.halfPoints = hasParameter && parameter >= 2 && parameter <= 288 ? parameter : 24;
        } else if (word == "b") {
            Flush();
            state_.bold = on;
        } else if (word == "i") {
            Flush();
            state_.italic = on;
        } else if (word == "super") {
            Flush();
            state_.vertical = QTextCharFormat::AlignSuperScript;
        } else if (word == "sub") {
            Flush();
            state_.vertical = QTextCharFormat::AlignSubScript;
        } else if (word == "nosupersub") {
            Flush();
            state_.vertical = QTextCharFormat::AlignNormal;
        } else if (word == "plain") {
            Flush();
            state_.bold = state_.italic = false;
            state_.vertical = QTextCharFormat::AlignNormal;
            state_.halfPoints = 24;
            state_.font = defaultFont_;
        } else if (word == "qc") {
            state_.alignment = Qt::AlignHCenter;
        } else if (word == "ql") {
            state_.alignment = Qt::AlignLeft;
        } else if (word == "qr") {
            state_.alignment = Qt::AlignRight;
        } else if (word == "qj") {
            state_.alignment = Qt::AlignJustify;
        } else if (word == "pard") {
            state_.alignment = Qt::AlignLeft;
        } else if (word == "par") {
            Paragraph();
        } else if (word == "line") {
            Text(QChar(QChar::LineSeparator));
        } else if (word == "tab") {
            Text(QChar('\t'));
        } else if (word == "uc") {
            state_.unicodeSkip = parameter >= 0 && parameter <= 8 ? parameter : 1;
        } else if (word == "u") {
            const int code = parameter < 0 ? parameter + 65536 : parameter;
            if (code > 0 && code < 65536) Text(QChar(static_cast<char16_t>(code)));
            skipCount_ = state_.unicodeSkip;
        }
        // Every other control word changes nothing here.
    }

    void Character(unsigned char byte, bool escaped = false)
    {
        if (!escaped && skipCount_ > 0) {
            --skipCount_;
            return;
        }
        const char b = static_cast<char>(byte);
        const QString text = FromWin1250(&b, 1);
        if (state_.destination == Destination::FontTable) {
            if (byte == ';') {
                fonts_[fontNumber_].name = fontName_.trimmed();
                fontName_.clear();
            } else {
                fontName_ += text;
            }
            return;
        }
        Text(text.at(0));
    }

    void Text(QChar c)
    {
        if (state_.destination != Destination::Text) return;
        skipCount_ = 0;
        if (pending_.isEmpty()) pendingFormat_ = CharFormat();
        pending_ += c;
    }

    QTextCharFormat CharFormat() const
    {
        QTextCharFormat format;
        const auto it = fonts_.find(state_.font);
        const FontEntry entry =
            it != fonts_.end() ? it->second : FontEntry{QStringLiteral("Times New Roman"), QFont::Serif};
        format.setFontFamilies({SubstituteFontFamily(entry.name)});
        format.setFontStyleHint(entry.hint);
        format.setFontFixedPitch(entry.hint == QFont::TypeWriter);
        format.setFontPointSize(state_.halfPoints / 2.0);
        format.setFontWeight(state_.bold ? QFont::Bold : QFont::Normal);
        format.setFontItalic(state_.italic);
        format.setVerticalAlignment(state_.vertical);
        return format;
    }

    void Flush()
    {
        if (pending_.isEmpty()) return;
        cursor_.insertText(pending_, pendingFormat_);
        pending_.clear();
    }

    void ApplyAlignment()
    {
        QTextBlockFormat block = cursor_.blockFormat();
        block.setAlignment(state_.alignment);
        cursor_.setBlockFormat(block);
    }

    void Paragraph()
    {
        if (state_.destination != Destination::Text) return;
        Flush();
        ApplyAlignment();
        // The empty paragraph keeps the character format, so an empty line has the current height.
        const QTextCharFormat format = CharFormat();
        cursor_.setBlockCharFormat(format);
        cursor_.insertBlock(QTextBlockFormat(), format);
    }

    const QByteArray& rtf_;
    QTextDocument& document_;
    QTextCursor cursor_;
    qsizetype pos_ = 0;
    State state_;
    std::vector<State> stack_;
    std::size_t overflow_ = 0;
    std::map<int, FontEntry> fonts_;
    int fontNumber_ = 0;
    int defaultFont_ = 0;
    QString fontName_;
    QString pending_;
    QTextCharFormat pendingFormat_;
    int skipCount_ = 0;
    bool wellFormed_ = true;
};

}  // namespace

QString SubstituteFontFamily(const QString& rtfName)
{
    QString name = rtfName.trimmed();
    if (name.endsWith(QLatin1String(" CE"))) name.chop(3);
    if (name.compare(QLatin1String("Times New Roman"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Liberation Serif");
    if (name.compare(QLatin1String("Courier New"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Liberation Mono");
    if (name.compare(QLatin1String("Arial"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Liberation Sans");
    return name;
}

bool ReadRtf(const QByteArray& rtf, QTextDocument& document)
{
    return Reader(rtf, document).Run();
}

}  // namespace tavlin
