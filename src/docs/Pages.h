// The methodology pages: their 26 file names in viewing order and the pages of each menu entry.
#pragma once

#include <QStringList>

namespace tavlin {

// The 26 page files, indexed 0 ... 25.
const QStringList& MethodologyPageFiles();
// The pages of the menu entry with tag `tag`: one page, two from tag 1, nine from 13, four from
// 22, and all 26 for "Vše" (`all`, which shares tag 0 with "Tiráž metodiky").
QStringList MethodologyPagesFor(int tag, bool all);

// The same picture at twice the size, for screens of a device pixel ratio above 1: "Tiraz.jpg"
// -> "Tiraz@2x.jpg", "dir/Kojene_1.JPG" -> "dir/Kojene_1@2x.JPG".
QString DoubleSizeFile(const QString& path);

}  // namespace tavlin
