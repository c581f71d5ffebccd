// The handbook's start-up load: a scrambled catalogue of 100,000 items
// (generated here: chapters, articles and anchors with every key) read from
// the program folder, unscrambled in memory, parsed into the four trees and
// pruned, against reading the same file's bytes. Prints "name: value" lines;
// times are medians of several runs.
#include "benchtiming.h"

#include "handbook/model/handbookdata.h"

#include "common/model/cp1251.h"
#include "common/model/scramblefile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

// 100,000 items over the four sections: a level-1 chapter every 100 items,
// level-2 articles and level-3 anchors under them, a few excluded.
QByteArray catalogue(int items)
{
    QString text = QStringLiteral("[SETTINGS]\r\nFORMAT=2\r\n");
    static const char *const sections[] = {"[ATLAS]", "[MED]", "[MEDA]", "[LECT]"};
    int made = 0;
    for (int s = 0; s < 4 && made < items; ++s) {
        text += QString::fromLatin1(sections[s]) + QStringLiteral("\r\n");
        const int share = items / 4 + (s < items % 4 ? 1 : 0);
        for (int i = 0; i < share; ++i, ++made) {
            const int chapter = i / 100 + 1, article = (i % 100) / 10 + 1, anchor = i % 10;
            QString header;
            if (i % 100 == 0)
                header = QStringLiteral("[%1.]").arg(chapter);
            else if (anchor == 0 || i % 100 < 10)
                header = QStringLiteral("[%1.%2.]").arg(chapter).arg(article);
            else
                header = QStringLiteral("[%1.%2.%3.]").arg(chapter).arg(article).arg(anchor);
            text += header + QStringLiteral("\r\nCAPTION=Глава %1, статья %2, раздел %3\r\n").arg(chapter).arg(article).arg(anchor)
                + QStringLiteral("LINK=\\Литература\\статья%1.htm\r\nARTICLE=Якорь%2\r\nICON=%3\r\n")
                      .arg(chapter * 100 + article)
                      .arg(anchor)
                      .arg(i % 28);
            if (s == 3)
                text += QStringLiteral("CD=Диск %1\r\nSOUND=lecture%2_1.mp3\\nlecture%2_2.mp3\r\n").arg(chapter % 3 + 1).arg(i);
            if (i % 1000 == 999)
                text += QStringLiteral("UNUSED=1\r\n");
        }
    }
    return Cp1251::encode(text);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    QByteArray bytes = catalogue(100000);
    const qsizetype plainSize = bytes.size();
    ScrambleBytes(bytes, true);
    const QString path = dir.filePath(QStringLiteral("settings.dat"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return 1;
    }
    const double read = MedianMs(7, [&] {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        volatile qsizetype n = f.readAll().size();
        (void)n;
    });
    int nodes = 0;
    // The trees live on after each run: the program keeps them to its end,
    // so freeing them is no part of the load.
    std::vector<std::unique_ptr<THandbookData>> loaded;
    const double load = MedianMs(7, [&] {
        auto data = std::make_unique<THandbookData>();
        data->LoadHandbookData(dir.path());
        nodes = data->Atlas().nodeCount() + data->MedG().nodeCount() + data->MedA().nodeCount()
            + data->Lect().nodeCount();
        loaded.push_back(std::move(data));
    });
    std::printf("catalogue_items: %d\n", 100000);
    std::printf("catalogue_bytes: %lld\n", static_cast<long long>(plainSize));
    std::printf("nodes_after_pruning: %d\n", nodes);
    std::printf("read_bytes_ms: %.3f\n", read);
    std::printf("load_catalogue_ms: %.3f\n", load);
    std::printf("load_over_read: %.2f\n", load / read);
    return 0;
}
