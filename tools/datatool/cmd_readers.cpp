// Commands of the three readers: packing their data files from readable
// sources, dumping a reader file, and the readers' part of the demo folder.
#include "datatool.h"

#include "readers/model/readerfile.h"
#include "readers/model/readerpack.h"

#include "common/model/cp1251.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Dispatches on the reader name. mmpure and book write two files: the data to out and the sections
// beside it under the same complete base name, so "x/mmpuredb.dat" also gives "x/mmpuredb.ndx" and
// "x/a.b.dat" gives "x/a.b.ndx".
bool packFiles(const QString &kind, const QString &src, const QString &out, QString *error, QStringList *warnings)
{
    if (kind == QLatin1String("icdview")) {
        QFile f(src);
        if (!f.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("cannot read \"") + src + QStringLiteral("\": ") + f.errorString();
            return false;
        }
        QByteArray bytes;
        // Nothing is written unless the conversion succeeds; warnings are collected either way.
        return ReaderPack::classificationFromTsv(f.readAll(), &bytes, error, warnings)
               && ReaderPack::writeFile(out, bytes, error);
    }
    if (kind == QLatin1String("mmpure")) {
        QByteArray data, sections;
        const QFileInfo fi(out);
        // The data file is written before the sections; if the .ndx write fails, the .dat already
        // written stays.
        return ReaderPack::encyclopediaFromFolder(src, &data, &sections, error, warnings)
               && ReaderPack::writeFile(out, data, error)
               && ReaderPack::writeFile(fi.path() + u'/' + fi.completeBaseName() + QStringLiteral(".ndx"), sections,
                                        error);
    }
    if (kind == QLatin1String("book")) {
        QByteArray data, sections;
        const QFileInfo fi(out);
        return ReaderPack::bookFromFile(src, &data, &sections, error, warnings) && ReaderPack::writeFile(out, data, error)
               && ReaderPack::writeFile(fi.path() + u'/' + fi.completeBaseName() + QStringLiteral(".ndx"), sections,
                                        error);
    }
    if (kind == QLatin1String("pelmar")) {
        QByteArray bytes;
        // The handbook is a single file with no .ndx.
        return ReaderPack::handbookFromFolder(src, &bytes, error, warnings) && ReaderPack::writeFile(out, bytes, error);
    }
    *error = QStringLiteral("unknown reader \"") + kind + QStringLiteral("\" (icdview, mmpure, pelmar, book)");
    return false;
}

// The same text serves as the usage message and as the command's registered description.
QString packUsage()
{
    return QStringLiteral("pack-reader icdview SRC.tsv OUT | pack-reader mmpure SRCDIR OUT | pack-reader pelmar SRCDIR OUT | "
                          "pack-reader book SRC.txt OUT");
}

// Builds one program's files; OUT of mmpure also gets its ".ndx" beside it.
// Characters the code page cannot hold are reported on standard error; the
// file is written all the same, with "?" in their place.
bool pack(const QString &kind, const QString &src, const QString &out, QString *error)
{
    QStringList warnings;
    // The warnings are printed even when packing fails, after the attempt and before the error
    // itself.
    const bool ok = packFiles(kind, src, out, error, &warnings);
    for (const QString &w : std::as_const(warnings))
        PrintErr(QStringLiteral("datatool: pack-reader: warning: ") + w + u'\n');
    return ok;
}

int packCommand(const QStringList &args)
{
    if (args.size() != 3) {
        PrintErr(QStringLiteral("usage: datatool ") + packUsage() + u'\n');
        return 1;
    }
    QString error;
    if (!pack(args[0], args[1], args[2], &error)) {
        PrintErr(QStringLiteral("datatool: pack-reader: ") + error + u'\n');
        return 1;
    }
    return 0;
}

// One line per record: field 1, field 3 and the text, tab-separated.
int dumpCommand(const QStringList &args)
{
    if (args.size() != 1) {
        PrintErr(QStringLiteral("usage: datatool dump-reader FILE\n"));
        return 1;
    }
    // The kind is taken from the extension, case-insensitively, and is used only to word the error
    // text.
    const QString kind = args[0].endsWith(QLatin1String(".ndx"), Qt::CaseInsensitive) ? TReaderFile::sectionsKind()
                                                                                       : TReaderFile::dataKind();
    TReaderFile file;
    // If open fails, no record is read and the status check below reports it; a failure while
    // reading ends next(), and lines already printed stay printed.
    if (file.open(args[0]) == TReaderFile::Status::Ok) {
        TReaderRecord r;
        QString out;
        while (file.next(r)) {
            // Each line is printed as soon as its record is read; the record text is decoded from
            // code page 1251.
            out = QString::number(r.field1) + u'\t' + QString::number(r.field3) + u'\t' + Cp1251::decode(r.text) + u'\n';
            PrintOut(out);
        }
    }
    if (file.status() != TReaderFile::Status::Ok) {
        PrintErr(file.errorText(kind) + u'\n');
        return 1;
    }
    return 0;
}

bool demoStep(const QString &kind, const QString &src, const QString &outFile, const QString &demoDir,
              const QString &outDir, QString *error)
{
    // src is taken relative to the demo folder and outFile relative to the output folder.
    return pack(kind, QDir(demoDir).filePath(src), QDir(outDir).filePath(outFile), error);
}

// The books and tables of the remedy comparison: each demo/coupling/<name>.txt
// becomes <name>.dat and <name>.ndx.
bool demoBooks(const QString &demoDir, const QString &outDir, QString *error)
{
    const QDir src(QDir(demoDir).filePath(QStringLiteral("coupling")));
    // Only .txt files are taken, in name order; an empty folder is an error.
    const QStringList files = src.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name);
    if (files.isEmpty()) {
        *error = QStringLiteral("no books in \"") + src.path() + u'"';
        return false;
    }
    // Each book goes through pack's book branch, so it also gets its .ndx; the first failure stops
    // the loop, and books already written stay.
    for (const QString &f : files)
        if (!pack(QStringLiteral("book"), src.filePath(f),
                  QDir(outDir).filePath(QFileInfo(f).completeBaseName() + QStringLiteral(".dat")), error))
            return false;
    return true;
}

} // namespace

DATATOOL_REGISTER(DatatoolCommand{QStringLiteral("pack-reader"), packUsage(), packCommand})
DATATOOL_REGISTER(DatatoolCommand{QStringLiteral("dump-reader"), QStringLiteral("dump-reader FILE"), dumpCommand})
DATATOOL_REGISTER(DemoStep{60, QStringLiteral("readers: classification"),
                           [](const QString &d, const QString &o, QString *e) {
                               // Steps 60 to 62 each pack one reader's demo source through
                               // demoStep.
                               return demoStep(QStringLiteral("icdview"), QStringLiteral("readers/icdview.tsv"),
                                               QStringLiteral("icdviewdb.dat"), d, o, e);
                           }})
DATATOOL_REGISTER(DemoStep{61, QStringLiteral("readers: encyclopedia"),
                           [](const QString &d, const QString &o, QString *e) {
                               return demoStep(QStringLiteral("mmpure"), QStringLiteral("readers/mmpure"),
                                               QStringLiteral("mmpuredb.dat"), d, o, e);
                           }})
DATATOOL_REGISTER(DemoStep{62, QStringLiteral("readers: handbook"),
                           [](const QString &d, const QString &o, QString *e) {
                               return demoStep(QStringLiteral("pelmar"), QStringLiteral("readers/pelmar"),
                                               QStringLiteral("pelmardb.dat"), d, o, e);
                           }})
DATATOOL_REGISTER(DemoStep{63, QStringLiteral("comparison books"), demoBooks})
