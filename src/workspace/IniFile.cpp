// The settings file: a Windows-1250 sectioned key=value file, read whole and saved atomically.
#include "workspace/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "base/Errors.h"
#include "base/Win1250.h"
#include "records/FileTransaction.h"

namespace tavlin {

namespace {

// Section and key names compare without regard to case, as the old settings API did.
bool SameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

}  // namespace

IniFile::IniFile(QString path) : path_(std::move(path)) {}

void IniFile::Load()
{
    sections_.clear();
    unreadable_ = false;
    try {
        if (!safefile::Exists(path_)) return;
    } catch (const FileError&) {
        unreadable_ = true;
        return;
    }
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly)) {
        unreadable_ = true;
        return;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        unreadable_ = true;
        return;
    }
    Parse(FromWin1250(bytes));
}

void IniFile::Parse(const QString& text)
{
    sections_.clear();
    sections_.push_back(Section{});
    QString normalized = text;
    normalized.replace(QLatin1String("\r\n"), QLatin1String("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList rawLines = normalized.split(QLatin1Char('\n'));
    if (!rawLines.isEmpty() && rawLines.last().isEmpty()) rawLines.removeLast();
    for (const QString& raw : rawLines) {
        const QString trimmed = raw.trimmed();
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
            sections_.push_back(Section{trimmed.mid(1, trimmed.size() - 2).trimmed(), {}});
            continue;
        }
        Line line{raw, {}, {}};
        const qsizetype eq = raw.indexOf(QLatin1Char('='));
        if (eq > 0 && !trimmed.startsWith(QLatin1Char(';'))) {
            line.key = raw.left(eq).trimmed();
            line.value = raw.mid(eq + 1).trimmed();
        }
        sections_.back().lines.push_back(line);
    }
}

QString IniFile::ToText() const
{
    QString out;
    for (const Section& section : sections_) {
        if (!section.name.isEmpty()) out += QLatin1Char('[') + section.name + QLatin1String("]\r\n");
        for (const Line& line : section.lines)
            out += (line.key.isEmpty() ? line.text : line.key + QLatin1Char('=') + line.value) +
                   QLatin1String("\r\n");
    }
    return out;
}

void IniFile::Save() const
{
    // Saving the defaults over a file that could not be read would lose what it holds.
    if (unreadable_)
        throw FileError(QStringLiteral("Soubor nastavení \"%1\" se nepodařilo přečíst, proto se nepřepíše.")
                            .arg(QFileInfo(path_).fileName()));
    try {
        safefile::WriteWholeFile(path_, ToWin1250(ToText()));
    } catch (const FileError& e) {
        throw FileError(QStringLiteral("Soubor nastavení \"%1\" nelze zapsat: %2")
                            .arg(QFileInfo(path_).fileName(), e.message()));
    }
}

const IniFile::Section* IniFile::FindSection(const QString& name) const
{
    for (const Section& section : sections_)
        if (!section.name.isEmpty() && SameName(section.name, name)) return &section;
    return nullptr;
}

const IniFile::Line* IniFile::FindKey(const QString& section, const QString& key) const
{
    const Section* found = FindSection(section);
    if (!found) return nullptr;
    for (const Line& line : found->lines)
        if (!line.key.isEmpty() && SameName(line.key, key)) return &line;
    return nullptr;
}

bool IniFile::HasKey(const QString& section, const QString& key) const
{
    return FindKey(section, key) != nullptr;
}

QString IniFile::ReadString(const QString& section, const QString& key, const QString& defaultValue) const
{
    const Line* line = FindKey(section, key);
    return line ? line->value : defaultValue;
}

int IniFile::ReadInteger(const QString& section, const QString& key, int defaultValue) const
{
    const Line* line = FindKey(section, key);
    if (!line) return defaultValue;
    bool ok = false;
    const int value = line->value.toInt(&ok);
    return ok ? value : defaultValue;
}

bool IniFile::ReadBool(const QString& section, const QString& key, bool defaultValue) const
{
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void IniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    if (const Line* existing = FindKey(section, key)) {
        const_cast<Line*>(existing)->value = value;
        return;
    }
    Section* target = const_cast<Section*>(FindSection(section));
    if (!target) {
        sections_.push_back(Section{section, {}});
        target = &sections_.back();
    }
    // New keys go after the section's last key, before any trailing blank lines.
    auto at = target->lines.end();
    while (at != target->lines.begin() && (at - 1)->key.isEmpty() && (at - 1)->text.trimmed().isEmpty()) --at;
    target->lines.insert(at, Line{{}, key, value});
}

void IniFile::WriteBool(const QString& section, const QString& key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::WriteInteger(const QString& section, const QString& key, int value)
{
    WriteString(section, key, QString::number(value));
}

QString SettingsFilePath(const QString& programFolder)
{
    return QDir(programFolder).filePath(QStringLiteral("tavlin.ini"));
}

}  // namespace tavlin
