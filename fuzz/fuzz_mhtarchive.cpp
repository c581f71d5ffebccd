// Web archives (MHT pages of the handbooks).
#include "fuzzsupport.h"

#include "common/model/mhtarchive.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Fuzz::init(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TMhtArchive mht;
    mht.parse(Fuzz::input(data, size).toByteArray());
    QString main;
    // The resources are listed after parsing, so this runs over whatever parse kept.
    mht.resources(&main);
    // The same bytes are also decoded directly as quoted-printable, apart from any archive
    // structure.
    DecodeQuotedPrintable(Fuzz::input(data, size));
    return 0;
}
