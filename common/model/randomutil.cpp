/*
 * Thin wrappers over Qt's global random generator: a bounded whole number and a string of random
 * digits.
 */
#include "randomutil.h"

#include <QRandomGenerator>

int RandomBelow(int a, int b)
{
    if (b <= a)
        return a;
    return a + static_cast<int>(QRandomGenerator::global()->bounded(b - a));
}

QString RandomDigits(int count)
{
    QString out;
    out.reserve(count);
    for (int i = 0; i < count; ++i)
        out += QChar(char16_t(u'0' + RandomBelow(0, 9)));
    return out;
}
