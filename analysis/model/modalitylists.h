#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

// One item of the modality list: its name, its colour code ("1" to "12"
// choose a background, empty for none) and whether it is a header row.
struct TModalityItem
{
    QString Text;
    QString Code;
    bool Header = false;

    // As the list shows it: the text, and " (" code ")" when there is a code.
    QString DisplayText() const;
};

// The three lists of analyse2.ini. Each line starts with its kind: "m="
// modality, "mi=" miasm, "up=" level of lesion. A modality that is empty or
// begins with "[" is a header; any other is split at its first "-" into the
// name and the colour code. Miasms and levels are never split.
class TModalityLists
{
public:
    // The kind numbers the analysis uses for the three lists.
    enum Kind { KindModality = 1, KindMiasm = 2, KindLevel = 3 };

    void Clear();
    void LoadModalityLists(QByteArrayView plain);
    void LoadText(QStringView text);

    QList<TModalityItem> ListMod;
    QStringList ModalityCodes;  // parallel to ListMod
    QStringList ListMiazm;
    QStringList ListUP;

    int HeaderCount() const;
    // No item in any of the three lists.
    bool IsEmpty() const;
    // The lines of text that begin with prefix, without it, in file order.
    static QStringList LinesWithPrefix(const QStringList &lines, const QString &prefix);
};
