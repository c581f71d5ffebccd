// The classification reader on the whole Russian ICD-10: loading the file
// into the tree model and one search over every node. Prints "name: value"
// lines; times are medians of several runs, with the plain read of the same
// file as the baseline.
#include "readers/model/classification.h"
#include "readers/model/readerpack.h"
#include "readers/model/readertree.h"

#include "common/model/messages.h"

#include <QElapsedTimer>
#include <QFile>
#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

double medianMs(int runs, const std::function<void()> &work)
{
    QList<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        times.append(t.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void print(const char *name, double value)
{
    std::printf("%s: %.3f\n", name, value);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QFile tsv(QStringLiteral(SUITE_CORPUS_DIR "/mkb10.tsv"));
    if (!tsv.open(QIODevice::ReadOnly)) {
        std::printf("skipped: the corpus is not here\n");
        return 0;
    }
    QByteArray packed;
    QString error;
    if (!ReaderPack::classificationFromTsv(tsv.readAll(), &packed, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("icdviewdb.dat"));
    QFile out(path);
    out.open(QIODevice::WriteOnly);
    out.write(packed);
    out.close();

    const int runs = 9;
    const double readMs = medianMs(runs, [&] {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        volatile qsizetype n = f.readAll().size();
        (void)n;
    });
    TReaderTree tree;
    const double loadMs = medianMs(runs, [&] { LoadClassification(tree, path); });
    int found = 0;
    const double searchMs = medianMs(runs, [&] { found = int(tree.findContaining(QStringLiteral("гр")).size()); });

    print("icd_nodes", tree.nodeCount());
    print("icd_file_kib", packed.size() / 1024.0);
    print("icd_read_ms", readMs);
    print("icd_load_ms", loadMs);
    print("icd_load_goal_ms", 100);
    print("icd_load_vs_read", loadMs / std::max(readMs, 1e-3));
    print("icd_search_gr_results", found);
    print("icd_search_ms", searchMs);
    print("icd_search_goal_ms", 20);
    print("icd_search_vs_read", searchMs / std::max(readMs, 1e-3));
    return 0;
}
