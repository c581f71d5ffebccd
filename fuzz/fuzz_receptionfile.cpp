// The reception file of a card, read from memory; what is written back
// reads back the same.
#include "fuzzsupport.h"

#include "cardfile/model/receptionfile.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Fuzz::init(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TCartItem card;
    ParseReceptions(Fuzz::input(data, size), card);
    for (const auto &r : card.Receptions) {
        r->kindIndex();
        r->typeName();
    }
    const QByteArray once = SerializeReceptions(card);
    TCartItem again;
    ParseReceptions(once, again);
    const QByteArray twice = SerializeReceptions(again);
    TCartItem third;
    ParseReceptions(twice, third);
    // A file we wrote is read without loss: writing it again changes nothing.
    if (SerializeReceptions(third) != twice || again.Count() != card.Count())
        std::abort();
    return 0;
}
