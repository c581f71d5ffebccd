// A card folder: one card file, its reception file and the category list,
// in one input separated by FileSeparator lines. The cards are listed, saved
// back and listed again.
#include "fuzzsupport.h"

#include "cardfile/model/cardstore.h"
#include "cardfile/model/categories.h"

#include <QDir>

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Fuzz::init(false);
    QDir(Fuzz::scratch()).mkdir(QStringLiteral("Carts2"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QList<QByteArray> files = Fuzz::splitFiles(Fuzz::input(data, size), 3);
    const QString folder = Fuzz::scratch() + QStringLiteral("/Carts2");
    Fuzz::writeFile(QStringLiteral("Carts2/123456789.ini"), files[0]);
    Fuzz::writeFile(QStringLiteral("Carts2/123456789.dat"), files[1]);
    const QStringList categories = LoadCategories(Fuzz::writeFile(QStringLiteral("rubrica.cat"), files[2]));
    LoadLastCategory(categories, Fuzz::writeFile(QStringLiteral("rubrica.ini"), files[0]));

    for (int c = 0; c < categories.size() && c < 8; ++c) {
        CardList list;
        LoadCards(list, categories[c], categories, folder);
        for (const auto &card : list) {
            CardRowTexts(*card);
            const QStringList before = CardRowTexts(*card);
            const int receptions = card->Count();
            if (!SaveCard(*card, categories[c], folder))
                std::abort();
            // What was saved lists again, under the same category, unchanged.
            CardList again;
            LoadCards(again, categories[c], categories, folder);
            if (again.size() != 1 || CardRowTexts(*again.front()) != before || again.front()->Count() != receptions)
                std::abort();
        }
    }
    return 0;
}
