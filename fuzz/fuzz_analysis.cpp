// The case-analysis tables (materia medica, modality lists, functions and the
// section links) and the questioning fields of a reception, all from one input:
// each parser gets the same bytes, and a stored field must come back unchanged
// once it has gone through the grid.
#include "fuzzsupport.h"

#include "analysis/model/functionlist.h"
#include "analysis/model/materiamedica.h"
#include "analysis/model/modalitylists.h"
#include "analysis/model/quesgrid.h"
#include "analysis/model/queslinks.h"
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

    TMateriaMedica materia;
    materia.LoadMateriaMedica(bytes);
    for (int i = 0; i < materia.TopCount() && i < 32; ++i)
        materia.MateriaCount(2, i);
    TModalityLists lists;
    lists.LoadModalityLists(bytes);
    lists.HeaderCount();
    TFunctionList functions;
    functions.LoadFunctionList(bytes);
    TQuesLinks links;
    links.LoadQuesLinks(bytes);
    for (int t = 0; t < TQuesLinks::TableCount; ++t)
        TQuesGrid::LinkTemplate(links.Table(t));

    // The same bytes as a stored questioning field: grid -> text -> grid is
    // stable once the text has been through the grid.
    const QString field = Cp1251::decode(bytes.data(), bytes.size());
    for (const bool stateMode : {false, true}) {
        TQuesGrid grid;
        grid.LoadField(field, stateMode);
        const QString once = grid.FieldText(stateMode);
        TQuesGrid again;
        again.LoadField(once, stateMode);
        if (again.FieldText(stateMode) != once)
            std::abort();
    }
    return 0;
}
