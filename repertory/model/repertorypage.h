#pragma once

#include "remedytables.h"
#include "repertory.h"
#include "resulttable.h"
#include "wordindex.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class TWordQuery;

// The three orders of the results.
enum class TSortOrder { ByName, BySumm, ByDegree };

// How a remedy's score ("сумм") is made from its grades: "Сумма" adds
// grade x weight; "Малые рубрики" also multiplies each rubric's share by
// q = 1 + log10(N / n), N the remedies of the repertory, n those of the rubric.
enum class TScoreMethod { Sum, SmallRubrics };

// One repertory page without its widgets: the repertory's data, the choice of
// rubrics for the case and the scoring of remedies. The window, the exports
// and datatool all work through it.
class TRepertoryPage
{
public:
    // A chosen rubric with what the scoring needs to know about it.
    struct Chosen
    {
        TSymptom *Symptom = nullptr;
        QString FullName;        // without arrows, not bare, markup kept
        bool GeneralModality = false;
        int Weight = 1;          // 1..4, multiplies the rubric's grades
        bool Eliminate = false;  // "Э": a remedy missing from it leaves the results
        int Size = 0;            // distinct remedies of the rubric
    };

    static constexpr int MaxWeight = 4;
    static const QStringList &MethodNames();  // "Сумма", "Малые рубрики"

    static const QString &AllClasses();  // "ВСЕ"
    static const QStringList &ClassItems();  // "ВСЕ", "РП", ...
    static const QString &GeneralModalityMark();

    TRepertoryPage();

    // Page 0 is the Orvel repertory, page 1 the Tamsk repertory.
    void Setup(const QString &dataDir, int pageIndex);
    int PageIndex() const { return m_pageIndex; }
    QString ScrambledFile() const;
    void LoadRemedyLists();
    // Unscrambles the repertory in memory and parses it; no plain copy is
    // written anywhere. False (page not installed) when the scrambled file is
    // missing or cannot be read.
    bool LoadInstalled();

    QString RemedyListFile, CorrespondenceFile, ClassFile;
    QString IdPrefix;
    QString SourceMarker;
    TRepertory Repertory;
    TRemedyTables Tables;
    bool Installed = false;
    // The word index of the repertory: built at start-up after the load
    // (BuildWordIndex), or by the first search.
    TWordIndex Words;
    void BuildWordIndex();

    // The rubrics whose full name the word query matches, in file order;
    // nothing when the page is not installed.
    std::vector<TSymptom *> SearchWords(const TWordQuery &query);

    // ---- the choice
    int Mode = 0;  // 0 free, 1 editable visit, 2 read-only visit
    QStringList DiffRemedies;
    QStringList CouplingRemedies;
    QString CurrentRemedy;
    TSortOrder Sort = TSortOrder::ByDegree;
    bool FilterFull = false;    // "Без 0"
    QString ClassItem;          // "ВСЕ" or a class code
    TScoreMethod Method = TScoreMethod::Sum;  // "Метод"

    const std::vector<Chosen> &ChosenSymptoms() const { return m_chosen; }
    int ChosenCount() const { return static_cast<int>(m_chosen.size()); }
    // Rubrics not counted: those not used plus the used general-modality ones.
    int ExcludedCount() const;
    bool IsCounted(int row) const;

    // A check box of a list was set to checked (true) or cleared for a rubric
    // at the given level. Returns true when the choice changed and the table
    // was recomputed; the caller puts the box back to the rubric's state.
    bool ClickCheck(TSymptom *s, int level, bool checked);
    void SetChosenSymptoms(const QStringList &ids);
    bool DeleteChosen(int row);
    bool DeleteAllChosen();
    bool ToggleUsed(int row);
    // Row 0 of the results: marks or unmarks a remedy column for differentiation.
    bool ToggleDiff(int column);
    // Weight and elimination mark of a chosen rubric; false (nothing changed)
    // in mode 2, for a row out of range or a weight outside 1..MaxWeight.
    // They do not recompute: the caller runs Repertorize once after a batch.
    bool SetWeight(int row, int weight);
    bool SetEliminate(int row, bool on);
    // All weights 1, no mark and "Сумма": the results are the plain sums.
    bool ScoringIsDefault() const;
    // Used rubrics marked "Э" (they eliminate).
    int EliminatingCount() const;
    // q of the "Малые рубрики" method for a chosen rubric.
    double SmallRubricFactor(int row) const;
    // Distinct remedies of the whole repertory (N), counted once per load.
    int RepertoryRemedyCount() const;

    void Repertorize();
    const TResultTable &Results() const { return m_results; }
    // The table the current choice, weights and filters give under another
    // method and order, leaving Results as they are.
    TResultTable RankedBy(TScoreMethod method, TSortOrder sort);

    // IdPrefix + Id of each chosen rubric in choice order; nothing when the
    // page is not installed.
    QStringList ChosenIds() const;
    // The readable tree of the given identifiers (without prefix): section
    // headers, level-0 captions, children indented by three blanks and
    // grandchildren by six.
    QStringList ListChosenTree(const QStringList &ids) const;

    QString FullName(const TSymptom *s) const;

private:
    void addChosen(TSymptom *s);
    TResultTable compute(TScoreMethod method, TSortOrder sort);
    const QCollatorSortKey &sortKey(int nameIndex) const;
    int compareNames(int a, int b) const;

    int m_pageIndex = 0;
    QString m_scrambled;
    std::vector<Chosen> m_chosen;
    TResultTable m_results;
    QCollator m_collator;
    mutable std::vector<std::optional<QCollatorSortKey>> m_sortKeys;
    std::vector<int32_t> m_rowOf;
    std::vector<int32_t> m_seen;
};
