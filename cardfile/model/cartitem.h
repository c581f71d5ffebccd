#pragma once

#include "cardfile/model/filestamp.h"
#include "cardfile/model/receptionitem.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// One patient card with its receptions and planned appointments. The card
// owns its receptions; a reception's Owner points back at the card, so a card
// must not move in memory while it has receptions (lists hold cards by pointer).
struct TCartItem
{
    QString Num;          // card number as typed; duplicates allowed
    QString DateOfCreate; // "dd.mm.yyyy"
    QString Fio;
    QString DateOfBirth;  // free text
    QString HomeAddr;
    QString WorkAddr;
    QString AlDiag;       // lines joined with "\n"
    QString GomDiag;      // lines joined with "\n"
    // Free notes of the handbook's cards; never stored, always empty here.
    QString Note1;
    QString Note2;
    QString Note3;
    QString Note4;
    QString FileName;     // "<name>.ini", without folder
    // "<name>.dat" exists but could not be read: it is never rewritten from
    // this (incomplete) list, so that no visit is lost by a save.
    bool ReceptionsUnreadable = false;
    // Lines of "<name>.dat" before its first reception that the reader did
    // not understand; written back after "DATA".
    QStringList ExtraHeadLines;
    // The card file and the reception file as this workplace last read or
    // wrote them: a save over a file changed since by another workplace is
    // refused (see SaveResult).
    TFileStamp CardStamp;
    TFileStamp ReceptionsStamp;

    std::vector<std::unique_ptr<TReceptionItem>> Receptions; // file order

    TCartItem() = default;
    TCartItem(const TCartItem &) = delete;
    TCartItem &operator=(const TCartItem &) = delete;

    int Count() const { return static_cast<int>(Receptions.size()); }
    // Position of a reception of this card; -1 when it is not one of them.
    int indexOf(const TReceptionItem *reception) const;
    // Appends (Owner set to this card) and returns the reception.
    TReceptionItem *append(std::unique_ptr<TReceptionItem> reception);
    // Removes and returns the reception at i (Owner cleared).
    std::unique_ptr<TReceptionItem> takeAt(int i);
    // Replaces every reception by an independent copy of the given ones.
    void setReceptions(const std::vector<const TReceptionItem *> &receptions);
    // FileName without its extension: the name shared by the card's files.
    QString baseName() const;
};

// The cards of one category, as the main window holds them.
using CardList = std::vector<std::unique_ptr<TCartItem>>;

// Empties every text field and disposes of the receptions (Count becomes 0).
void ClearCard(TCartItem &card);
