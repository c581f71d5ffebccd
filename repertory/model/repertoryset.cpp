#include "repertoryset.h"

TRepertorySet::TRepertorySet()
{
    m_pages[0].Setup(QString(), 0);
    m_pages[1].Setup(QString(), 1);
}

void TRepertorySet::LoadAll(const QString &dataDir, const std::function<void(const QString &)> &protocol)
{
    static const char16_t *const texts[PageCount] = {u"Загрузка данных... Ruzuzavidev Орвела",
                                                     u"Загрузка данных... Ruzuzavidev Тамска"};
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
    for (int i = 0; i < PageCount; ++i)
        for (TSymptom *s : m_pages[static_cast<size_t>(i)].SearchWords(query))
            hits.push_back({i, s});
    return hits;
}
