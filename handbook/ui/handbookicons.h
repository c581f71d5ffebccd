#pragma once

#include <QIcon>
#include <QList>

// The image list the handbook's five trees share: 28 pictures drawn by the
// program, indices 0 to 27. 0 and 1 folders, 2 a picture, 3 a group of
// fragments, 4 and 5 books, 6 a page, 7 a remedy, 8 a chapter mark (the paragraph sign),
// 10 a lecture, 11 a sound, 12 a disc, 16 a fragment, 17 a star,
// 18 a bookmark, 25 homoeopathic, 26 allopathic and 27 lecture groups.
namespace HandbookIcons {
QList<QIcon> images();
// The pictures of the action bar and the tool buttons.
QIcon command(const char *name);
} // namespace HandbookIcons
