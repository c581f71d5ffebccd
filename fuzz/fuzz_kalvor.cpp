// The handbook's files: the catalogue, the favourites and the bookmarks (one
// input, three files). Each loads what it can; the favourites and bookmarks
// written back read back to the same file.
#include "fuzzsupport.h"

#include "handbook/model/handbookcontent.h"
#include "handbook/model/handbookdata.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Fuzz::init(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QList<QByteArray> files = Fuzz::splitFiles(Fuzz::input(data, size), 3);
    THandbookData d;
    d.LoadCatalogue(files[0]);
    d.PruneExcludedNodes();
    for (int kind = HandbookKind::Atlas; kind <= HandbookKind::Lect; ++kind) {
        const THandbookTree &t = *d.tree(kind);
        int seen = 0;
        for (const THandbookTree::Node *n = t.nextNode(nullptr); n; n = t.nextNode(n)) {
            if (++seen > t.nodeCount() || THandbookTree::levelOf(n) > 3)
                std::abort();
            HandbookContent::ContentPath(QStringLiteral("/data"), n->item.Link);
        }
        if (seen != t.nodeCount())
            std::abort();
        HandbookContent::FindNext(t, nullptr, QStringLiteral("гл"), {false, false});
    }

    d.ParseFavourites(files[1]);
    const QByteArray fav = d.SerializeFavourites();
    THandbookData again;
    again.ParseFavourites(fav);
    if (again.SerializeFavourites() != fav || again.Fav().nodeCount() != d.Fav().nodeCount())
        std::abort();

    d.ParseBookmarks(files[2]);
    const QByteArray marks = d.SerializeBookmarks();
    again.ParseBookmarks(marks);
    if (again.SerializeBookmarks() != marks || again.Bookmarks().size() != d.Bookmarks().size())
        std::abort();
    return 0;
}
