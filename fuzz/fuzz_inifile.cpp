// Ini files (settings, cards, about.ini): parse, read every key, change
// values and write the text back.
#include "fuzzsupport.h"

#include "common/model/inifile.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Fuzz::init(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    IniFile ini;
    ini.parse(Fuzz::input(data, size).toByteArray());
    const QStringList sections = ini.sections();
    for (int s = 0; s < sections.size() && s < 32; ++s) {
        const QStringList keys = ini.keys(sections[s]);
        for (int k = 0; k < keys.size() && k < 32; ++k) {
            ini.readInt(sections[s], keys[k], 0);
            ini.readString(sections[s], keys[k]);
        }
    }
    ini.writeString(QStringLiteral("DESCRIPTION"), QStringLiteral("INDEX"), QStringLiteral("значение"));
    if (!sections.isEmpty()) {
        ini.writeString(sections.first(), QStringLiteral("NEW"), QStringLiteral("1"));
        ini.deleteKey(sections.last(), QStringLiteral("NUM"));
    }
    const QByteArray out = ini.serialize();

    // What we write reads back with the value we wrote.
    IniFile again;
    again.parse(out);
    if (again.readString(QStringLiteral("DESCRIPTION"), QStringLiteral("INDEX")) != QStringLiteral("значение"))
        std::abort();
    if (!sections.isEmpty())
        ini.eraseSection(sections.first());
    return 0;
}
