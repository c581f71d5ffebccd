/*
 * Keeps a card's reception list and each reception's back-pointer Owner in step: append sets Owner
 * before taking the reception in, takeAt clears it on the way out, and setReceptions replaces the
 * whole list with fresh copies made by CopyReception. ClearCard empties the text fields, the
 * receptions and the extra head lines of a card.
 */
#include "cartitem.h"

int TCartItem::indexOf(const TReceptionItem *reception) const
{
    for (size_t i = 0; i < Receptions.size(); ++i)
        if (Receptions[i].get() == reception)
            return static_cast<int>(i);
    return -1;
}

TReceptionItem *TCartItem::append(std::unique_ptr<TReceptionItem> reception)
{
    // Owner must be set before the move: once moved into the vector, reception is empty.
    reception->Owner = this;
    Receptions.push_back(std::move(reception));
    return Receptions.back().get();
}

std::unique_ptr<TReceptionItem> TCartItem::takeAt(int i)
{
    // An index out of range gives null and leaves the list as it was; callers must check.
    if (i < 0 || i >= Count())
        return nullptr;
    auto r = std::move(Receptions[i]);
    Receptions.erase(Receptions.begin() + i);
    r->Owner = nullptr;
    return r;
}

void TCartItem::setReceptions(const std::vector<const TReceptionItem *> &receptions)
{
    // Copy first: the given ones may be this card's own.
    std::vector<std::unique_ptr<TReceptionItem>> copies;
    copies.reserve(receptions.size());
    for (const TReceptionItem *r : receptions) {
        auto c = std::make_unique<TReceptionItem>();
        CopyReception(this, *r, *c);
        copies.push_back(std::move(c));
    }
    // The old receptions are destroyed only here, after every copy is made, so given pointers into
    // them stay valid while copying.
    Receptions = std::move(copies);
}

QString TCartItem::baseName() const
{
    const qsizetype dot = FileName.lastIndexOf(u'.');
    // Only the last dot counts: "a.b.ini" gives "a.b", and a name without a dot is returned whole.
    return dot < 0 ? FileName : FileName.left(dot);
}

void ClearCard(TCartItem &card)
{
    for (QString *s : {&card.Num, &card.DateOfCreate, &card.Fio, &card.DateOfBirth, &card.HomeAddr, &card.WorkAddr,
                       &card.AlDiag, &card.GomDiag, &card.Note1, &card.Note2, &card.Note3, &card.Note4, &card.FileName})
        s->clear();
    // ReceptionsUnreadable and the two stamps are left as they are.
    card.Receptions.clear();
    card.ExtraHeadLines.clear();
}
