#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>

// One section of an extended questioning: the head ("[" level "]" title) and
// the tail after the first "|": the sections of the targeted questioning that
// receive its symptoms, "|", the sections whose symptoms it takes.
struct TQuesLink
{
    QString Head;
    QString Tail;

    // Character 2 of the head: "1" to "4", the heading style.
    QString Level() const;
    // Characters 4 to 103 of the head.
    QString Title() const;
    // The section names of the to-list and the from-list, trimmed, empty ones dropped.
    QStringList ToList() const;
    QStringList FromList() const;
};

// The nine section-link tables of analyse_sinc.ini: "key=value" lines, the
// key naming the table (aVesterQuesPartsSinc, aPimQuesParts1Sinc to
// aPimQuesParts8Sinc), each line adding one section.
class TQuesLinks
{
public:
    static constexpr int TableCount = 9;
    static constexpr int VesterTable = 0;  // tables 1 to 8: the functions

    void Clear();
    void LoadQuesLinks(QByteArrayView plain);
    void LoadText(QStringView text);

    const QList<TQuesLink> &Table(int i) const;
    const QList<TQuesLink> &Vester() const { return Table(VesterTable); }
    // Function 0 to 7; an empty table for any other index.
    const QList<TQuesLink> &Pim(int function) const;

    static QString TableKey(int i);

private:
    std::array<QList<TQuesLink>, TableCount> m_tables;
};
