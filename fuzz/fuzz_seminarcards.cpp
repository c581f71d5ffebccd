// The handbook's seminar card files: listed from a folder, read, written back
// with changed fields and read again.
#include "fuzzsupport.h"

#include "handbook/model/handbookcards.h"

#include "common/model/inifile.h"

#include <QDir>

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Fuzz::init(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = Fuzz::input(data, size).toByteArray();
    const QString folder = Fuzz::scratch() + QStringLiteral("/Carts");
    QDir().mkpath(folder);
    Fuzz::writeFile(QStringLiteral("Carts/100000001.ini"), bytes);

    THandbookCards cards;
    cards.SetFolder(folder);
    cards.LoadHandbookCards(QStringLiteral("1"));
    for (int row = 0; row < cards.rowCount(); ++row)
        for (int column = 0; column < THandbookCards::ColumnCount; ++column)
            cards.CellText(row, column);
    cards.sort(THandbookCards::ColAlDiag);
    cards.FindNext(-1, QStringLiteral("иван"), {});

    // Fields read from any file, written back, read the same; so do notes
    // with line breaks of every kind.
    IniFile ini;
    ini.parse(bytes);
    THandbookCartItem card;
    THandbookCards::ReadCard(ini, card);
    card.Note2 = THandbookCards::NoteToStored(QStringLiteral("a\r\nb\n\nc\r"));
    THandbookCards::WriteCard(ini, card);
    IniFile again;
    again.parse(ini.serialize());
    THandbookCartItem back;
    THandbookCards::ReadCard(again, back);
    // A line break inside a value can only be stored escaped.
    const auto stored = [](QString v) {
        return v.replace(QStringLiteral("\r\n"), QStringLiteral("\\n"))
            .replace(u'\r', QStringLiteral("\\n"))
            .replace(u'\n', QStringLiteral("\\n"));
    };
    if (again.readString(QStringLiteral("DESCRIPTION"), QStringLiteral("INDEX")) != QStringLiteral("1")
        || back.Num != stored(card.Num) || back.Fio != stored(card.Fio) || back.AlDiag != stored(card.AlDiag)
        || back.Note1 != stored(card.Note1) || THandbookCards::StoredToNote(back.Note2) != QStringLiteral("a\nb\n\nc\n"))
        std::abort();
    return 0;
}
