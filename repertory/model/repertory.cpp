/*
 * Loads a repertory text into a three-level tree of rubric records and answers lookups over it.
 * Load splits the text into lines and feeds them to TRepertoryParser. The parser gathers each
 * record's one-letter fields between "###" lines, links the record into the tree when its "H" line
 * arrives, and packs the fields into the front of the same buffer. Its finish step then lays out
 * the children lists and the bold-section table. TSymptom reads its fields as views into that
 * buffer through its owner, and builds its remedy entries lazily into a shared name dictionary.
 * Page search walks the tree directly; name search first builds a lowered copy of all captions.
 */
#include "repertory.h"

#include "rubrictext.h"

#include "common/model/textutil.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string_view>

namespace {

// The parent value stored in parentOf for top-level records.
constexpr uint32_t NoParent = UINT32_MAX;
// A longer line is cut to this size.
constexpr qsizetype LineLimit = 1 << 20;

// A non-owning view, valid only while the string lives unchanged.
QByteArrayView view(const std::string &s)
{
    return QByteArrayView(s.data(), static_cast<qsizetype>(s.size()));
}

} // namespace

// ---------------------------------------------------------------- text store

template<typename T>
T *TRepertory::Store<T>::alloc(size_t n)
{
    // A request for zero elements gives nullptr and leaves the blocks untouched.
    if (n == 0)
        return nullptr;
    constexpr size_t MaxBlock = (4u << 20) / sizeof(T);
    // MaxBlock is 4 MiB worth of T. A request over a quarter of that gets a block of its own. The
    // current block stays current, so later small requests keep filling it.
    if (n > MaxBlock / 4) {
        blocks.emplace_back(new T[n]);
        sizes.push_back(n);
        return blocks.back().get();
    }
    if (used + n > capacity) {
        // Blocks grow so that a small repertory takes little and a large one few blocks.
        const size_t size = std::min(MaxBlock, std::max<size_t>((64u << 10) / sizeof(T), capacity * 2));
        blocks.emplace_back(new T[size]);
        sizes.push_back(size);
        current = blocks.back().get();
        used = 0;
        capacity = size;
    }
    T *p = current + used;
    used += n;
    return p;
}

template<typename T>
void TRepertory::Store<T>::clear()
{
    // Frees every block, so all pointers handed out by alloc become invalid.
    blocks.clear();
    sizes.clear();
    current = nullptr;
    used = capacity = 0;
}

template<typename T>
size_t TRepertory::Store<T>::bytes() const
{
    size_t total = 0;
    // Counts allocated capacity, whether used or not.
    for (size_t s : sizes)
        total += s * sizeof(T);
    return total;
}

// -------------------------------------------------------------------- parser

// Reads the repertory text record by record. A record's fields are gathered
// until the next "###" and then stored once; the tree links are made when the
// "H" line is read, as the identifiers depend on that moment.
class TRepertoryParser
{
public:
    // The text must stay writable and alive until finish, because the parser rewrites it in place.
    TRepertoryParser(TRepertory &rep, char *text) : r(rep), base(text) {}

    void line(const char *p, qsizetype n)
    {
        // Empty lines are skipped and do not end a record.
        if (n == 0)
            return;
        // A "###" line closes the current record and opens the next one. Lines before the first
        // "###" are ignored.
        if (n == 3 && p[0] == '#' && p[1] == '#' && p[2] == '#') {
            endRecord();
            inRecord = true;
            return;
        }
        if (!inRecord)
            return;
        const char *eq = static_cast<const char *>(std::memchr(p, '=', static_cast<size_t>(n)));
        const qsizetype keyLen = eq ? eq - p : n;
        // Only one-letter keys count. A line without "=" is a key with an empty value, which is
        // enough for the flag keys S and R.
        if (keyLen != 1)
            return;
        const char *value = eq ? eq + 1 : p + n;
        const size_t valueLen = static_cast<size_t>(p + n - value);
        // The text stays in memory until the record ends: fields are kept as
        // views into it and copied once, into the record's own store.
        switch (p[0]) {
        // A repeated key replaces the earlier view, so its last occurrence wins.
        case 'C': field[TSymptom::FieldCaption] = {value, valueLen}; break;
        case 'P': field[TSymptom::FieldRemedies] = {value, valueLen}; break;
        case 'I': field[TSymptom::FieldGrades] = {value, valueLen}; break;
        case 'B': field[TSymptom::FieldBookRef] = {value, valueLen}; break;
        case 'L': field[TSymptom::FieldExtraRef] = {value, valueLen}; break;
        case 'S': flags |= TSymptom::FlagComment; break;
        case 'R': flags |= TSymptom::FlagModality; break;
        case 'H': link(QByteArrayView(value, static_cast<qsizetype>(valueLen))); break;
        default: break;
        }
    }

    // Room for a text of this many bytes, so that the lists grow in few steps.
    void reserve(qsizetype textBytes)
    {
        // The estimate is one record per 160 bytes of text; it only sizes the reservation.
        parentOf.reserve(static_cast<size_t>(textBytes / 160));
    }

    // The bytes of the text that hold the records' fields.
    qsizetype storeSize() const { return written; }

    void finish()
    {
        // The last record has no closing "###", so it is ended here.
        endRecord();
        const int count = r.RecordCount();
        // Children ranges in file order: a record's children are the records
        // naming it as parent, in the order they were linked.
        uint32_t next = 0;
        // Running sums of child counts: counts 2, 0 and 1 give first-child offsets 0, 2 and 2,
        // with 3 slots in all.
        for (int i = 0; i < count; ++i) {
            TSymptom *s = r.Record(i);
            s->m_firstChild = next;
            next += s->m_childCount;
        }
        r.m_children.assign(next, 0);
        std::vector<uint32_t> fill(static_cast<size_t>(count), 0);
        // fill counts the children each parent has received so far, so children land in link order
        // within their parent's range.
        for (int i = 0; i < count; ++i) {
            const uint32_t parent = parentOf[static_cast<size_t>(i)];
            if (parent != NoParent)
                r.m_children[rec(parent).m_firstChild + fill[parent]++] = static_cast<uint32_t>(i);
        }
        r.m_top.shrink_to_fit();
        r.m_sectionBefore.resize(r.m_top.size());
        int32_t last = -1;
        // m_sectionBefore[n] is the last top before n whose caption starts bold, or -1. For tops
        // that are bold, plain and plain it is -1, 0 and 0.
        for (size_t n = 0; n < r.m_top.size(); ++n) {
            r.m_sectionBefore[n] = last;
            if (RubricText::StartsWithBold(rec(r.m_top[n]).raw(TSymptom::FieldCaption)))
                last = static_cast<int32_t>(n);
        }
    }

private:
    TSymptom &rec(uint32_t i) { return *r.Record(static_cast<int>(i)); }
    TSymptom &rec(int64_t i) { return *r.Record(static_cast<int>(i)); }

    uint32_t newRecord(uint32_t parent)
    {
        // Records are appended as their "H" lines appear, so a record's index is its place among
        // the linked records of the file.
        r.appendRecord()->m_owner = &r;
        parentOf.push_back(parent);
        return static_cast<uint32_t>(r.m_recordCount - 1);
    }

    void link(QByteArrayView level)
    {
        // A record is linked once: a second "H" in the same record could make
        // it its own parent in a damaged text.
        if (cur >= 0 || level.size() != 1)
            return;
        switch (level[0]) {
        case '0': {
            // Level 0 opens a new top. Its position among the tops is the first identifier part,
            // and the level-1 and level-2 records that follow hang under it.
            const uint32_t idx = newRecord(NoParent);
            r.m_top.push_back(idx);
            lastTop = idx;
            lastTopPos = static_cast<int32_t>(r.m_top.size() - 1);
            rec(idx).m_id[0] = lastTopPos;
            cur = idx;
            break;
        }
        case '1': {
            // A level-1 record before any top, or a level-2 record before any level-1, gets no
            // index. Its fields are then discarded at endRecord without being written.
            if (lastTop < 0)
                return;
            const uint32_t parent = static_cast<uint32_t>(lastTop);
            const uint32_t idx = newRecord(parent);
            rec(idx).m_id[0] = lastTopPos;
            rec(idx).m_id[1] = static_cast<int32_t>(rec(parent).m_childCount++);
            lastL1 = idx;
            cur = idx;
            break;
        }
        case '2': {
            if (lastL1 < 0)
                return;
            const uint32_t parent = static_cast<uint32_t>(lastL1);
            const uint32_t idx = newRecord(parent);
            rec(idx).m_id[0] = lastTopPos;
            // The parent is the last level-1 record, but the middle identifier part is the current
            // top's child count minus one.
            rec(idx).m_id[1] = static_cast<int32_t>(rec(lastTop).m_childCount) - 1;
            rec(idx).m_id[2] = static_cast<int32_t>(rec(parent).m_childCount++);
            cur = idx;
            break;
        }
        default:
            break;
        }
    }

    void endRecord()
    {
        if (cur >= 0) {
            TSymptom &s = rec(cur);
            // The record's fields move down, one after another, to the write
            // position, which never passes the start of the record: the text
            // becomes its own store without a copy elsewhere. Fields in the
            // usual order move in place; others (a repeated or reordered key
            // in a damaged text) go through a scratch copy first.
            size_t total = 0;
            // inOrder holds when the non-empty fields lie at rising addresses in field order
            // without overlap. That is the case where moving them down one by one cannot overwrite
            // a field not yet moved.
            bool inOrder = true;
            const char *seen = nullptr;
            for (const auto &f : field) {
                total += f.size;
                if (f.size != 0) {
                    inOrder = inOrder && f.data >= seen;
                    seen = f.data + f.size;
                }
            }
            char *out = base + written;
            if (inOrder) {
                for (const auto &f : field)
                    if (f.size != 0) {
                        std::memmove(out, f.data, f.size);
                        out += f.size;
                    }
            } else {
                scratch.clear();
                for (const auto &f : field)
                    scratch.append(f.data, f.size);
                // The scratch copy holds all fields before any is overwritten, so overlapping
                // sources stay intact.
                std::memcpy(out, scratch.data(), scratch.size());
            }
            // The fields now lie back to back in enum order; raw finds a field by adding the
            // lengths before it.
            s.m_textAt = written;
            for (int i = 0; i < TSymptom::FieldCount; ++i)
                s.m_len[i] = static_cast<uint32_t>(field[i].size);
            written += static_cast<qsizetype>(total);
            // The parsed flags are combined with those the record already has.
            s.m_flags = static_cast<uint8_t>(s.m_flags | flags);
        }
        // Cleared even for an unlinked record, so its fields cannot leak into the next record.
        for (auto &f : field)
            f = {};
        flags = 0;
        cur = -1;
    }

    TRepertory &r;
    char *base = nullptr;   // the text being parsed, rewritten in place as the store
    qsizetype written = 0;  // bytes of the store so far
    std::string scratch;
    bool inRecord = false;
    int64_t cur = -1;
    int64_t lastTop = -1;
    int64_t lastL1 = -1;
    int32_t lastTopPos = -1;
    uint8_t flags = 0;
    struct FieldText
    {
        const char *data = nullptr;
        size_t size = 0;
    };
    FieldText field[TSymptom::FieldCount];
    std::vector<uint32_t> parentOf;
};

// ---------------------------------------------------------------- repertory

TRepertory::TRepertory() = default;
TRepertory::~TRepertory() = default;

void TRepertory::Clear()
{
    m_records.clear();
    m_recordCount = 0;
    m_top.clear();
    m_children.clear();
    m_sectionBefore.clear();
    m_text = QByteArray();
    m_entries.clear();
    m_names.clear();
    m_nameIndex.clear();
    // -1 marks the distinct-remedy count as not yet computed.
    m_distinctRemedies = -1;
    m_captionText = std::string();
    m_captionStart = {};
    m_captionOrder = {};
}

void TRepertory::Load(QByteArray text)
{
    Clear();
    // The repertory takes the text, and the parser turns it into the field store in place.
    m_text = std::move(text);
    char *const begin = m_text.data();
    TRepertoryParser parser(*this, begin);
    parser.reserve(m_text.size());
    const char *p = begin;
    const char *const end = p + m_text.size();
    while (p < end) {
        const char *nl = static_cast<const char *>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
        const char *lineEnd = nl ? nl : end;
        // Lines end at LF, CR LF or a lone CR. A line longer than LineLimit
        // keeps its beginning; the rest up to the next LF is dropped.
        const char *q = p;
        qsizetype n = std::min<qsizetype>(lineEnd - p, LineLimit);
        while (n > 0) {
            // Each CR inside a line splits it further, so "C=a\rP=b\n" reaches the parser as two
            // lines.
            const char *cr = static_cast<const char *>(std::memchr(q, '\r', static_cast<size_t>(n)));
            const qsizetype len = cr ? cr - q : n;
            parser.line(q, len);
            if (!cr)
                break;
            q += len + 1;
            n -= len + 1;
        }
        p = nl ? nl + 1 : end;
    }
    parser.finish();
    // Only the fields are kept; the rest of the text's memory goes back.
    m_text.truncate(parser.storeSize());
    m_text.squeeze();
}

TSymptom *TRepertory::appendRecord()
{
    // A new block of RecordBlock records is added only when all existing blocks are full. Blocks
    // never move, so pointers to records stay valid as records are added.
    if (m_recordCount == m_records.size() * RecordBlock)
        m_records.emplace_back(new TSymptom[RecordBlock]);
    return Record(static_cast<int>(m_recordCount++));
}

TSymptom *TRepertory::Top(int n) const
{
    // Out-of-range positions give nullptr, and the lookups below rely on that.
    if (n < 0 || n >= TopCount())
        return nullptr;
    return Record(static_cast<int>(m_top[static_cast<size_t>(n)]));
}

TSymptom *TSymptom::Child(int i) const
{
    // A negative or too large index gives nullptr.
    if (i < 0 || static_cast<uint32_t>(i) >= m_childCount)
        return nullptr;
    return m_owner->Record(static_cast<int>(m_owner->m_children[m_firstChild + static_cast<uint32_t>(i)]));
}

int TRepertory::SymptomCount(int level, int n, int m) const
{
    switch (level) {
    case 0:
        return TopCount();
    case 1:
        if (const TSymptom *t = Top(n))
            return t->ChildCount();
        return 0;
    case 2:
        if (const TSymptom *t = Top(n))
            if (const TSymptom *c = t->Child(m))
                return c->ChildCount();
        return 0;
    default:
        return 0;
    }
}

// n names the top and m the child, as in SymptomCount, although the parameters come in a different
// order here.
TSymptom *TRepertory::SymptomAt(int level, int index, int m, int n) const
{
    switch (level) {
    case 0:
        return Top(index);
    case 1:
        if (const TSymptom *t = Top(n))
            return t->Child(index);
        return nullptr;
    case 2:
        if (const TSymptom *t = Top(n))
            if (const TSymptom *c = t->Child(m))
                return c->Child(index);
        return nullptr;
    default:
        return nullptr;
    }
}

TSymptom *TRepertory::FindSymptom(int n, int m, int k) const
{
    // -1 ends the path: (n, -1, -1) gives the top and (n, m, -1) its child. (n, -1, k) with k set
    // gives nullptr.
    if (n == -1)
        return nullptr;
    TSymptom *t = Top(n);
    if (!t)
        return nullptr;
    if (m == -1)
        return k == -1 ? t : nullptr;
    TSymptom *c = t->Child(m);
    if (!c || k == -1)
        return c;
    return c->Child(k);
}

TSymptom *TRepertory::FindSymptomById(const QString &id) const
{
    const auto p = ParseIdTriple(id);
    return FindSymptom(p[0], p[1], p[2]);
}

int TRepertory::SectionIndexBefore(int n) const
{
    if (n <= 0 || m_sectionBefore.empty())
        return -1;
    // A position past the last top is clamped, so the answer is the nearest bold top at or before
    // the last one.
    if (n >= TopCount())
        n = TopCount();
    // The nearest bold rubric before n: n - 1 itself when bold, else its own "before".
    const int prev = n - 1;
    if (RubricText::StartsWithBold(Top(prev)->raw(TSymptom::FieldCaption)))
        return prev;
    return m_sectionBefore[static_cast<size_t>(prev)];
}

QString TRepertory::SectionHeaderOf(const QString &caption, int n) const
{
    // A caption that itself starts bold gets no section prefix.
    if (caption.startsWith(QLatin1String("<B>")))
        return {};
    const int sec = SectionIndexBefore(n);
    if (sec < 0)
        return {};
    return Top(sec)->Caption() + u' ';
}

QString TRepertory::DashPath(const TSymptom *parent, int k) const
{
    // A missing parent or child, or a child whose caption has no dash prefix, gives an empty path.
    const TSymptom *child = parent ? parent->Child(k) : nullptr;
    if (!child)
        return {};
    const QByteArrayView caption = child->raw(TSymptom::FieldCaption);
    const int plen = RubricText::DashPrefixLength(caption);
    if (plen == 0)
        return {};
    const QByteArrayView prefix = caption.first(plen);
    // The search walks back over earlier siblings. It skips those starting with a blank, those
    // sharing the child's dash prefix, and those with a longer dash prefix. The first other
    // sibling gives its caption without its own prefix. When that sibling starts with a dash, its
    // own path comes first, joined by "; ".
    for (int j = k - 1; j >= 0; --j) {
        const TSymptom *s = parent->Child(j);
        const QByteArrayView c = s->raw(TSymptom::FieldCaption);
        if (c.startsWith(' ') || c.startsWith(prefix) || RubricText::DashPrefixLength(c) > plen)
            continue;
        const int own = RubricText::DashPrefixLength(c);
        QString path = RubricText::Decode(c.sliced(own));
        if (c.startsWith('-')) {
            const QString up = DashPath(parent, j);
            if (!up.isEmpty())
                path = up + QStringLiteral("; ") + path;
        }
        return path;
    }
    return {};
}

QString TRepertory::SymptomFullName(const QString &id, bool withArrows, bool bareName) const
{
    const auto p = ParseIdTriple(id);
    const TSymptom *s = FindSymptom(p[0], p[1], p[2]);
    if (!s)
        // Identifiers that do not resolve come from records written against other data.
        return QStringLiteral("[рубрика ") + id + QStringLiteral(" не найдена]");
    const int n = p[0], m = p[1], k = p[2];
    const QString arrows = withArrows ? QStringLiteral(" <B>-->") : QString();
    const QString top = Top(n)->Caption();
    QString name;
    // A top is its caption alone. A level-1 record is the top, then the arrows when asked for,
    // then its caption. A level-2 record is the top, the middle caption, then the arrows or a
    // comma, then its own caption without dashes, led by "[ path ]" when its dashes point back to
    // earlier siblings. bareName gives only the record's own caption.
    if (m == -1) {
        name = top;
    } else if (k == -1) {
        name = bareName ? s->Caption() : top + arrows + u' ' + s->Caption();
    } else if (bareName) {
        name = s->Caption();
    } else {
        const TSymptom *mid = Top(n)->Child(m);
        QString g = RubricText::Decode(RubricText::WithoutLeadingDashes(s->raw(TSymptom::FieldCaption)));
        const QString path = DashPath(mid, k);
        if (!path.isEmpty())
            g = QStringLiteral(" [ ") + path + QStringLiteral(" ] ") + g;
        name = top + u' ' + mid->Caption() + arrows + (withArrows ? QStringLiteral(" ") : QStringLiteral(", ")) + g;
    }
    // Names that are not bare and do not start bold get the caption of the nearest bold top before
    // them.
    if (!bareName && !name.startsWith(QLatin1String("<B>"))) {
        const int sec = SectionIndexBefore(n);
        if (sec >= 0)
            name = Top(sec)->Caption() + u' ' + name;
    }
    return name;
}

int TRepertory::PageOf(const TSymptom *s)
{
    // A null record gives page 0.
    return s ? RubricText::PageOfBookRef(s->raw(TSymptom::FieldBookRef)) : 0;
}

// ------------------------------------------------------------ remedy names

void TRepertory::buildRemedyNames(const TSymptom *s) const
{
    // Each remedy's entry packs its dictionary index above four grade bits: index 7 with grade 3
    // gives 7 << 4 | 3 = 115. The grade is the digit at the same position in the grades field, or
    // 0 when there is none.
    std::vector<std::string> names;
    RubricText::NormalizeRemedyNames(s->raw(TSymptom::FieldRemedies), &names);
    const QByteArrayView grades = s->raw(TSymptom::FieldGrades);
    // The entries live in the shared store and last until Clear.
    uint32_t *entries = m_entries.alloc(names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        // fromRawData lets the lookup skip a copy. The key stored in the hash is a real copy,
        // because names is local to this call.
        const QByteArray key = QByteArray::fromRawData(names[i].data(), static_cast<qsizetype>(names[i].size()));
        auto it = m_nameIndex.constFind(key);
        int index;
        if (it == m_nameIndex.constEnd()) {
            index = static_cast<int>(m_names.size());
            m_names.push_back(names[i]);
            m_nameIndex.insert(QByteArray(names[i].data(), static_cast<qsizetype>(names[i].size())), index);
        } else {
            index = it.value();
        }
        uint32_t grade = 0;
        if (static_cast<qsizetype>(i) < grades.size() && grades[static_cast<qsizetype>(i)] >= '0'
            && grades[static_cast<qsizetype>(i)] <= '9')
            grade = static_cast<uint32_t>(grades[static_cast<qsizetype>(i)] - '0');
        entries[i] = (static_cast<uint32_t>(index) << 4) | grade;
    }
    s->m_names = entries;
    s->m_nameCount = static_cast<uint32_t>(names.size());
    // The flag makes RemedyEntries build each record's list only once.
    s->m_flags |= TSymptom::FlagNamesBuilt;
}

void TRepertory::BuildAllRemedyNames() const
{
    // Building every record's entries also fills the whole dictionary.
    for (int i = 0; i < RecordCount(); ++i)
        Record(i)->RemedyEntries();
}

int TRepertory::DistinctRemedyCount() const
{
    // The dictionary only grows by names rubrics use, so once every rubric
    // has built its names its size is the count.
    if (m_distinctRemedies < 0) {
        BuildAllRemedyNames();
        m_distinctRemedies = RemedyNameCount();
    }
    return m_distinctRemedies;
}

QString TRepertory::RemedyName(int index) const
{
    return RubricText::Decode(RemedyNameBytes(index));
}

QByteArrayView TRepertory::RemedyNameBytes(int index) const
{
    if (index < 0 || index >= RemedyNameCount())
        return {};
    return view(m_names[static_cast<size_t>(index)]);
}

int TRepertory::FindRemedyName(const QString &name) const
{
    // Unknown names give -1. Only names already built into the dictionary can be found.
    return m_nameIndex.value(RubricText::Encode(name), -1);
}

size_t TRepertory::MemoryUsed() const
{
    // Counts the capacities of the record blocks, the tree arrays and the text. Name search has
    // its own count in NameSearchBytes.
    return m_records.size() * RecordBlock * sizeof(TSymptom) + m_top.capacity() * sizeof(uint32_t)
        + m_children.capacity() * sizeof(uint32_t) + m_sectionBefore.capacity() * sizeof(int32_t)
        + static_cast<size_t>(m_text.capacity());
}

// ------------------------------------------------------------------ symptom

QString TSymptom::Id() const
{
    return QString::number(m_id[0]) + u'*' + QString::number(m_id[1]) + u'*' + QString::number(m_id[2]);
}

QByteArrayView TSymptom::raw(Field field) const
{
    // A record with a negative m_textAt has no stored fields and gives empty views.
    if (m_textAt < 0)
        return {};
    qsizetype offset = m_textAt;
    for (int i = 0; i < field; ++i)
        offset += m_len[i];
    return QByteArrayView(m_owner->m_text.constData() + offset, static_cast<qsizetype>(m_len[field]));
}

QString TSymptom::text(Field field) const
{
    return RubricText::Decode(raw(field));
}

std::span<const uint32_t> TSymptom::RemedyEntries() const
{
    if (!(m_flags & FlagNamesBuilt))
        m_owner->buildRemedyNames(this);
    return {m_names, m_nameCount};
}

QStringList TSymptom::RemedyNames() const
{
    QStringList out;
    for (uint32_t e : RemedyEntries())
        out << m_owner->RemedyName(EntryName(e));
    return out;
}

// ------------------------------------------------------------------ search

QList<TSymptom *> TRepertory::FindByPage(int page) const
{
    QList<TSymptom *> found;
    if (page <= 0)
        return found;
    // Returns false when the walk must stop.
    auto visit = [&](auto &&self, TSymptom *s) -> bool {
        // A comment record is skipped together with its subtree, and the walk goes on.
        if (s->IsComment())
            return true;
        const int p = PageOf(s);
        // A page beyond the target stops the whole walk, not just this branch.
        if (p > page)
            return false;
        if (p == page)
            found.append(s);
        for (int i = 0; i < s->ChildCount(); ++i)
            if (!self(self, s->Child(i)))
                return false;
        return true;
    };
    for (int n = 0; n < TopCount(); ++n)
        if (!visit(visit, Top(n)))
            break;
    return found;
}

void TRepertory::BuildNameSearch() const
{
    // Built once on first use; later calls return at once until Clear empties it.
    if (!m_captionStart.empty() || TopCount() == 0)
        return;
    const auto &lower = RubricText::LowerTable();
    std::vector<TSymptom *> order;
    order.reserve(static_cast<size_t>(RecordCount()));
    m_captionStart.reserve(static_cast<size_t>(RecordCount()));
    auto visit = [&](auto &&self, TSymptom *s) -> void {
        order.push_back(s);
        m_captionStart.push_back(static_cast<uint32_t>(m_captionText.size()));
        const QByteArrayView caption = s->raw(TSymptom::FieldCaption);
        for (qsizetype i = 0; i < caption.size();) {
            // Tags that StartsWithTag recognizes are dropped as three bytes. Every other byte is
            // lowered through the table, so captions and needle are compared in the same form.
            if (caption[i] == '<' && RubricText::StartsWithTag(caption.sliced(i))) {
                i += 3;
                continue;
            }
            m_captionText.push_back(static_cast<char>(lower[static_cast<unsigned char>(caption[i])]));
            ++i;
        }
        // A NUL ends each caption, so caption i ends one byte before m_captionStart[i + 1].
        m_captionText.push_back('\0');
        for (int i = 0; i < s->ChildCount(); ++i)
            self(self, s->Child(i));
    };
    for (int n = 0; n < TopCount(); ++n)
        visit(visit, Top(n));
    m_captionText.shrink_to_fit();
    m_captionStart.shrink_to_fit();
    // A sound file lists its rubrics depth first: the walk is then the file
    // order and needs no list of its own.
    bool fileOrder = order.size() == m_recordCount;
    for (size_t i = 0; fileOrder && i < order.size(); ++i)
        fileOrder = order[i] == Record(static_cast<int>(i));
    // When the walk differs from file order, the walk order is kept, and record(i) maps caption i
    // through it.
    if (!fileOrder)
        m_captionOrder = std::move(order);
}

size_t TRepertory::NameSearchBytes() const
{
    return m_captionText.capacity() + m_captionStart.capacity() * sizeof(uint32_t)
        + m_captionOrder.capacity() * sizeof(TSymptom *);
}

QList<TSymptom *> TRepertory::FindByName(const QString &text, bool anywhere) const
{
    QList<TSymptom *> found;
    // Texts shorter than three characters give no hits.
    if (text.size() < 3)
        return found;
    const auto &lower = RubricText::LowerTable();
    std::string needle = RubricText::Encode(text).toStdString();
    for (char &c : needle)
        c = static_cast<char>(lower[static_cast<unsigned char>(c)]);
    BuildNameSearch();
    const std::string_view all(m_captionText);
    const size_t count = m_captionStart.size();
    auto record = [&](size_t i) { return m_captionOrder.empty() ? Record(static_cast<int>(i)) : m_captionOrder[i]; };
    auto captionEnd = [&](size_t i) { return i + 1 < count ? size_t(m_captionStart[i + 1]) - 1 : all.size() - 1; };
    // A NUL in the text could reach across two captions: such a text is
    // matched caption by caption.
    if (!anywhere || needle.find('\0') != std::string::npos) {
        for (size_t i = 0; i < count; ++i) {
            const std::string_view hay = all.substr(m_captionStart[i], captionEnd(i) - m_captionStart[i]);
            // Prefix mode tests only the start of each caption.
            if (anywhere ? hay.find(needle) != std::string_view::npos : hay.starts_with(needle))
                found.append(record(i));
        }
        return found;
    }
    // One scan of the whole text; a hit names its caption, and the scan goes
    // on after that caption.
    const std::boyer_moore_horspool_searcher searcher(needle.begin(), needle.end());
    auto from = all.begin();
    while (from != all.end()) {
        const auto hit = std::search(from, all.end(), searcher);
        if (hit == all.end())
            break;
        const uint32_t at = static_cast<uint32_t>(hit - all.begin());
        // The hit belongs to the last caption that starts at or before it.
        const size_t i = size_t(std::upper_bound(m_captionStart.begin(), m_captionStart.end(), at) - m_captionStart.begin()) - 1;
        found.append(record(i));
        // The scan resumes after that caption's NUL, so a caption is reported at most once.
        from = all.begin() + static_cast<std::ptrdiff_t>(captionEnd(i) + 1);
    }
    return found;
}
