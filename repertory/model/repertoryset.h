#pragma once

#include "repertorypage.h"
#include "wordquery.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <vector>

// The two repertory pages of the repertorization window without their
// widgets: the start-up load and the case operations other windows call.
class TRepertorySet
{
public:
    static constexpr int PageCount = 2;

    TRepertorySet();

    // Loads both pages from the data folder and builds their word indexes,
    // announcing each step through protocol (the splash texts).
    void LoadAll(const QString &dataDir, const std::function<void(const QString &)> &protocol = {});

    TRepertoryPage &Page(int i) { return m_pages[static_cast<size_t>(i)]; }
    const TRepertoryPage &Page(int i) const { return m_pages[static_cast<size_t>(i)]; }
    // nullptr for an index other than 0 and 1.
    TRepertoryPage *PageAt(int i);

    // Whether a prefixed identifier whose first two characters are given
    // belongs to page i: the page whose prefix equals them, else the page
    // with the empty prefix.
    bool IdBelongsTo(int page, const QString &firstTwo) const;
    // The page owning a prefixed identifier and the identifier inside it.
    int PageOfId(const QString &prefixedId, QString *innerId = nullptr) const;

    void SetMode(int mode);
    int Mode() const { return m_mode; }
    void SetCaseSymptoms(const QStringList &ids);
    QStringList GetCaseSymptoms() const;
    // The identifiers of the last SetCaseSymptoms that belong to pages whose
    // repertory is not installed. GetCaseSymptoms leaves them out; a visit
    // saved from the window adds them back so that they are not lost.
    QStringList UninstalledCaseSymptoms() const;
    // Weights, elimination marks and methods of the case, as items beside the
    // identifiers: "<prefixed id>=<weight>" with "E" after the weight for a
    // mark, and "<prefix>method=small". Nothing when every page is at its
    // defaults (weight 1, no mark, "Сумма").
    QStringList GetCaseScoring() const;
    // Applies such items after SetCaseSymptoms: every installed page first
    // goes back to "Сумма". Returns one line per item refused (a bad weight
    // or method, a rubric not chosen); those are ignored. Items of pages
    // that are not installed are kept for UninstalledCaseScoring.
    QStringList SetCaseScoring(const QStringList &items);
    QStringList UninstalledCaseScoring() const { return m_uninstalledScoring; }
    static const QString &MethodKey();  // "method"
    // The lines of a visit's readable symptom list (with markup).
    QStringList CaseSymptomLines(const QStringList &ids) const;
    TSymptom *FindPrefixedSymptom(const QString &prefixedId) const;

    // The word search over both pages: the rubrics whose full name the query
    // matches, page by page (Orvel, then Tamsk), each page's in file order.
    struct WordHit
    {
        int Page = 0;
        TSymptom *Symptom = nullptr;
    };
    std::vector<WordHit> SearchWords(const TWordQuery &query);

private:
    std::array<TRepertoryPage, PageCount> m_pages;
    int m_mode = 0;
    QStringList m_uninstalled;
    QStringList m_uninstalledScoring;
};
