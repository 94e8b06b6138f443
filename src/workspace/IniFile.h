// The settings file: sectioned key=value text in Windows-1250 with CR LF line ends, readable by
// the same tools as the old Windows settings files. Unknown sections, keys and comment lines are
// kept in their order; the file is replaced whole, so an interrupted save never leaves half of it.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace tavlin {

class IniFile {
public:
    explicit IniFile(QString path = {});

    const QString& Path() const { return path_; }
    // A missing or unreadable file gives an empty set (every read returns its default).
    void Load();
    // Writes the whole file atomically (a temporary file, checked, synced and renamed over it);
    // throws FileError naming the file. A file that exists but could not be read is never
    // overwritten.
    void Save() const;

    void Parse(const QString& text);
    QString ToText() const;  // lines joined with CR LF

    bool HasKey(const QString& section, const QString& key) const;
    QString ReadString(const QString& section, const QString& key, const QString& defaultValue) const;
    // Any integer other than 0 is true; text that is not an integer gives the default.
    bool ReadBool(const QString& section, const QString& key, bool defaultValue) const;
    int ReadInteger(const QString& section, const QString& key, int defaultValue) const;

    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteBool(const QString& section, const QString& key, bool value);
    void WriteInteger(const QString& section, const QString& key, int value);

private:
    struct Line {
        QString text;  // the raw line for comments and blank lines
        QString key;   // empty for a non-key line
        QString value;
    };
    struct Section {
        QString name;  // empty for lines before the first section header
        std::vector<Line> lines;
    };

    const Section* FindSection(const QString& name) const;
    const Line* FindKey(const QString& section, const QString& key) const;

    QString path_;
    std::vector<Section> sections_;
    bool unreadable_ = false;
};

// "tavlin.ini" in the program folder. Its keys and their defaults: workspace/Settings.h.
QString SettingsFilePath(const QString& programFolder);

}  // namespace tavlin
