#pragma once

#include "cardfile/model/cartitem.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The reception file of a card: Windows-1251 text with CR LF line ends, the
// line "DATA", then per reception a block of "###", DATE, TIME, TYPE, PLAN,
// the twenty text keys (every one written, also when empty) and an empty line.
//
// Reading never fails on damaged text: empty lines and "DATA" are skipped,
// anything before the first "###" is ignored, a line is split at its first
// "=", unknown keys are ignored and a later line with the same key wins.
// CR LF, a lone LF and a lone CR each end a line.
class ReceptionFileReader
{
public:
    // New receptions start as copies of fresh (see InitReception) owned by card.
    ReceptionFileReader(TCartItem &card, const TReceptionItem &fresh);

    // Feeds text; a line is taken once its line end arrives.
    void feed(QByteArrayView bytes);
    // Takes the last line when the text did not end with a line end.
    void finish();

private:
    void takeLine(const char *data, qsizetype size);

    TCartItem &m_card;
    const TReceptionItem &m_fresh;
    TReceptionItem *m_current = nullptr;
    QByteArray m_partial; // a line still waiting for its end
};

// Appends the receptions the text holds to the card.
void ParseReceptions(QByteArrayView bytes, TCartItem &card);
// The whole file for the card's receptions, in array order.
QByteArray SerializeReceptions(const TCartItem &card);

// Reads a reception file into the card's array, appended. False when the file
// cannot be opened or read (what was read by then stays).
bool ReadReceptionFile(const QString &path, TCartItem &card, const TReceptionItem &fresh);

// A value as it may be written on one line: CR LF, a lone CR and a lone LF each
// become the two characters "\n", so no text can break the line structure.
QString OneLineValue(const QString &value);
