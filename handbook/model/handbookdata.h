#pragma once

#include "handbook/model/handbooktree.h"

#include <QByteArray>
#include <QList>
#include <QString>

// One bookmark: its caption, the tagged section path of its document and its
// position in that document (in decimal).
struct TBookmark
{
    QString Caption;
    QString Path;
    QString Position;
};

// The handbook's data: the four content trees built from the catalogue, the
// favourites tree and the bookmarks.
class THandbookData
{
public:
    enum class LoadResult {
        NoCatalogue,  // no "settings.dat": nothing loaded
        Loaded,
        Unreadable,   // "settings.dat" cannot be read: the program ends
    };

    THandbookData();
    ~THandbookData();
    THandbookData(const THandbookData &) = delete;
    THandbookData &operator=(const THandbookData &) = delete;

    THandbookTree &Atlas() { return m_atlas; }
    THandbookTree &MedG() { return m_medg; }
    THandbookTree &MedA() { return m_meda; }
    THandbookTree &Lect() { return m_lect; }
    THandbookTree &Fav() { return m_fav; }
    // The tree of a section kind (2 to 6), nullptr for any other.
    THandbookTree *tree(int kind);
    QList<TBookmark> &Bookmarks() { return m_bookmarks; }
    const QList<TBookmark> &Bookmarks() const { return m_bookmarks; }

    // The start-up load from the program folder: the catalogue "settings.dat"
    // (unscrambled in memory, never written out as plain text), then the
    // favourites "settings2.ini" and the bookmarks "settings3.ini", then the
    // pruning. An unreadable catalogue is reported with the warning box and
    // nothing is loaded.
    LoadResult LoadHandbookData(const QString &dataDir);

    // Builds the four content trees from the catalogue's plain text
    // (Windows-1251). Without a FORMAT value in section SETTINGS it shows
    // "Старый формат данных." and builds nothing (false).
    bool LoadCatalogue(const QByteArray &plain);
    void PruneExcludedNodes();

    // The favourites file: read when it exists (a missing file leaves the tree
    // empty), written whole and atomically. False with the reason in *error.
    // A file that cannot be read, or is not a favourites file, is never
    // written over afterwards: its entries would be lost (FavouritesWritable).
    bool LoadFavourites(const QString &path, QString *error = nullptr);
    bool SaveFavourites(const QString &path, QString *error = nullptr) const;
    // Windows-1251, or UTF-8 after a byte-order mark. False when the text is
    // not a favourites file: it has lines but no "[FAV]" line.
    bool ParseFavourites(const QByteArray &bytes);
    QByteArray SerializeFavourites() const;
    bool FavouritesWritable() const { return m_favWritable; }

    // The bookmarks file, likewise. Not a bookmarks file: lines, but neither
    // the "[BOOKMARK]" line nor any bookmark.
    bool LoadBookmarks(const QString &path, QString *error = nullptr);
    bool SaveBookmarks(const QString &path, QString *error = nullptr) const;
    bool ParseBookmarks(const QByteArray &bytes);
    QByteArray SerializeBookmarks() const;
    bool BookmarksWritable() const { return m_bookmarksWritable; }

private:
    THandbookTree m_atlas{HandbookKind::Atlas};
    THandbookTree m_medg{HandbookKind::MedG};
    THandbookTree m_meda{HandbookKind::MedA};
    THandbookTree m_lect{HandbookKind::Lect};
    THandbookTree m_fav{HandbookKind::Fav};
    QList<TBookmark> m_bookmarks;
    bool m_favWritable = true;
    bool m_bookmarksWritable = true;
};

// The texts of the handbook's start-up.
namespace HandbookText {
inline QString OldFormat() { return QStringLiteral("Старый формат данных."); }
inline QString ProtectedDisk() { return QStringLiteral("Попытка запустить программу с диска, защищенном от записи."); }
// A favourites or bookmarks file that could not be read: the reason, then
// what that means for the rest of the run.
QString FavouritesUnreadable(const QString &path, const QString &reason);
QString BookmarksUnreadable(const QString &path, const QString &reason);
} // namespace HandbookText
