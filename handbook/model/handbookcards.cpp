/*
 * Keeps the seminar card list as a flat Qt table model over the card files of one folder.
 * LoadHandbookCards reads each *.ini file through IniFile, ReadCard fills a card from its
 * DESCRIPTION section by the key tables, and sortRows orders the rows by m_sortColumn. WriteCard
 * walks the same tables, so every key read is also written. AddCard and DeleteCard work on the
 * files first and change m_cards only when that succeeds, while UpdateCard changes the row before
 * writing. SetFolder and SetTemplatePath must come first, since every path is built from them.
 */
#include "handbookcards.h"

#include "common/model/cp1251.h"
#include "common/model/delutil.h"
#include "common/model/fileutil.h"
#include "common/model/inifile.h"
#include "common/model/messages.h"
#include "common/model/randomutil.h"
#include "common/model/safewrite.h"
#include "common/model/scramblefile.h"
#include "common/model/shellutil.h"
#include "common/model/textutil.h"

#include <QDir>
#include <QHash>
#include <QFileInfo>

#include <algorithm>

namespace {

// Every key, read or written, lives in this one section of a card file.
const QString kSection = QStringLiteral("DESCRIPTION");

// Pairs a stored key with the card member it fills, so that ReadCard and WriteCard can loop over
// one table instead of naming each field twice.
struct CardKey
{
    const char16_t *key;
    QString THandbookCartItem::*field;
};
// The card store's keys after INDEX, in the order they are written.
constexpr CardKey kCardKeys[] = {
    {u"NUM", &THandbookCartItem::Num},           {u"DATEOFCREATE", &THandbookCartItem::DateOfCreate},
    {u"FIO", &THandbookCartItem::Fio},           {u"DATEOFBIRTH", &THandbookCartItem::DateOfBirth},
    {u"HOMEADDR", &THandbookCartItem::HomeAddr}, {u"WORKADDR", &THandbookCartItem::WorkAddr},
    {u"ALDIAG", &THandbookCartItem::AlDiag},     {u"GOMDIAG", &THandbookCartItem::GomDiag},
};
// The notes have keys of their own, after the card store's: the rubrica card
// file keeps them as lines it does not know.
constexpr CardKey kNoteKeys[] = {
    {u"NOTE1", &THandbookCartItem::Note1},
    {u"NOTE2", &THandbookCartItem::Note2},
    {u"NOTE3", &THandbookCartItem::Note3},
    {u"NOTE4", &THandbookCartItem::Note4},
};

// A value on one line: any line break left becomes the two characters "\n".
QString oneLine(const QString &value)
{
    // The common case, a value with no line break, is returned as it is.
    if (!value.contains(u'\r') && !value.contains(u'\n'))
        return value;
    QString v = value;
    // CR LF is replaced before lone CR and LF, so one Windows line break becomes a single "\n" and
    // not two; "a\r\nb" gives "a\nb" with a literal backslash.
    v.replace(QStringLiteral("\r\n"), QStringLiteral("\\n"));
    v.replace(u'\r', QStringLiteral("\\n"));
    v.replace(u'\n', QStringLiteral("\\n"));
    return v;
}

const QString kAddCaption = QStringLiteral("Добавление пациента");

} // namespace

// The case history shares this stem; "123456789.ini" gives "123456789", and a name with no dot is
// returned whole.
QString THandbookCartItem::baseName() const
{
    const qsizetype dot = FileName.lastIndexOf(u'.');
    return dot < 0 ? FileName : FileName.left(dot);
}

THandbookCards::THandbookCards(QObject *parent) : QAbstractTableModel(parent) {}

THandbookCards::~THandbookCards() = default;

QString THandbookCards::CardPath(const THandbookCartItem &card) const
{
    // Both paths hang on m_folder as it is now, so a card keeps its row but not its path if
    // SetFolder is called again.
    return m_folder + u'/' + card.FileName;
}

QString THandbookCards::CaseHistoryPath(const THandbookCartItem &card) const
{
    return m_folder + u'/' + card.baseName() + QStringLiteral(".rtf");
}

void THandbookCards::ReadCard(const IniFile &ini, THandbookCartItem &card)
{
    // The table order decides only the order of the reads; a missing key leaves the field as
    // IniFile's default for readString.
    for (const CardKey &k : kCardKeys)
        card.*(k.field) = ini.readString(kSection, QString::fromUtf16(k.key));
    for (const CardKey &k : kNoteKeys)
        card.*(k.field) = ini.readString(kSection, QString::fromUtf16(k.key));
}

void THandbookCards::WriteCard(IniFile &ini, const THandbookCartItem &card)
{
    // INDEX is always "1", so a card written here is listed by LoadHandbookCards("1").
    ini.writeString(kSection, QStringLiteral("INDEX"), QStringLiteral("1"));
    for (const CardKey &k : kCardKeys)
        ini.writeString(kSection, QString::fromUtf16(k.key), oneLine(card.*(k.field)));
    for (const CardKey &k : kNoteKeys)
        ini.writeString(kSection, QString::fromUtf16(k.key), oneLine(card.*(k.field)));
}

QString THandbookCards::NoteToStored(const QString &text)
{
    // Every line break, empty lines included: a note is free text.
    return oneLine(text);
}

QString THandbookCards::StoredToNote(const QString &stored)
{
    // Each literal "\n" pair becomes one LF, so a note stored from "a\r\nb" comes back as "a\nb",
    // not with its CR.
    return stored.split(QStringLiteral("\\n")).join(u'\n');
}

void THandbookCards::LoadHandbookCards(const QString &index)
{
    // A model reset, not row inserts: views drop every index, persistent ones included, because
    // all rows are rebuilt.
    beginResetModel();
    m_cards.clear();
    const QStringList names = ListFiles(m_folder, QStringLiteral("*.ini"));
    // One IniFile object is reused for every file; setPath and load replace what the last file
    // left in it.
    IniFile ini;
    for (const QString &name : names) {
        const QString path = m_folder + u'/' + name;
        // A folder whose name matches *.ini is skipped.
        if (!QFileInfo(path).isFile())
            continue;
        ini.setPath(path);
        if (!ini.load())
            continue;
        if (ini.readString(kSection, QStringLiteral("INDEX"), QStringLiteral("0")) != index)
            continue;
        auto card = std::make_unique<THandbookCartItem>();
        card->FileName = name;
        ReadCard(ini, *card);
        m_cards.push_back(std::move(card));
    }
    // Sorted by the column last chosen, ColFio until sort is called, so a reload keeps the order
    // the user picked.
    sortRows();
    endResetModel();
}

int THandbookCards::rowCount(const QModelIndex &parent) const
{
    // A flat table: a valid parent, meaning a cell, has no rows or columns under it.
    return parent.isValid() ? 0 : int(m_cards.size());
}

int THandbookCards::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString THandbookCards::CellText(int row, int column) const
{
    // An out-of-range row gives empty text instead of failing, which sortRows and the views rely
    // on.
    const THandbookCartItem *c = Card(row);
    if (!c)
        return QString();
    switch (column) {
    case ColNum: return c->Num;
    case ColFio: return c->Fio;
    // Only the diagnoses are converted for display; Num and Fio are shown as stored.
    case ColAlDiag: return EscapedToDisplay(c->AlDiag);
    case ColGomDiag: return EscapedToDisplay(c->GomDiag);
    default: return QString();
    }
}

QVariant THandbookCards::data(const QModelIndex &index, int role) const
{
    // The tooltip repeats the cell text, so a diagnosis too wide for its column can still be read.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    return CellText(index.row(), index.column());
}

QVariant THandbookCards::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case ColNum: return QStringLiteral("№ карты");
    case ColFio: return QStringLiteral("ФИО");
    case ColAlDiag: return QStringLiteral("Аллопатический  диагноз");
    case ColGomDiag: return QStringLiteral("Гомеопатический диагноз");
    default: return {};
    }
}

void THandbookCards::sortRows()
{
    const int column = m_sortColumn;
    // The rows are keyed once by their lowered text, so the comparison does not lower both strings
    // on every call.
    std::vector<std::pair<QString, THandbookCartItem *>> keyed;
    keyed.reserve(m_cards.size());
    for (int row = 0; row < int(m_cards.size()); ++row) {
        QString key = Cp1251::lower(CellText(row, column));
        // Ownership leaves m_cards for the sort and goes back below: the card objects never move,
        // so their addresses stay valid for sort's persistent index mapping.
        keyed.emplace_back(std::move(key), m_cards[row].release());
    }
    // stable_sort keeps equal keys in their old order; "Иванов" and "иванов" lower to the same key
    // and keep their relative order.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    for (size_t i = 0; i < keyed.size(); ++i)
        m_cards[i].reset(keyed[i].second);
}

void THandbookCards::sort(int column, Qt::SortOrder)
{
    // A column outside the table, such as -1 from a view with sorting cleared, leaves the order as
    // it is.
    if (column < 0 || column >= ColumnCount)
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Each persistent index is tied to its card pointer before the rows move, so a selection stays
    // on the same card afterwards.
    const QModelIndexList before = persistentIndexList();
    QList<const THandbookCartItem *> cards;
    for (const QModelIndex &i : before)
        cards << Card(i.row());
    m_sortColumn = column;
    sortRows();
    QHash<const THandbookCartItem *, int> rows;
    for (int r = 0; r < int(m_cards.size()); ++r)
        rows.insert(m_cards[r].get(), r);
    QModelIndexList after;
    for (int n = 0; n < before.size(); ++n) {
        // A card not found maps to -1 and its index becomes invalid.
        const int row = rows.value(cards[n], -1);
        after << (row < 0 ? QModelIndex() : index(row, before[n].column()));
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

const THandbookCartItem *THandbookCards::Card(int row) const
{
    return row >= 0 && row < int(m_cards.size()) ? m_cards[row].get() : nullptr;
}

QString THandbookCards::NewCardName(const std::function<QString()> &draw) const
{
    QString base;
    // 9^9 names: a free one turns up at once unless the folder is absurdly full.
    for (int attempt = 0; attempt < 100000; ++attempt) {
        base = draw();
        const QString stem = m_folder + u'/' + base;
        // Both extensions are checked, so a new card never takes over a case history left without
        // its card file.
        if (!QFileInfo::exists(stem + QStringLiteral(".ini")) && !QFileInfo::exists(stem + QStringLiteral(".rtf")))
            break;
    }
    return base + QStringLiteral(".ini");
}

QString THandbookCards::NewCardName() const
{
    // A scripted source set with SetNameSource wins; otherwise nine random digits are drawn.
    return m_draw ? NewCardName(m_draw) : NewCardName([] { return RandomDigits(9); });
}

void THandbookCards::copyFields(const THandbookCartItem &from, THandbookCartItem &to) const
{
    // The target keeps its own FileName: dialog fields copied over a card can never rename the
    // file it is saved to.
    const QString name = to.FileName;
    to = from;
    to.FileName = name;
}

int THandbookCards::AddCard(const THandbookCartItem &fields)
{
    auto card = std::make_unique<THandbookCartItem>();
    copyFields(fields, *card);
    card->FileName = NewCardName();
    const QString rtf = CaseHistoryPath(*card);
    const QString ini = CardPath(*card);

    // The case history first: an unscrambled copy of the template, written
    // whole (a protected folder or a full disk leaves no file).
    QByteArray history;
    if (!QFileInfo(m_template).isFile() || !UnscrambleToMemory(m_template, history)
        || !WriteFileAtomic(rtf, history)) {
        ShowError(kAddCaption, QStringLiteral("Ошибка создания файла истории болезни.\rВозможно, не найден файл "
                                              "шаблона: \"cart.templ\" или диск защищен от записи."));
        return -1;
    }
    // Then the card file, whole in one write; without it the history goes too.
    IniFile file;
    file.setPath(ini);
    WriteCard(file, *card);
    // A card file already there under the new name is never overwritten; the case history just
    // made for it is removed, so nothing is left half created.
    if (QFileInfo::exists(ini) || !file.save()) {
        AShadeDeleteFile(rtf);
        ShowError(kAddCaption, QStringLiteral("Ошибка создания файла данных.\rВозможно, диск защищен от записи."));
        return -1;
    }
    // The new card is appended as the last row without re-sorting, so the returned row is the old
    // row count.
    const int row = int(m_cards.size());
    beginInsertRows({}, row, row);
    m_cards.push_back(std::move(card));
    endInsertRows();
    return row;
}

bool THandbookCards::UpdateCard(int row, const THandbookCartItem &fields)
{
    if (!Card(row))
        return false;
    THandbookCartItem &card = *m_cards[row];
    copyFields(fields, card);
    // Views are told of the new fields before the write, so they show them even when the save
    // fails below.
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
    IniFile file;
    file.setPath(CardPath(card));
    // Whatever else the file holds is kept; a file that cannot be read whole
    // is never replaced by one holding these keys only.
    bool written = file.load();
    if (written) {
        WriteCard(file, card);
        written = file.save();
    }
    if (!written) {
        ShowError(QStringLiteral("Редактирование файла"),
                  QStringLiteral("Ошибка обновления файла данных.\rВозможно, диск защищен от записи."));
        return false;
    }
    return true;
}

bool THandbookCards::DeleteCard(int row)
{
    const THandbookCartItem *card = Card(row);
    if (!card)
        return false;
    const QString caption = QStringLiteral("Удаление пациента");
    // The card file goes first; if the case history cannot be removed afterwards, the card file is
    // already gone and the next load no longer lists the card.
    if (!AShadeDeleteFile(CardPath(*card))) {
        ShowError(caption, QStringLiteral("Ошибка удаления файла с данными.\rВозможно, на диске стоит защита от записи."));
        return false;
    }
    if (!AShadeDeleteFile(CaseHistoryPath(*card))) {
        ShowError(caption,
                  QStringLiteral("Ошибка удаления файла с историей болезни.\rВозможно, на диске стоит защита от записи."));
        return false;
    }
    beginRemoveRows({}, row, row);
    m_cards.erase(m_cards.begin() + row);
    endRemoveRows();
    return true;
}

int THandbookCards::FindNext(int from, const QString &text, HandbookContent::FindOptions options) const
{
    if (text.isEmpty())
        return -1;
    // from + 1 is clamped at 0, so -1 or anything lower searches from the first row; only Fio is
    // compared.
    for (int row = std::max(0, from + 1); row < int(m_cards.size()); ++row)
        if (HandbookContent::CaptionMatches(m_cards[row]->Fio, text, options))
            return row;
    return -1;
}

bool OpenCaseHistory(const QString &path)
{
    const QString caption = QStringLiteral("Загрузка файла для редактирования");
    // Checked before opening, so a missing file gets its own message rather than the no-program
    // one.
    if (!QFileInfo(path).isFile()) {
        ShowError(caption, QStringLiteral("Не найден файл истории болезни: \"") + path + QStringLiteral("\"."));
        return false;
    }
    if (!OpenWithDesktop(path)) {
        ShowError(caption, QStringLiteral("Ошибка подключение к Word.\rВозможно, Microsoft Word не установлен.\r")
                               + QStringLiteral("Нет программы для открытия файла \"") + path
                               + QStringLiteral("\"."));
        return false;
    }
    return true;
}
