/*
 * Holds the fixed questioning sections as a table of name and rubric-group pairs. It answers
 * lookups by index, by exact name or by the full "name:group" title. An index out of range gives
 * empty strings, and an unknown name or title gives -1.
 */
#include "fixedsections.h"

namespace {

struct Section
{
    const char16_t *name;
    const char16_t *group;
};

// The last section has an empty group, so its title is its name followed by a bare colon.
const Section sections[FixedSections::Count] = {
    {u"Психика", u"руб 1"},        {u"Головокружение", u"руб 1"}, {u"Голова", u"руб 1"},
    {u"Зрение", u"руб 1"},         {u"Слух", u"руб 1"},           {u"Лицо", u"руб 2А"},
    {u"Глаза", u"руб 2А"},         {u"Уши", u"руб 2А"},           {u"Нос", u"руб 2А"},
    {u"Рот", u"руб 2А"},           {u"Зубы", u"руб 2А"},          {u"Горло", u"руб 2А"},
    {u"Дыхание", u"руб 2Б"},       {u"Кашель", u"руб 2Б"},        {u"Мокрота", u"руб 2Б"},
    {u"Желудок", u"руб 2В"},       {u"Живот", u"руб 2В"},         {u"Прямая кишка", u"руб 2В"},
    {u"Стул", u"руб 2В"},          {u"Моча", u"руб 2Г"},          {u"Мочевой пузырь", u"руб 2Г"},
    {u"Почки", u"руб 2Г"},         {u"Уретра", u"руб 2Г"},        {u"Половые органы", u"руб 2Д"},
    {u"Простата", u"руб 2Д"},      {u"Шея", u"Ш руб"},            {u"Грудь", u"Ш руб"},
    {u"Спина", u"Ш руб"},          {u"Конечности", u"Ш руб"},     {u"Озноб", u"1У руб"},
    {u"Лихорадка", u"1У руб"},     {u"Потоотделение", u"1У руб"}, {u"Кожа", u"1У руб"},
    {u"Ощущения и жалобы вообще", u""},
};

} // namespace

namespace FixedSections {

QString Name(int i)
{
    return i >= 0 && i < Count ? QString::fromUtf16(sections[i].name) : QString();
}

QString Group(int i)
{
    return i >= 0 && i < Count ? QString::fromUtf16(sections[i].group) : QString();
}

QString Title(int i)
{
    return i >= 0 && i < Count ? Name(i) + u':' + Group(i) : QString();
}

int IndexOfName(const QString &name)
{
    for (int i = 0; i < Count; ++i)
        if (name == QStringView(sections[i].name))
            return i;
    return -1;
}

} // namespace FixedSections

int FixedSectionIndex(const QString &title)
{
    // Compared in place: asked for every row of a grid, building the 34
    // titles each time cost more than the rest of the work.
    const QStringView t(title);
    int found = -1;
    // The loop runs over every section without stopping, so a later match replaces an earlier one.
    for (int i = 0; i < FixedSections::Count; ++i) {
        const QStringView name(sections[i].name), group(sections[i].group);
        // The length is compared first, then the prefix, colon and suffix. "Голова:руб 1" is 6 + 1
        // + 5 characters and matches only index 2.
        if (t.size() == name.size() + 1 + group.size() && t.startsWith(name) && t[name.size()] == u':'
            && t.endsWith(group))
            found = i;
    }
    return found;
}
