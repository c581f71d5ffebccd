#pragma once

#include "handbook/model/handbooktree.h"

#include <QSize>
#include <QString>

// Where the handbook's content files are and the small rules of its viewer.
namespace HandbookContent {

// The content file a LINK names: the Data folder followed by the LINK, its
// backslashes taken as separators. Empty when the LINK has no file name or
// would lead out of the Data folder (a ".." step).
QString ContentPath(const QString &dataFolder, const QString &link);
// The last path component of a LINK (the name of its temporary copy); empty
// for an unusable LINK.
QString ContentFileName(const QString &link);

// Saving a document: the chosen name followed by the source's extension,
// even when the chosen name already ends with it.
QString SaveTargetName(const QString &chosen, const QString &source);

// The atlas zoom: 30 pixels a step in each direction, growing up to a width
// just above 3000 and shrinking down to just under 150.
QSize ZoomIn(QSize size);
QSize ZoomOut(QSize size);
// One drag step of the atlas: half the distance from the press point,
// rounded half to even.
int DragScrollStep(int pressed, int current);

struct FindOptions
{
    bool matchCase = false;
    bool wholeWord = false;
};
// Whether a caption matches the text: equal (whole word) or containing it,
// letter case folded by the code page unless matchCase.
bool CaptionMatches(const QString &caption, const QString &text, FindOptions options);
// The next matching node after from in depth-first order (from the first node
// when from is nullptr, which is then included); nullptr at the end.
THandbookTree::Node *FindNext(const THandbookTree &tree, const THandbookTree::Node *from, const QString &text,
                              FindOptions options);

} // namespace HandbookContent
