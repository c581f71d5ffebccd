// Case files (".dbs"): rubric identifiers, one per line, chosen in the two
// demo repertories when FUZZ_DATA_DIR names a program folder; the same lines
// read as the weights and methods of their companion (".dbw").
#include "fuzzsupport.h"

#include "repertory/model/casefile.h"
#include "repertory/model/repertoryset.h"

#include <cstdlib>

namespace {
TRepertorySet *g_set = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Fuzz::init(false);
    const QString dataDir = qEnvironmentVariable("FUZZ_DATA_DIR");
    if (!dataDir.isEmpty()) {
        g_set = new TRepertorySet;
        g_set->LoadAll(dataDir);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QStringList ids = ParseCaseFile(Fuzz::input(data, size));
    // Written back, the case reads the same.
    if (ParseCaseFile(CaseFileBytes(ids)) != ids)
        std::abort();
    if (g_set) {
        g_set->SetCaseSymptoms(ids);
        g_set->CaseSymptomLines(g_set->GetCaseSymptoms());
        // Every item is taken or refused; what is taken writes back alike.
        g_set->SetCaseScoring(ids);
        const QStringList kept = g_set->GetCaseScoring();
        g_set->SetCaseSymptoms(g_set->GetCaseSymptoms());
        if (!g_set->SetCaseScoring(kept).isEmpty() || g_set->GetCaseScoring() != kept)
            std::abort();
    }
    return 0;
}
