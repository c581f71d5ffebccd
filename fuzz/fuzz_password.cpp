// The access password file ("user.sp"). Only what decides whether the file
// is accepted: checking a password runs the deliberately slow hash.
#include "fuzzsupport.h"

#include "common/model/accesspassword.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Fuzz::init(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TAccessPassword pw;
    pw.loadBytes(Fuzz::input(data, size));
    return 0;
}
