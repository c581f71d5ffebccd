// The readers' file work. RTF articles (generated here): an article that
// never closes, read from an encyclopedia file, and long tables, each against
// reading the same bytes. Then, when the test corpus is there, the
// classification reader on the whole Russian ICD-10: loading the file into the
// tree model and one search over every node. Also an article with large
// pictures against decoding one of them. Prints "name: value" lines;
// times are medians of several runs, with the plain read of the same file as
// the baseline.
#include "benchtiming.h"

#include "readers/model/classification.h"
#include "readers/model/encyclopedia.h"
#include "readers/model/readerfilewriter.h"
#include "readers/model/readerpack.h"
#include "readers/model/readertree.h"

#include "common/model/messages.h"
#include "common/model/rtfreader.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTextBlock>
#include <QTemporaryDir>
#include <QTextDocument>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

void print(const char *name, double value)
{
    std::printf("%s: %.3f\n", name, value);
}

double readBytesMs(const QString &path)
{
    return MedianMs(5, [&] {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        volatile qsizetype n = f.readAll().size();
        (void)n;
    });
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
}

QByteArray tableRtf(int rows)
{
    QByteArray rtf = "{\\rtf1\\ansi ";
    for (int r = 0; r < rows; ++r)
        rtf += "\\trowd\\cellx2000\\cellx4000\\pard\\intbl row " + QByteArray::number(r) + "\\cell value\\cell\\row\n";
    return rtf + "\\pard end\\par}";
}

// An encyclopedia article of 40 MB that never closes, and RTF tables of 10,000
// and 50,000 rows.
void rtfBenchmarks(const QTemporaryDir &dir)
{
    QByteArray body = "{\\rtf1\\ansi\\ansicpg1251 ";
    const QByteArray line = "{\\b word} word \\'e0\\'e1 word word word word word word\\par\n";
    while (body.size() < 40 * 1024 * 1024)
        body += line;
    QList<TReaderRecord> entries{TReaderRecord{0, "A", 0}};
    entries[0].field3 = qint32(TReaderFileWriter::indexSize(entries));
    const QString book = dir.filePath(QStringLiteral("mmpuredb.dat"));
    writeFile(book, TReaderFileWriter::indexPart(entries) + TReaderFileWriter::block(0, body));
    const double readMs = readBytesMs(book);
    TEncyclopedia encyclopedia;
    encyclopedia.load(book, dir.filePath(QStringLiteral("none.ndx")));
    qsizetype got = 0;
    const double scanMs = MedianMs(3, [&] {
        QByteArray rtf;
        QString error;
        encyclopedia.readArticle(0, &rtf, &error);
        got = rtf.size();
    });
    print("rtf_unclosed_mib", body.size() / 1048576.0);
    print("rtf_unclosed_read_article_mib", got / 1048576.0);
    print("rtf_unclosed_read_bytes_ms", readMs);
    print("rtf_unclosed_read_article_ms", scanMs);
    print("rtf_unclosed_read_article_vs_read", scanMs / std::max(readMs, 1e-3));

    double perRow[2] = {0, 0};
    const int sizes[2] = {10000, 50000};
    for (int k = 0; k < 2; ++k) {
        const QString path = dir.filePath(QStringLiteral("table%1.rtf").arg(sizes[k]));
        writeFile(path, tableRtf(sizes[k]));
        const double tableReadMs = readBytesMs(path);
        const double parseMs = MedianMs(3, [&] {
            QFile f(path);
            f.open(QIODevice::ReadOnly);
            QTextDocument doc;
            TRtfReader::read(f.readAll(), &doc);
        });
        perRow[k] = parseMs / sizes[k];
        const QByteArray name = "rtf_table_" + QByteArray::number(sizes[k] / 1000) + "k_rows";
        print(QByteArray(name + "_read_bytes_ms").constData(), tableReadMs);
        print(QByteArray(name + "_parse_ms").constData(), parseMs);
        print(QByteArray(name + "_parse_vs_read").constData(), parseMs / std::max(tableReadMs, 1e-3));
    }
    // 1 when the time per row does not grow with the table.
    print("rtf_table_per_row_50k_vs_10k", perRow[1] / std::max(perRow[0], 1e-9));
}

// An article with 8 pictures of 4000 x 4000 pixels drawn at 300 x 200, each
// a PNG of a few dozen KB: reading it against decoding one of them at full
// size, and the pixels the document keeps against those of one full picture.
void rtfPictureBenchmarks()
{
    const int side = 4000;
    QImage picture(side, side, QImage::Format_RGB32);
    picture.fill(Qt::white);
    for (int y = 0; y < side; y += 50)
        for (int x = 0; x < side; ++x)
            picture.setPixel(x, y, qRgb(0, 0, 200));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    picture = QImage();
    QByteArray rtf = "{\\rtf1\\ansi ";
    for (int i = 0; i < 8; ++i)
        rtf += "text\\par{\\pict\\pngblip\\picwgoal4500\\pichgoal3000 " + png.toHex() + "}\\par\n";
    rtf += "}";
    const double decodeMs = MedianMs(3, [&] {
        QImage full;
        full.loadFromData(png, "PNG");
    });
    qint64 kept = 0;
    const double parseMs = MedianMs(3, [&] {
        QTextDocument doc;
        TRtfReader::read(rtf, &doc);
        kept = 0;
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it)
                if (it.fragment().charFormat().isImageFormat()) {
                    const QImage image = doc.resource(QTextDocument::ImageResource,
                                                      QUrl(it.fragment().charFormat().toImageFormat().name()))
                                             .value<QImage>();
                    kept += qint64(image.width()) * image.height();
                }
    });
    print("rtf_pictures_png_kib", png.size() / 1024.0);
    print("rtf_pictures_8_parse_ms", parseMs);
    print("rtf_pictures_one_full_decode_ms", decodeMs);
    print("rtf_pictures_8_parse_vs_one_full_decode", parseMs / std::max(decodeMs, 1e-3));
    // Kept pixels of all 8 against those of one picture decoded whole.
    print("rtf_pictures_8_kept_vs_one_full", double(kept) / (double(side) * side));
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir rtfDir;
    rtfBenchmarks(rtfDir);
    rtfPictureBenchmarks();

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
    const double readMs = MedianMs(runs, [&] {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        volatile qsizetype n = f.readAll().size();
        (void)n;
    });
    TReaderTree tree;
    const double loadMs = MedianMs(runs, [&] { LoadClassification(tree, path); });
    int found = 0;
    const double searchMs = MedianMs(runs, [&] { found = int(tree.findContaining(QStringLiteral("гр")).size()); });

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
