/*
 * Groups the two repertory pages and routes case data between them by identifier prefix. A
 * prefixed identifier is split by PageOfId into its page and inner id; the case setters then hand
 * each page its own share of the ids, and the getters join the pages' results again in page order.
 * LoadAll must run before the case calls. SetCaseScoring relies on SetCaseSymptoms having chosen
 * the rubrics first. Items of pages that are not installed are set aside so that saving a visit
 * can return them unchanged.
 */
#include "repertoryset.h"

#include <algorithm>

TRepertorySet::TRepertorySet()
{
    // Each page gets its index here; LoadAll calls Setup again with the real data folder.
    m_pages[0].Setup(QString(), 0);
    m_pages[1].Setup(QString(), 1);
}

void TRepertorySet::LoadAll(const QString &dataDir, const std::function<void(const QString &)> &protocol)
{
    static const char16_t *const texts[PageCount] = {u"Загрузка данных... Ruzuzavidev Орвела",
                                                     u"Загрузка данных... Ruzuzavidev Тамска"};
    // The steps per page run in a fixed order: Setup, remedy lists, repertory, word index. The
    // result of LoadInstalled is not checked, so a missing page still gets its lists and index
    // step.
    for (int i = 0; i < PageCount; ++i) {
        if (protocol)
            protocol(QString::fromUtf16(texts[i]));
        TRepertoryPage &page = m_pages[static_cast<size_t>(i)];
        page.Setup(dataDir, i);
        page.LoadRemedyLists();
        page.LoadInstalled();
        page.BuildWordIndex();
    }
}

TRepertoryPage *TRepertorySet::PageAt(int i)
{
    return i >= 0 && i < PageCount ? &m_pages[static_cast<size_t>(i)] : nullptr;
}

bool TRepertorySet::IdBelongsTo(int page, const QString &firstTwo) const
{
    if (page < 0 || page >= PageCount)
        return false;
    // The first page whose prefix matches decides. The page with the empty prefix only takes
    // identifiers that match no other prefix. For example, with prefixes "" and "XY", "XY12" goes
    // to page 1 and "AB12" to page 0.
    for (int i = 0; i < PageCount; ++i)
        if (m_pages[static_cast<size_t>(i)].IdPrefix == firstTwo)
            return i == page;
    return m_pages[static_cast<size_t>(page)].IdPrefix.isEmpty();
}

int TRepertorySet::PageOfId(const QString &prefixedId, QString *innerId) const
{
    const QString firstTwo = prefixedId.left(2);
    for (int i = 0; i < PageCount; ++i) {
        if (IdBelongsTo(i, firstTwo)) {
            if (innerId)
                *innerId = prefixedId.mid(m_pages[static_cast<size_t>(i)].IdPrefix.size());
            return i;
        }
    }
    // No page claims it: this happens when no prefix matches and no page has the empty prefix.
    return -1;
}

void TRepertorySet::SetMode(int mode)
{
    m_mode = mode;
    for (auto &p : m_pages)
        p.Mode = mode;
}

void TRepertorySet::SetCaseSymptoms(const QStringList &ids)
{
    QStringList perPage[PageCount];
    // Empty identifiers and those of no page are dropped without a trace.
    for (const QString &id : ids) {
        if (id.isEmpty())
            continue;
        QString inner;
        const int page = PageOfId(id, &inner);
        if (page >= 0)
            perPage[page] << inner;
    }
    m_uninstalled.clear();
    for (int i = 0; i < PageCount; ++i) {
        TRepertoryPage &page = m_pages[static_cast<size_t>(i)];
        // Every page is called, even with an empty list.
        page.SetChosenSymptoms(perPage[i]);
        if (!page.Installed)
            for (const QString &id : std::as_const(perPage[i]))
                m_uninstalled << page.IdPrefix + id;
    }
}

QStringList TRepertorySet::UninstalledCaseSymptoms() const
{
    return m_uninstalled;
}

QStringList TRepertorySet::GetCaseSymptoms() const
{
    QStringList ids;
    for (const auto &p : m_pages)
        ids << p.ChosenIds();
    return ids;
}

const QString &TRepertorySet::MethodKey()
{
    static const QString key = QStringLiteral("method");
    return key;
}

QStringList TRepertorySet::GetCaseScoring() const
{
    QStringList items;
    for (const auto &p : m_pages) {
        // Pages not installed add nothing; their items live only in m_uninstalledScoring.
        if (!p.Installed)
            continue;
        if (p.Method == TScoreMethod::SmallRubrics)
            items << p.IdPrefix + MethodKey() + QStringLiteral("=small");
        for (const auto &c : p.ChosenSymptoms())
            if (c.Weight != 1 || c.Eliminate)
                items << p.IdPrefix + c.Symptom->Id() + u'=' + QString::number(c.Weight)
                        + (c.Eliminate ? QStringLiteral("E") : QString());
    }
    return items;
}

QStringList TRepertorySet::SetCaseScoring(const QStringList &items)
{
    QStringList refused;
    m_uninstalledScoring.clear();
    // Only the method is reset; rubrics with no item keep their weight and mark.
    for (auto &p : m_pages)
        if (p.Installed)
            p.Method = TScoreMethod::Sum;
    for (const QString &raw : items) {
        const QString item = raw.trimmed();
        if (item.isEmpty())
            continue;
        const qsizetype eq = item.indexOf(u'=');
        QString inner;
        // An item with no "=" or starting with it is refused. For "<prefix>method=small", inner
        // becomes "method".
        const int pageIndex = eq > 0 ? PageOfId(item.left(eq), &inner) : -1;
        if (pageIndex < 0) {
            refused << QStringLiteral("Непонятная запись: ") + item;
            continue;
        }
        TRepertoryPage &page = m_pages[static_cast<size_t>(pageIndex)];
        if (!page.Installed) {
            m_uninstalledScoring << item;
            continue;
        }
        const QString value = item.mid(eq + 1).trimmed();
        if (inner == MethodKey()) {
            if (value == QLatin1String("small"))
                page.Method = TScoreMethod::SmallRubrics;
            else if (value != QLatin1String("sum"))
                refused << QStringLiteral("Неизвестный метод: ") + item;
            continue;
        }
        const auto &chosen = page.ChosenSymptoms();
        const auto it = std::find_if(chosen.begin(), chosen.end(),
                                     [&](const TRepertoryPage::Chosen &c) { return c.Symptom->Id() == inner; });
        if (it == chosen.end()) {
            refused << QStringLiteral("Рубрика не выбрана: ") + item;
            continue;
        }
        QString weightText = value;
        // "3E" or "3e" gives weight 3 marked; a plain "3" clears any mark through
        // SetEliminate(row, false).
        const bool mark = weightText.endsWith(u'E') || weightText.endsWith(u'e');
        if (mark)
            weightText.chop(1);
        bool ok = false;
        const int weight = weightText.toInt(&ok);
        if (!ok || weight < 1 || weight > TRepertoryPage::MaxWeight) {
            refused << QStringLiteral("Вес вне 1-4: ") + item;
            continue;
        }
        const int row = static_cast<int>(it - chosen.begin());
        // Mode 2 shows a stored case: its settings still apply.
        const int mode = page.Mode;
        // SetWeight and SetEliminate change nothing in mode 2, so the mode is lifted around the
        // two calls and then restored.
        page.Mode = 0;
        page.SetWeight(row, weight);
        page.SetEliminate(row, mark);
        page.Mode = mode;
    }
    // One recompute per page after the whole batch, since SetWeight and SetEliminate do not
    // recompute.
    for (auto &p : m_pages)
        if (p.Installed)
            p.Repertorize();
    return refused;
}

QStringList TRepertorySet::CaseSymptomLines(const QStringList &ids) const
{
    QStringList perPage[PageCount];
    for (const QString &id : ids) {
        QString inner;
        const int page = PageOfId(id, &inner);
        if (page >= 0)
            perPage[page] << inner;
    }
    QStringList lines;
    for (int i = 0; i < PageCount; ++i) {
        // A page with no ids gets no header line.
        if (perPage[i].isEmpty())
            continue;
        const TRepertoryPage &page = m_pages[static_cast<size_t>(i)];
        lines << page.SourceMarker + u':';
        lines << page.ListChosenTree(perPage[i]);
    }
    return lines;
}

TSymptom *TRepertorySet::FindPrefixedSymptom(const QString &prefixedId) const
{
    QString inner;
    const int page = PageOfId(prefixedId, &inner);
    return page < 0 ? nullptr : m_pages[static_cast<size_t>(page)].Repertory.FindSymptomById(inner);
}

std::vector<TRepertorySet::WordHit> TRepertorySet::SearchWords(const TWordQuery &query)
{
    std::vector<WordHit> hits;
    // Page 0's hits come first, then page 1's.
    for (int i = 0; i < PageCount; ++i)
        for (TSymptom *s : m_pages[static_cast<size_t>(i)].SearchWords(query))
            hits.push_back({i, s});
    return hits;
}
