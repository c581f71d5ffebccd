#pragma once

#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// One line of the correspondence file: how a remedy of the repertory is named
// in the materia-medica books.
struct TPrepCorrect
{
    QString Key;    // the remedy as the repertory names it, in capitals
    QString Word1;  // first word of the book name; "?" means no name ever matches
    QString Word2;  // beginning of the second word (three characters compared)
    QString Word3;  // read, not used
};
using TDinArrayPrepCorrect = QList<TPrepCorrect>;

// One answer of the correspondence test, as kept for the rest of the run.
struct TPrepCorrectResult
{
    QString Remedy;
    QString BookName;
    bool Answer = false;
};

// The plain side files of a repertory: the remedy list, the name
// correspondences for the books and the remedy classes.
class TRemedyTables
{
public:
    // Fills the three lists; a file that cannot be read leaves its list empty.
    void LoadRemedyLists(const QString &remedyListFile, const QString &correspondenceFile, const QString &classFile);
    // The same from the three files' bytes in memory.
    void LoadRemedyTexts(QByteArrayView remedyList, QByteArrayView correspondences, QByteArrayView classes);

    // Whether a book's entry name is the repertory's remedy (cached per pair).
    bool RemedyMatchesBookName(const QString &remedy, const QString &bookName);

    // Whether the class file has a line "<name>=..." that contains the code.
    bool RemedyInClass(const QString &name, const QString &classCode) const;

    QStringList RemedyList;
    QStringList CorrespondenceLines;
    TDinArrayPrepCorrect Correspondences;
    QHash<QPair<QString, QString>, bool> CorrespondenceCache;
    QStringList ClassLines;

    // Lines of a Windows-1251 text file (CR LF, LF or CR); false when it
    // cannot be read.
    static bool ReadLines(const QString &path, QStringList *lines);
    static QStringList SplitTextLines(const QString &text);
    static TPrepCorrect ParseCorrespondence(const QString &line);

private:
    // Rebuilds what is derived from the three lists.
    void indexLists();
    void indexClasses();
    QHash<QString, QList<int>> m_classIndex;  // name before the first "=" -> lines
};
