#pragma once

#include "cardfile/model/cartitem.h"

#include <QString>
#include <QStringList>

#include <functional>

// The patient store: a folder ("Carts2" of the data directory) with, per card,
// "<name>.ini" (section DESCRIPTION), "<name>.dat" (the receptions, see
// receptionfile.h) and possibly "<name>.rtf" (a case history, never written
// here). <name> is nine random digits drawn when the card is created.
//
// Every file is written whole and atomically: on any failure the previous
// file stays as it was. Functions that take a folder default to the card
// folder of the running program.

// The outcome of a save. A base may be shared by several workplaces: a file
// that another workplace wrote since this one read it (see TFileStamp) is
// never overwritten; the save is then Changed, with no message shown, and the
// caller offers to read the card again. Tests as true only when Saved.
class SaveResult
{
public:
    enum Kind { Saved, Changed, Failed };
    SaveResult(Kind kind) : m_kind(kind) {}
    explicit operator bool() const { return m_kind == Saved; }
    bool changed() const { return m_kind == Changed; }
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

// The card folder: slot Carts2 of the settings (the data directory's "Carts2"
// when the slot is empty). The program fills the slot from CARTS/DATADIR of
// its ini file at start-up (see CardBaseFolder).
QString CardFolder();
// Creates the card folder (one level, no parents, 0700) when it is missing.
bool CreateCardFolder(const QString &folder = CardFolder());

// Rebuilds list with the cards of one category, each with its receptions.
// A card whose INDEX is missing reads "0"; an INDEX that is not one of
// categories counts as "<нет>". Cards come in file-name order.
void LoadCards(CardList &list, const QString &category, const QStringList &categories,
               const QString &folder = CardFolder());
// Reads one card afresh from "<folder>/<card.FileName>" (the eight keys and
// the receptions; FileName stays). False when the card file is gone or
// cannot be read.
bool LoadCard(TCartItem &card, const QString &folder = CardFolder());
// Replaces the card's receptions by those of "<name>.dat"; nothing happens when
// the file does not exist. False when it exists but cannot be read.
bool LoadReceptions(TCartItem &card, const QString &folder = CardFolder());
// Reads the card's two files again (fields, receptions, stamps), as another
// workplace left them. False when the card file is gone or cannot be read
// (the card is then left as it was). *index receives the card's INDEX as read
// ("0" when missing), when asked.
bool ReloadCard(TCartItem &card, const QString &folder = CardFolder(), QString *index = nullptr);
// Whether the card file or the reception file is no longer the one read.
bool CardChangedOnDisk(const TCartItem &card, const QString &folder = CardFolder());

// Writes the card file (INDEX = category, then the eight keys), then the
// reception file. Failed, with nothing changed on disk, when the card file
// cannot be written; a failed reception file is reported by SaveReceptions.
// Changed, with nothing written, when either file changed since it was read.
SaveResult SaveCard(TCartItem &card, const QString &category, const QString &folder = CardFolder());
// The card file alone; keeps any other lines the file holds. A card file that
// is a symbolic link is never written: an error names it and Failed is returned.
// The check against the card's stamp hashes the bytes read for the merge.
SaveResult SaveCardFile(TCartItem &card, const QString &category, const QString &folder = CardFolder());
// The message for a reception file that exists but could not be read.
QString ReceptionsUnreadableText(const QString &path);
QString ReceptionFilePath(const TCartItem &card, const QString &folder = CardFolder());

// Rewrites "<name>.dat" from the array ("DATA" alone when it is empty). On
// failure shows an error naming the file and returns false; the old file stays.
// A reception file that is a symbolic link is refused the same way.
// A card whose reception file could not be read is never written (the error
// says so): the list in memory lacks what the file holds.
// Changed, with nothing written and nothing shown, when the file is no longer
// the one read.
SaveResult SaveReceptions(TCartItem &card, const QString &folder = CardFolder());

// One change of the receptions written at once (an appointment booked, moved
// or removed from the calendar), for a caller holding the card's lock: the
// reception file is read afresh, change is applied to that fresh copy and
// the result written, so what another workplace wrote meanwhile stays. The
// card's receptions then become those written. When change returns false
// (what it was to change is no longer there) nothing is written, the card
// takes the fresh receptions and the result is Changed.
SaveResult ChangeReceptions(TCartItem &card, const std::function<bool(TCartItem &fresh)> &change,
                            const QString &folder = CardFolder());
// Position of the reception of card that is the same as reception (every
// stored field equal); -1 when there is none.
int FindSameReception(const TCartItem &card, const TReceptionItem &reception);

// Nine random digits + ".ini", drawn again while a card file, reception file
// or case history of that name exists in the folder.
QString NewCardName(const QString &folder = CardFolder());
// The same with the nine digits drawn by draw (tests script the draws).
QString NewCardName(const QString &folder, const std::function<QString()> &draw);

// Creates a new card: draws a name, creates its empty card file (never over
// an existing one) and saves the card into it with the category. False, after
// "Добавление пациента", when the file cannot be created: the card is to be
// dropped. When the save fails after that, "Редактирование файла" is shown and
// the result is still true (the card exists and can be saved again).
bool CreateCard(TCartItem &card, const QString &category, const QString &folder = CardFolder());

// Deletes "<name>.ini", then "<name>.rtf", then "<name>.dat", stopping with its
// message at the first that cannot be deleted (files already deleted stay
// deleted). True when all are gone: the card may then leave memory and list.
bool DeleteCard(const TCartItem &card, const QString &folder = CardFolder());

// Rewrites only the INDEX key of the card file. False when the file is missing
// or cannot be written.
bool MoveCard(const TCartItem &card, const QString &category, const QString &folder = CardFolder());
// Moves each card under its lock; when any fails, shows "Редактирование файла"
// once. Cards another workplace has locked are left where they are and named
// in one warning (CardsNotMovedText) afterwards. Returns how many were moved.
int MoveCards(const std::vector<const TCartItem *> &cards, const QString &category,
              const QString &folder = CardFolder());
// The warning naming the cards left in place: "<name> (<host>, <user>)" each.
QString CardsNotMovedText(const QStringList &held);

// A save refused because another workplace changed the card: what this
// workplace typed, as plain text to copy from: the card's fields, then each
// reception of mine that current (the card as it is now) does not hold.
QString UnsavedCardText(const TCartItem &mine, const TCartItem &current);

// The texts of the card list's columns: Num, Fio, AlDiag, GomDiag, the last
// three with "\n" shown as " | ".
QStringList CardRowTexts(const TCartItem &card);
