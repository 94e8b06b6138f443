// The line reader of external text files: every line-end style gives the same lines, and what
// follows the last line end is a line only when it holds something.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <string>
#include <vector>

#include "exchange/TextInput.h"
#include "support/TestSupport.h"

namespace tavlin {
namespace {

struct ReadLines {
    std::vector<std::string> lines;
    qint64 position = 0;
    qint64 size = 0;
};

ReadLines ReadAll(const QByteArray& bytes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lines.csv"));
    EXPECT_TRUE(test::WriteFile(path, bytes));
    LineReader reader(path);
    ReadLines read;
    std::string_view line;
    while (reader.Next(line)) {
        read.lines.emplace_back(line);
        EXPECT_EQ(reader.LineNumber(), static_cast<qint64>(read.lines.size()));
    }
    read.position = reader.Position();
    read.size = reader.Size();
    return read;
}

// Each text in each line-end style, with and without an end after its last line. A last line
// longer than all before it once came back garbled when it ended in a lone CR at the file's end
// (the buffer moved under it); past 1 MiB the buffer is refilled in the middle of the text.
TEST(LineReader, EveryLineEndStyleGivesTheSameLines)
{
    std::vector<std::string> big;
    for (std::size_t size = 0; size < (1u << 20) + 100; size += 11) big.push_back("1;a;1;1.1.2");
    big.emplace_back(300, 'x');
    const std::vector<std::vector<std::string>> texts = {
        {"h", "1;a;1;1.1.2010;1.1.2015;100;15"},
        {"a header longer than its line", "x"},
        {"", "x"},
        {"x", "", "y"},
        {"0123456789abcdefghijklmnopqrstuvwxyz"},
        {"\xEF\xBB\xBF\xC5\xBDofie;\xC2\xA0"},
        big,
    };
    for (const char* ending : {"\n", "\r\n", "\r"}) {
        for (const bool lastEnd : {true, false}) {
            for (const auto& lines : texts) {
                QByteArray bytes;
                for (std::size_t i = 0; i < lines.size(); ++i) {
                    if (i > 0) bytes += ending;
                    bytes += QByteArray::fromStdString(lines[i]);
                }
                if (lastEnd) bytes += ending;
                const ReadLines read = ReadAll(bytes);
                const std::string what = QByteArray(ending).toPercentEncoding().toStdString() +
                                         (lastEnd ? " with" : " without") + " a last end, first line \"" +
                                         lines.front().substr(0, 20) + "\"";
                std::vector<std::string> expected = lines;
                if (expected.front().starts_with("\xEF\xBB\xBF")) expected.front().erase(0, 3);
                EXPECT_EQ(read.lines, expected) << what;
                EXPECT_EQ(read.position, read.size) << what;
            }
        }
    }
}

// Line ends with nothing between them are empty lines; only nothing after the last end is none.
TEST(LineReader, EmptyLinesAndEmptyFiles)
{
    const struct {
        QByteArray bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {}},
        {"\xEF\xBB\xBF", {}},
        {"\r", {""}},
        {"\n", {""}},
        {"\r\n", {""}},
        {"a\r\r", {"a", ""}},
        {"a\n\r\n", {"a", ""}},
        {"a\n\r", {"a", ""}},
        {"a\r\n\n", {"a", ""}},
        {"a\n\rb", {"a", "", "b"}},
    };
    for (const auto& c : cases) {
        const ReadLines read = ReadAll(c.bytes);
        EXPECT_EQ(read.lines, c.lines) << c.bytes.toPercentEncoding().constData();
        EXPECT_EQ(read.position, read.size) << c.bytes.toPercentEncoding().constData();
    }
}

}  // namespace
}  // namespace tavlin
