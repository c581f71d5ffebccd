/*
 * Serves one repertory page: it sets that page's data file paths, loads the scrambled repertory
 * into memory, builds the word and name searches, and keeps the chosen rubrics with their weight,
 * elimination mark and used flag. ClickCheck, SetChosenSymptoms, DeleteChosen, DeleteAllChosen and
 * ToggleUsed each end by calling Repertorize, which stores compute's ranking in m_results.
 * SetWeight, SetEliminate and ToggleDiff do not recompute, so their effect on scores shows only at
 * the next Repertorize. compute reuses member scratch arrays indexed by remedy-name index
 * (m_rowOf, m_seen) and sets every slot it touched back to -1 before it returns.
 */
#include "repertorypage.h"

#include "rubrictext.h"
#include "wordquery.h"

#include "common/model/scramblefile.h"
#include "common/model/textutil.h"

#include <QFileInfo>
#include <QLocale>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// The file set of one page: the base name of the scrambled repertory (Setup appends ".dat"), the
// remedy and correspondence list files, the prefix put before chosen identifiers, and the page's
// source marker text.
struct PageFiles
{
    const char16_t *repertory;
    const char16_t *remedies;
    const char16_t *correspondences;
    const char16_t *prefix;
    const char16_t *marker;
};

// Entry 1 serves page index 1 and entry 0 serves every other index; the "t:" prefix is what
// ChosenIds puts before each identifier of the second page.
const PageFiles pageFiles[2] = {
    {u"rubrica", u"preparations.ini", u"preparations_cor.ini", u"", u"<R>[По <R>Орвелу]"},
    {u"rubrica_t", u"preparations_t.ini", u"preparations_cor_t.ini", u"t:", u"<R>[По <R>Тамску]"},
};

} // namespace

// The class item that means no class filter; compute filters by class only when ClassItem differs
// from this text, which is also the first entry of ClassItems.
const QString &TRepertoryPage::AllClasses()
{
    static const QString all = QStringLiteral("ВСЕ");
    return all;
}

const QStringList &TRepertoryPage::ClassItems()
{
    static const QStringList items = {QStringLiteral("ВСЕ"), QStringLiteral("РП"), QStringLiteral("СВП"),
                                      QStringLiteral("ОВП"), QStringLiteral("ОЭП"), QStringLiteral("НОЗОД"),
                                      QStringLiteral("ПРХ"), QStringLiteral("НЕОПР")};
    return items;
}

// A rubric whose full name contains this text is a general modality: it stays a column with its
// grades, but it adds no rows, counts or sums and is counted by ExcludedCount.
const QString &TRepertoryPage::GeneralModalityMark()
{
    static const QString mark = QStringLiteral("<B>МОДАЛЬНОСТИ <B>В <B>ОБЩЕМ");
    return mark;
}

const QStringList &TRepertoryPage::MethodNames()
{
    static const QStringList names = {QStringLiteral("Сумма"), QStringLiteral("Малые рубрики")};
    return names;
}

// The page starts with no class filter; the collator, with Russian locale rules, gives the name
// order used to sort results.
TRepertoryPage::TRepertoryPage()
    : ClassItem(AllClasses()), m_collator(QLocale(QLocale::Russian, QLocale::Russia))
{
    m_collator.setCaseSensitivity(Qt::CaseSensitive);
}

// The prefix and marker are set even for an empty dataDir; the paths are then left as they were,
// so on a fresh page LoadInstalled finds no file and returns false.
void TRepertoryPage::Setup(const QString &dataDir, int pageIndex)
{
    m_pageIndex = pageIndex;
    const PageFiles &f = pageFiles[pageIndex == 1 ? 1 : 0];
    IdPrefix = QString::fromUtf16(f.prefix);
    SourceMarker = QString::fromUtf16(f.marker);
    if (dataDir.isEmpty())
        return;
    // For example dataDir "/d" on page 1 gives "/d/rubrica_t.dat" and "/d/preparations_t.ini".
    m_scrambled = dataDir + QStringLiteral("/") + QString::fromUtf16(f.repertory) + QStringLiteral(".dat");
    RemedyListFile = dataDir + QStringLiteral("/") + QString::fromUtf16(f.remedies);
    CorrespondenceFile = dataDir + QStringLiteral("/") + QString::fromUtf16(f.correspondences);
    ClassFile = dataDir + QStringLiteral("/preparations_class.ini");
}

QString TRepertoryPage::ScrambledFile() const
{
    return m_scrambled;
}

void TRepertoryPage::LoadRemedyLists()
{
    Tables.LoadRemedyLists(RemedyListFile, CorrespondenceFile, ClassFile);
}

bool TRepertoryPage::LoadInstalled()
{
    Installed = false;
    // Both are cleared before any check, so a missing or unreadable file leaves the page empty
    // rather than showing the previous repertory.
    Repertory.Clear();
    Words.Clear();
    if (m_scrambled.isEmpty() || !QFileInfo::exists(m_scrambled))
        return false;
    // Unscrambled in memory: the plain text never lands on disk.
    QByteArray plain;
    if (!UnscrambleToMemory(m_scrambled, plain))
        return false;
    // The buffer is moved, and per the header Repertory keeps it as the store of its rubrics'
    // fields.
    Repertory.Load(std::move(plain));
    Installed = true;
    return Installed;
}

void TRepertoryPage::BuildWordIndex()
{
    // Without a loaded repertory the index is emptied so that no search sees records of older
    // text.
    if (Installed) {
        Words.Build(Repertory);
        // The name search's text too, so the first search waits no longer than the next.
        Repertory.BuildNameSearch();
    } else
        Words.Clear();
}

std::vector<TSymptom *> TRepertoryPage::SearchWords(const TWordQuery &query)
{
    std::vector<TSymptom *> found;
    if (!Installed)
        return found;
    // LoadInstalled drops the index of the text it replaces.
    if (Words.RecordCount() != Repertory.RecordCount())
        Words.Build(Repertory);
    // Search returns record indices, which Record maps back to rubrics in file order.
    for (const int r : Words.Search(query))
        found.push_back(Repertory.Record(r));
    return found;
}

// ------------------------------------------------------------------ choice

QString TRepertoryPage::FullName(const TSymptom *s) const
{
    return Repertory.SymptomFullName(s->Id(), false, false);
}

// The full name is built once here, and both the general-modality test and the size are kept with
// the choice.
void TRepertoryPage::addChosen(TSymptom *s)
{
    Chosen c;
    c.Symptom = s;
    c.FullName = FullName(s);
    c.GeneralModality = c.FullName.contains(GeneralModalityMark());
    // The rubric's size for "Малые рубрики", counted once when it is chosen.
    QSet<int> names;
    // Size counts distinct remedy names: a rubric listing A with grade 1, A with grade 3 and B has
    // Size 2.
    for (uint32_t e : s->RemedyEntries())
        names.insert(TSymptom::EntryName(e));
    c.Size = static_cast<int>(names.size());
    m_chosen.push_back(c);
}

// Counts the rubrics left out of counts and sums (turned off or general modality); compute takes
// ChosenCount minus this as the number of counted rubrics for FilterFull.
int TRepertoryPage::ExcludedCount() const
{
    int n = 0;
    for (const Chosen &c : m_chosen)
        if (!c.Symptom->Used() || c.GeneralModality)
            ++n;
    return n;
}

bool TRepertoryPage::IsCounted(int row) const
{
    if (row < 0 || row >= ChosenCount())
        return false;
    const Chosen &c = m_chosen[static_cast<size_t>(row)];
    return c.Symptom->Used() && !c.GeneralModality;
}

// Refuses level-0 rubrics, Mode 2, rubrics without remedies and an unloaded page. A rubric already
// in the list is never added twice, and Repertorize runs even when the list did not change.
bool TRepertoryPage::ClickCheck(TSymptom *s, int level, bool checked)
{
    if (!s || level == 0 || Mode == 2 || !s->HasRemedies() || !Installed)
        return false;
    // The chosen flag follows checked before the list is looked at, so the flag and the list agree
    // after either branch.
    s->SetChosen(checked);
    auto it = std::find_if(m_chosen.begin(), m_chosen.end(), [&](const Chosen &c) { return c.Symptom == s; });
    if (checked && it == m_chosen.end()) {
        addChosen(s);
        // A newly checked rubric always starts as used, even if it was turned off before it was
        // removed.
        s->SetUsed(true);
    } else if (!checked && it != m_chosen.end()) {
        m_chosen.erase(it);
    }
    Repertorize();
    return true;
}

// Replaces the whole list from stored identifiers; unknown identifiers are skipped. Unlike
// ClickCheck it leaves each rubric's used flag as it was.
void TRepertoryPage::SetChosenSymptoms(const QStringList &ids)
{
    DiffRemedies.clear();
    if (!Installed)
        return;
    for (const Chosen &c : m_chosen)
        c.Symptom->SetChosen(false);
    m_chosen.clear();
    for (const QString &id : ids) {
        TSymptom *s = Repertory.FindSymptomById(id);
        // A rubric is chosen once, however often a stored list names it.
        if (!s || s->Chosen())
            continue;
        s->SetChosen(true);
        addChosen(s);
    }
    Repertorize();
}

bool TRepertoryPage::DeleteChosen(int row)
{
    if (Mode == 2 || row < 0 || row >= ChosenCount())
        return false;
    m_chosen[static_cast<size_t>(row)].Symptom->SetChosen(false);
    m_chosen.erase(m_chosen.begin() + row);
    // Difference marks are dropped only when the last rubric goes; otherwise the next compute
    // keeps marks for names still ranked.
    if (m_chosen.empty())
        DiffRemedies.clear();
    Repertorize();
    return true;
}

bool TRepertoryPage::DeleteAllChosen()
{
    if (Mode == 2)
        return false;
    for (const Chosen &c : m_chosen)
        c.Symptom->SetChosen(false);
    m_chosen.clear();
    DiffRemedies.clear();
    Repertorize();
    return true;
}

// A rubric turned off stays as a column but gives no grades, no rows and no elimination.
bool TRepertoryPage::ToggleUsed(int row)
{
    if (Mode == 2 || row < 0 || row >= ChosenCount())
        return false;
    TSymptom *s = m_chosen[static_cast<size_t>(row)].Symptom;
    s->SetUsed(!s->Used());
    Repertorize();
    return true;
}

// The column argument is a row index of the current table. The mark is flipped in place and
// DiffRemedies kept in step, without recomputing; compute later restores each row's Check from
// DiffRemedies.
bool TRepertoryPage::ToggleDiff(int column)
{
    if (Mode == 2 || m_chosen.empty() || column < 0 || column >= m_results.RowCount())
        return false;
    TResultTable::Row &row = m_results.RowAt(column);
    row.Check = !row.Check;
    if (row.Check) {
        if (!DiffRemedies.contains(row.Name))
            DiffRemedies.append(row.Name);
    } else {
        DiffRemedies.removeAll(row.Name);
    }
    return true;
}

bool TRepertoryPage::SetWeight(int row, int weight)
{
    // Weights range from 1 to MaxWeight; the new weight takes effect at the next Repertorize.
    if (Mode == 2 || row < 0 || row >= ChosenCount() || weight < 1 || weight > MaxWeight)
        return false;
    m_chosen[static_cast<size_t>(row)].Weight = weight;
    return true;
}

bool TRepertoryPage::SetEliminate(int row, bool on)
{
    if (Mode == 2 || row < 0 || row >= ChosenCount())
        return false;
    m_chosen[static_cast<size_t>(row)].Eliminate = on;
    return true;
}

// True only for the Sum method with every weight 1 and no eliminating mark; an empty list is
// default.
bool TRepertoryPage::ScoringIsDefault() const
{
    if (Method != TScoreMethod::Sum)
        return false;
    return std::all_of(m_chosen.begin(), m_chosen.end(),
                       [](const Chosen &c) { return c.Weight == 1 && !c.Eliminate; });
}

int TRepertoryPage::EliminatingCount() const
{
    // Counts only used rubrics, the same ones compute counts in eliminations.
    return static_cast<int>(std::count_if(m_chosen.begin(), m_chosen.end(),
                                          [](const Chosen &c) { return c.Eliminate && c.Symptom->Used(); }));
}

int TRepertoryPage::RepertoryRemedyCount() const
{
    return Repertory.DistinctRemedyCount();
}

// The factor is 1 + log10(total / n): with 1000 distinct remedies in the repertory, a rubric of 10
// gets 3. A rubric with no remedies, or with at least as many as the whole repertory, gets 1.
double TRepertoryPage::SmallRubricFactor(int row) const
{
    if (row < 0 || row >= ChosenCount())
        return 1.0;
    const int n = m_chosen[static_cast<size_t>(row)].Size;
    const int total = RepertoryRemedyCount();
    if (n <= 0 || total <= n)
        return 1.0;
    return 1.0 + std::log10(static_cast<double>(total) / static_cast<double>(n));
}

QStringList TRepertoryPage::ChosenIds() const
{
    QStringList ids;
    if (!Installed)
        return ids;
    // Identifiers carry the page prefix; an unloaded page gives an empty list.
    for (const Chosen &c : m_chosen)
        ids << IdPrefix + c.Symptom->Id();
    return ids;
}

// ----------------------------------------------------------------- scoring

const QCollatorSortKey &TRepertoryPage::sortKey(int nameIndex) const
{
    // Sort keys are made lazily, one per name index; the slot vector is sized in compute before
    // its sort calls this.
    auto &slot = m_sortKeys[static_cast<size_t>(nameIndex)];
    if (!slot)
        slot.emplace(m_collator.sortKey(Repertory.RemedyName(nameIndex)));
    return *slot;
}

int TRepertoryPage::compareNames(int a, int b) const
{
    if (a == b)
        return 0;
    // Collation decides first; the byte comparison breaks its ties, so sorting gets a strict order
    // and equal-looking names keep one position.
    const int c = sortKey(a).compare(sortKey(b));
    if (c != 0)
        return c;
    // Names the collation finds equal still get one fixed order.
    return Repertory.RemedyNameBytes(a).compare(Repertory.RemedyNameBytes(b));
}

void TRepertoryPage::Repertorize()
{
    // RankedBy computes a table for other settings and leaves m_results alone; both share the same
    // scratch arrays.
    m_results = compute(Method, Sort);
}

TResultTable TRepertoryPage::RankedBy(TScoreMethod method, TSortOrder sort)
{
    return compute(method, sort);
}

TResultTable TRepertoryPage::compute(TScoreMethod method, TSortOrder sort)
{
    TResultTable t;
    const size_t cols = m_chosen.size();
    t.m_columns = static_cast<int>(cols);
    // Counts per grade are filled only when sorting by degree, and Summ2Text shows "0" otherwise.
    t.m_summ2On = sort == TSortOrder::ByDegree;
    const bool small = method == TScoreMethod::SmallRubrics;
    t.m_small = small;

    std::vector<std::span<const uint32_t>> entries(cols);
    std::vector<char> counted(cols), used(cols), eliminating(cols);
    std::vector<int> weight(cols);
    std::vector<double> factor(cols, 1.0);
    int eliminations = 0;
    for (size_t i = 0; i < cols; ++i) {
        const Chosen &c = m_chosen[i];
        entries[i] = c.Symptom->RemedyEntries();
        used[i] = c.Symptom->Used();
        counted[i] = used[i] && !c.GeneralModality;
        eliminating[i] = used[i] && c.Eliminate;
        eliminations += eliminating[i];
        weight[i] = c.Weight;
        if (small)
            factor[i] = SmallRubricFactor(static_cast<int>(i)) * c.Weight;
    }
    // The name dictionary grows as rubrics build their names, so the scratch arrays grow with it;
    // new slots start at -1, meaning no row and not seen.
    const size_t names = static_cast<size_t>(Repertory.RemedyNameCount());
    if (m_rowOf.size() < names)
        m_rowOf.resize(names, -1);
    if (m_seen.size() < names)
        m_seen.resize(names, -1);
    if (m_sortKeys.size() < names)
        m_sortKeys.resize(names);

    // Rows: the remedies of the counted rubrics, in order of first appearance.
    std::vector<TResultTable::Row> rows;
    // A remedy named only by rubrics that are turned off or general modalities gets no row.
    for (size_t i = 0; i < cols; ++i) {
        if (!counted[i])
            continue;
        for (uint32_t e : entries[i]) {
            const int nm = TSymptom::EntryName(e);
            if (m_rowOf[static_cast<size_t>(nm)] < 0) {
                m_rowOf[static_cast<size_t>(nm)] = static_cast<int32_t>(rows.size());
                TResultTable::Row row;
                row.NameIndex = nm;
                rows.push_back(row);
            }
        }
    }
    // Grades are row-major, cell (r, i) at r * cols + i; 0 means rubric i does not name remedy r.
    std::vector<uint8_t> grades(rows.size() * cols, 0);
    // Rubrics marked "Э" that name each row's remedy.
    std::vector<int> inEliminating(eliminations ? rows.size() : 0, 0);
    // Grades and sums: a remedy counts once per rubric, with the highest
    // grade the rubric gives it, however often the rubric names it.
    for (size_t i = 0; i < cols; ++i) {
        if (!used[i])
            continue;
        for (uint32_t e : entries[i]) {
            const int nm = TSymptom::EntryName(e);
            const int r = m_rowOf[static_cast<size_t>(nm)];
            if (r < 0)
                continue;
            const int g = TSymptom::EntryGrade(e);
            uint8_t &cell = grades[static_cast<size_t>(r) * cols + i];
            TResultTable::Row &row = rows[static_cast<size_t>(r)];
            // m_seen[nm] equal to i means the name was already met in this column. Example with
            // weight 2, A grade 1 then A grade 3: the first sets the cell to 1, Cnt to 1 and Summ
            // to 2; the second adds (3 − 1) × 2 = 4, giving Summ 6, which is 3 × 2.
            if (m_seen[static_cast<size_t>(nm)] != static_cast<int32_t>(i)) {
                m_seen[static_cast<size_t>(nm)] = static_cast<int32_t>(i);
                cell = static_cast<uint8_t>(g);
                // General modality columns keep their grade in the cell but add nothing to Cnt or
                // Summ.
                if (counted[i]) {
                    row.Cnt += 1;
                    row.Summ += g * weight[i];
                }
                if (eliminating[i])
                    inEliminating[static_cast<size_t>(r)] += 1;
            } else if (g > cell) {
                if (counted[i])
                    row.Summ += (g - cell) * weight[i];
                cell = static_cast<uint8_t>(g);
            }
        }
    }
    // Every column's names go back to -1, as the next call reuses column numbers from 0.
    for (size_t i = 0; i < cols; ++i)
        for (uint32_t e : entries[i])
            m_seen[static_cast<size_t>(TSymptom::EntryName(e))] = -1;
    // Counts of grades 4..1 over the counted rubrics.
    if (t.m_summ2On) {
        for (size_t r = 0; r < rows.size(); ++r)
            for (size_t i = 0; i < cols; ++i) {
                const int g = grades[r * cols + i];
                if (counted[i] && g >= 1 && g <= 4)
                    rows[r].Summ2[static_cast<size_t>(4 - g)] += 1;
            }
    }
    for (const auto &row : rows)
        m_rowOf[static_cast<size_t>(row.NameIndex)] = -1;
    // The method's score, from the final grade of each rubric so that a name
    // repeated in a rubric counts once, as in the sum.
    for (size_t r = 0; r < rows.size(); ++r) {
        if (!small) {
            // For the sum the score is the weighted sum itself.
            rows[r].Score = rows[r].Summ;
            continue;
        }
        double score = 0;
        for (size_t i = 0; i < cols; ++i)
            if (counted[i])
                score += grades[r * cols + i] * factor[i];
        rows[r].Score = score;
    }

    // Names, differentiation marks and the two filters.
    const int countedRubrics = ChosenCount() - ExcludedCount();
    const bool byClass = ClassItem != AllClasses();
    std::vector<int> keep;
    keep.reserve(rows.size());
    bool survivor = false;
    for (size_t r = 0; r < rows.size(); ++r) {
        TResultTable::Row &row = rows[r];
        // Elimination comes before the other filters.
        if (eliminations && inEliminating[r] != eliminations)
            continue;
        // Set before the full and class filters, so m_allEliminated reflects elimination alone.
        survivor = true;
        row.Name = Repertory.RemedyName(row.NameIndex);
        // Marks are read back from DiffRemedies, so they outlast the recompute.
        row.Check = DiffRemedies.contains(row.Name);
        // FilterFull keeps only remedies found in every counted rubric.
        if (FilterFull && (row.Cnt == 0 || row.Cnt != countedRubrics))
            continue;
        if (byClass && !Tables.RemedyInClass(row.Name, ClassItem))
            continue;
        keep.push_back(static_cast<int>(r));
    }

    // Not by name: more rubrics first, then the higher score for BySumm, otherwise more grade-4
    // hits, then grade 3 and so on; the name order settles every remaining tie.
    auto less = [&](int ia, int ib) {
        const TResultTable::Row &a = rows[static_cast<size_t>(ia)];
        const TResultTable::Row &b = rows[static_cast<size_t>(ib)];
        if (sort != TSortOrder::ByName) {
            if (a.Cnt != b.Cnt)
                return a.Cnt > b.Cnt;
            if (sort == TSortOrder::BySumm) {
                // Scores of "Малые рубрики" equal but for the last bits of a
                // sum in another order are a tie, broken by name.
                const long long sa = std::llround(a.Score * 1e6), sb = std::llround(b.Score * 1e6);
                if (sa != sb)
                    return sa > sb;
            } else {
                for (size_t f = 0; f < 4; ++f)
                    if (a.Summ2[f] != b.Summ2[f])
                        return a.Summ2[f] > b.Summ2[f];
            }
        }
        return compareNames(a.NameIndex, b.NameIndex) < 0;
    };
    std::sort(keep.begin(), keep.end(), less);

    t.m_rows.reserve(keep.size());
    t.m_grades.resize(keep.size() * cols);
    for (size_t k = 0; k < keep.size(); ++k) {
        const size_t r = static_cast<size_t>(keep[k]);
        t.m_rows.push_back(std::move(rows[r]));
        // Each kept row's grades are copied to its new position, so grades follow the sorted
        // order.
        std::copy_n(grades.begin() + static_cast<std::ptrdiff_t>(r * cols), cols,
                    t.m_grades.begin() + static_cast<std::ptrdiff_t>(k * cols));
    }
    // True only when elimination was on, some remedy had a row and none passed elimination.
    t.m_allEliminated = eliminations && !rows.empty() && !survivor;
    return t;
}

QString TResultTable::ScoreText(int r) const
{
    const Row &row = RowAt(r);
    if (!m_small)
        return QString::number(row.Summ);
    // "Малые рубрики" scores show one decimal; the sum shows the integer Summ.
    return QString::number(row.Score, 'f', 1);
}

QString TResultTable::Summ2Text(int r) const
{
    if (!m_summ2On)
        return QStringLiteral("0");
    const Row &row = RowAt(r);
    // Grade counts from 4 down to 1, joined by asterisks, for example "2*0*1*3".
    return QString::number(row.Summ2[0]) + u'*' + QString::number(row.Summ2[1]) + u'*' + QString::number(row.Summ2[2])
        + u'*' + QString::number(row.Summ2[3]);
}

int TResultTable::FindRow(const QString &name) const
{
    // Linear search returning the first row of that name, or -1.
    for (int r = 0; r < RowCount(); ++r)
        if (m_rows[static_cast<size_t>(r)].Name == name)
            return r;
    return -1;
}

// --------------------------------------------------------------- case list

QStringList TRepertoryPage::ListChosenTree(const QStringList &ids) const
{
    // The identifiers as numbers, sorted, so each level is walked in file order.
    std::vector<std::array<int, 3>> triples;
    for (const QString &id : ids) {
        triples.push_back(ParseIdTriple(id));
    }
    // Sorting and removing duplicates lists each rubric once and walks every level in file order.
    std::sort(triples.begin(), triples.end());
    triples.erase(std::unique(triples.begin(), triples.end()), triples.end());

    QStringList lines;
    int lastSection = -1;
    size_t i = 0;
    // Each pass handles the identifiers sharing one level-0 index p, from i up to end.
    while (i < triples.size()) {
        const int p = triples[i][0];
        size_t end = i;
        while (end < triples.size() && triples[end][0] == p)
            ++end;
        const TSymptom *top = Repertory.Top(p);
        // A level-0 index naming no rubric skips its whole group.
        if (top) {
            const QByteArrayView caption = top->raw(TSymptom::FieldCaption);
            // A caption that is not bold is preceded by its section's header once per section: a
            // bold rubric 3 listed first sets lastSection to 3, so rubrics 5 and 7 under it add no
            // header.
            if (!RubricText::StartsWithBold(caption)) {
                const int sec = Repertory.SectionIndexBefore(p);
                if (sec >= 0 && sec != lastSection) {
                    // The header ends in a blank, as SectionHeaderOf builds it.
                    lines << Repertory.Top(sec)->Caption() + u' ';
                    lastSection = sec;
                }
            } else {
                lastSection = p;
            }
            lines << top->Caption();
            // Children named by some identifier (p, m, ...), each once, in order.
            for (size_t j = i; j < end;) {
                const int m = triples[j][1];
                size_t mEnd = j;
                while (mEnd < end && triples[mEnd][1] == m)
                    ++mEnd;
                // Children are indented three spaces and grandchildren six; identifiers that name
                // no grandchild still list the child.
                if (const TSymptom *child = top->Child(m)) {
                    lines << QStringLiteral("   ") + child->Caption();
                    for (size_t q = j; q < mEnd; ++q)
                        if (const TSymptom *grand = child->Child(triples[q][2]))
                            lines << QStringLiteral("      ") + grand->Caption();
                }
                j = mEnd;
            }
        }
        i = end;
    }
    return lines;
}
