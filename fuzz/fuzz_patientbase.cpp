// The patient base file (".dbp"), read from memory: the check never reads
// outside the input, and an archive written from what was read reads back the
// same.
#include "fuzzsupport.h"

#include "cardfile/model/patientbase.h"

#include "common/model/cp1251.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Fuzz::init(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes = Fuzz::input(data, size);
    const BaseArchive archive = ReadBaseArchive(bytes);
    if (archive.format != BaseFormat::Ok) {
        if (!archive.entries.empty())
            std::abort();
        return 0;
    }
    if (qsizetype(archive.entries.size()) + (archive.checked ? 1 : 0) != archive.count)
        std::abort();
    qint64 total = 0;
    std::vector<std::pair<QByteArray, QByteArray>> files;
    for (const BaseEntry &e : archive.entries) {
        // Every view lies inside the input; the contents add up to no more than it.
        if (e.contents.data() < bytes.data() || e.contents.data() + e.contents.size() > bytes.data() + bytes.size())
            std::abort();
        total += e.contents.size();
        const QString name = Cp1251::decode(e.name.data(), e.name.size());
        IsPlainFileName(name);
        // Written last, a stray entry of the check's name would be taken for the check.
        if (name == BaseCheckName)
            continue;
        files.emplace_back(e.name.toByteArray(), e.contents.toByteArray());
    }
    if (total > bytes.size())
        std::abort();
    const QByteArray again = WriteBaseArchive(files, true);
    const BaseArchive reread = ReadBaseArchive(again);
    if (reread.format != BaseFormat::Ok || reread.entries.size() != files.size())
        std::abort();
    for (size_t i = 0; i < files.size(); ++i)
        if (reread.entries[i].name.toByteArray() != files[i].first
            || reread.entries[i].contents.toByteArray() != files[i].second)
            std::abort();
    return 0;
}
