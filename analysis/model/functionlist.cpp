/*
 * Reads the list of body functions from reference text. The bytes are decoded, and each line of
 * plain text becomes one function. A line is split at its first colon into a trimmed title and a
 * trimmed description; a line without a colon is all title. ExpectedName gives the fixed names in
 * table order.
 */
#include "functionlist.h"

#include "analysistext.h"

void TFunctionList::LoadFunctionList(QByteArrayView plain)
{
    LoadText(DecodeReferenceText(plain));
}

void TFunctionList::LoadText(QStringView text)
{
    Clear();
    if (!IsPlainText(text))
        return;
    for (const QString &line : SplitTextLines(text)) {
        const qsizetype colon = line.indexOf(u':');
        TPimFunction f;
        f.Title = (colon < 0 ? line : line.left(colon)).trimmed();
        f.Description = colon < 0 ? QString() : line.mid(colon + 1).trimmed();
        ListPim << f;
    }
}

QString TFunctionList::ExpectedName(int index)
{
    static const char16_t *const names[FunctionCount] = {u"Пищеварительная", u"Кожная",        u"Дыхательная",
                                                         u"Циркуляторная",   u"Репродуктивная", u"Выделительная",
                                                         u"Двигательная",    u"Ментальная"};
    // Any index outside 0 to FunctionCount - 1 gives an empty string.
    return index >= 0 && index < FunctionCount ? QString::fromUtf16(names[index]) : QString();
}
