/*
 * Holds the fixed table of sixteen optional reference modules, each a file name and a display
 * title at its module number, and one presence flag per module. ProbeDataModules sets each flag
 * from whether that module's file exists in the data folder.
 */
#include "datamodules.h"

#include <QFileInfo>

const std::array<DataModule, DataModuleCount> DataModules = {{
    {u"setwik.dat", u"Материа медика Сетвика"},
    {u"orvel.dat", u"Материа медика Орвела"},
    {u"ashlo.dat", u"Материа медика Ашло"},
    {u"quenby.dat", u"Материа медика Квенби"},
    {u"brant.dat", u"Материа медика Бранта"},
    {u"torvel.dat", u"Таблица Велмара-Кестрина"},
    {u"tquenby.dat", u"Таблица Квенби Лорна"},
    {u"tdummer.dat", u"Таблица Даммера"},
    {u"tmodal1.dat", u"Таблица модальностей ВРЕМЯ"},
    {u"tmodal2.dat", u"Таблица модальностей УХУДШЕНИЕ И УЛУЧШЕНИЕ"},
    {u"vester.dat", u"Материа медика Вестера"},
    {u"pr1orvel.dat", u"Приложение №1 Орвела"},
    {u"concordances.dat", u"Concordances. Сходство патогенезов гомеопатических препаратов"},
    {u"holvanmm.dat", u"Материа медика Холвана"},
    {u"dummermmc.dat", u"Материа медика Даммера:Клиника"},
    {u"dummermmp.dat", u"Материа медика Даммера:Препараты"},
}};

std::array<bool, DataModuleCount> &ModulePresent()
{
    // A function-local static, zero-initialised by the braces, so every module counts as absent
    // until ProbeDataModules runs; all callers share this one array.
    static std::array<bool, DataModuleCount> flags{};
    return flags;
}

void ProbeDataModules(const QString &dataDir)
{
    // isFile is used, so a folder with a module's name counts as absent; each call rewrites every
    // flag.
    for (int i = 0; i < DataModuleCount; ++i)
        ModulePresent()[i] = QFileInfo(dataDir + u'/' + QString::fromUtf16(DataModules[i].file)).isFile();
}
