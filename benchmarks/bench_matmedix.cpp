// The materia-medica program on a generated book of 2,000 articles (about
// 40 MB of RTF), each with sub-sections: opening the module in the window and
// showing its first article, against reading the file's bytes; building the
// word index (time, and memory per byte of text); word searches over the
// whole book once the index is built. Prints "name: value" lines; times are
// medians of several runs.
#include "benchtiming.h"

#include "repertory/model/couplingmodel.h"
#include "repertory/model/materiabook.h"
#include "repertory/ui/formmatmedix.h"

#include "readers/model/readerpack.h"

#include "common/model/messages.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextEdit>

#include <cstdio>

namespace {

void print(const char *name, double value, int decimals = 3)
{
    std::printf("%s: %.*f\n", name, decimals, value);
}

// A vocabulary of made-up Russian-looking words, the same in every run.
QStringList vocabulary(int count)
{
    static const char16_t *const syllables[] = {u"ка", u"ро", u"ти", u"на", u"ле", u"му", u"зо", u"пе", u"ви", u"ша",
                                                u"до", u"ре", u"мо", u"лу", u"ст", u"ин", u"ов", u"ая", u"ен", u"ёж"};
    QRandomGenerator rng(7);
    QStringList words;
    while (words.size() < count) {
        QString w;
        const int n = 2 + int(rng.bounded(3));
        for (int i = 0; i < n; ++i)
            w += QString::fromUtf16(syllables[rng.bounded(20)]);
        words << w;
    }
    return words;
}

// One article of about `chars` characters of text in eight sub-sections.
QString article(int number, const QStringList &words, QRandomGenerator &rng, int chars)
{
    QString text = QStringLiteral("# REMEDIUM ") + QString::number(number) + u'\n';
    static const char16_t *const parts[] = {u"Общее", u"Психика", u"Голова", u"Глаза",
                                            u"Желудок", u"Кожа", u"Сон", u"Модальности"};
    for (const char16_t *part : parts) {
        text += QStringLiteral("## ") + QString::fromUtf16(part) + u'\n';
        for (int p = 0; p < 4; ++p) {
            QString para;
            while (para.size() < chars / 32) {
                // Common words often, rare ones seldom, as in real text.
                const int r = int(rng.bounded(words.size()));
                para += words[(r * r) / words.size()] + (rng.bounded(12) == 0 ? QStringLiteral(", ") : QStringLiteral(" "));
            }
            if (rng.bounded(5) == 0)
                para += QStringLiteral("**страх смерти** ночью ");
            text += para + QStringLiteral(".\n\n");
        }
    }
    return text;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString src = dir.filePath(QStringLiteral("book.txt"));
    const QString path = dir.filePath(QStringLiteral("setwik.dat"));
    {
        const QStringList words = vocabulary(20000);
        QRandomGenerator rng(11);
        QFile f(src);
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        for (int i = 0; i < 2000; ++i)
            f.write(article(i, words, rng, 5000).toUtf8());
    }
    QByteArray data, index;
    QString error;
    if (!ReaderPack::bookFromFile(src, &data, &index, &error) || !ReaderPack::writeFile(path, data, &error)
        || !ReaderPack::writeFile(TCouplingModel::IndexPathOf(path), index, &error)) {
        std::printf("error: %s\n", qPrintable(error));
        return 1;
    }
    print("book MB", double(data.size()) / 1e6, 1);
    print("articles", 2000, 0);

    const double readMs = MedianMs(5, [&] {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        volatile qsizetype n = f.readAll().size();
        (void)n;
    });
    print("read file ms (baseline)", readMs);

    // Opening the module in the window and painting its first article.
    TFormMatMedix form;
    form.resize(1000, 700);
    form.show();
    const double openMs = MedianMs(5, [&] {
        form.OpenModule(QStringLiteral("Материа медика Сетвика"), path, QString());
        form.MainView()->viewport()->grab();
    });
    form.WaitForIndex();
    print("open + first article ms", openMs);
    print("open + first article / read file", openMs / readMs);
    print("open + first article / 300 ms goal", openMs / 300.0);

    // The background index, built here on this thread for its time.
    TMateriaBook book;
    book.Open(path, &error);
    std::shared_ptr<const TBookWordIndex> built;
    QElapsedTimer t;
    t.start();
    built = TMateriaBook::BuildIndex(book.IndexInput());
    const double buildMs = t.nsecsElapsed() / 1e6;
    print("index build ms", buildMs, 0);
    print("index build / read file", buildMs / readMs, 1);
    print("text MB", double(built->TextBytes()) / 1e6, 1);
    print("index bytes per text byte (text included)", double(built->MemoryUsed()) / double(built->TextBytes()));
    print("index bytes per RTF byte", double(built->MemoryUsed()) / double(data.size()));
    book.SetIndex(built);

    double slowest = 0;
    for (const QString &q : {QStringLiteral("страх"), QStringLiteral("ка"), QStringLiteral("\"страх смерти\" ночью"),
                             QStringLiteral("кароти -страх"), QStringLiteral("\"кати на\"")}) {
        int found = 0;
        const double ms = MedianMs(5, [&] { found = int(book.Search(q).size()); });
        std::printf("word search ms (%s): %.3f\n", q.toUtf8().constData(), ms);
        std::printf("word search found (%s): %d\n", q.toUtf8().constData(), found);
        slowest = std::max(slowest, ms);
    }
    print("word search ms, slowest query", slowest);
    print("word search slowest / 200 ms goal", slowest / 200.0);
    return 0;
}
