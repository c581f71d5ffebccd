/*
 * Parses the modality, miasm and level lists from reference text. LoadText splits the decoded text
 * into lines, and LinesWithPrefix picks each kind's lines in file order, so the kinds may be mixed
 * in the file. Each modality line becomes an item, and its code is also kept in a parallel list.
 */
#include "modalitylists.h"

#include "analysistext.h"

QString TModalityItem::DisplayText() const
{
    // An item with code "3" and text "Cold" shows as "Cold (3)".
    return Code.isEmpty() ? Text : Text + QStringLiteral(" (") + Code + u')';
}

void TModalityLists::Clear()
{
    ListMod.clear();
    ModalityCodes.clear();
    ListMiazm.clear();
    ListUP.clear();
}

void TModalityLists::LoadModalityLists(QByteArrayView plain)
{
    LoadText(DecodeReferenceText(plain));
}

QStringList TModalityLists::LinesWithPrefix(const QStringList &lines, const QString &prefix)
{
    QStringList out;
    for (const QString &line : lines)
        if (line.startsWith(prefix))
            out << line.mid(prefix.size());
    return out;
}

void TModalityLists::LoadText(QStringView text)
{
    Clear();
    if (!IsPlainText(text))
        return;
    const QStringList lines = SplitTextLines(text);
    for (const QString &m : LinesWithPrefix(lines, QStringLiteral("m="))) {
        TModalityItem item;
        if (m.isEmpty() || m.startsWith(u'[')) {
            item.Text = m;
            item.Header = true;
        } else {
            const qsizetype dash = m.indexOf(u'-');
            item.Text = dash < 0 ? m : m.left(dash);
            // Only the first dash splits, so "a-b-c" gives text "a" and code "b-c".
            item.Code = dash < 0 ? QString() : m.mid(dash + 1);
        }
        // Every item adds an entry here, headers with an empty code, so an index in ListMod
        // selects the same item's code.
        ModalityCodes << item.Code;
        ListMod << item;
    }
    ListMiazm = LinesWithPrefix(lines, QStringLiteral("mi="));
    ListUP = LinesWithPrefix(lines, QStringLiteral("up="));
}

bool TModalityLists::IsEmpty() const
{
    return ListMod.isEmpty() && ListMiazm.isEmpty() && ListUP.isEmpty();
}

int TModalityLists::HeaderCount() const
{
    int n = 0;
    for (const TModalityItem &item : ListMod)
        n += item.Header ? 1 : 0;
    return n;
}
