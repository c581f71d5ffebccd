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
// a line is split at its first "=" and a later line with the same key wins.
// A line that is not one of the keys (a value broken over two lines by hand)
// is kept with its reception, or with the card when it stands before the
// first "###", and written back in place: no save drops what the file held.
// CR LF, a lone LF and a lone CR each end a line. A file that begins with the
// UTF-8 byte-order mark (saved by a text editor) is read as UTF-8; writing
// always uses Windows-1251.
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
    void feedLines(QByteArrayView bytes);
    void takeLine(const char *data, qsizetype size);
    QString decode(const char *data, qsizetype size) const;

    TCartItem &m_card;
    const TReceptionItem &m_fresh;
    TReceptionItem *m_current = nullptr;
    int m_lastKey = -1;     // the last key line of the current block
    bool m_started = false; // the first bytes were looked at for the mark
    bool m_utf8 = false;
    QByteArray m_partial; // a line still waiting for its end
};

// Appends the receptions the text holds to the card.
void ParseReceptions(QByteArrayView bytes, TCartItem &card);
// The whole file for the card's receptions, in array order.
QByteArray SerializeReceptions(const TCartItem &card);
// One reception's block as the file holds it: what tells a reception from
// another when a file read afresh is compared with the one in memory.
QByteArray SerializeReception(const TReceptionItem &reception);

// Reads a reception file into the card's array, appended. False when the file
// cannot be opened or read (what was read by then stays).
// When stamp is given it receives what was read (see TFileStamp).
bool ReadReceptionFile(const QString &path, TCartItem &card, const TReceptionItem &fresh,
                       TFileStamp *stamp = nullptr);

// A value as it may be written on one line: CR LF, a lone CR and a lone LF each
// become the two characters "\n", so no text can break the line structure.
QString OneLineValue(const QString &value);
