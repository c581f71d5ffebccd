// The Word export of a patient's card with 20 repertorized receptions,
// against writing the same bytes to the disk. The repertory is generated:
// 400 rubrics with 40 to 120 remedies each out of 600, on both pages; every
// reception chooses 10 rubrics on each page, so each of its two tables has
// a few hundred remedy rows. "bench_office OUT.docx" keeps the document.
// Then the analysis export of a long questioning: 34 sections of 60
// symptoms, each marked with two of 30 modalities, and 30 complexes of 20
// rows, against writing its bytes.
#include "cardfile/model/cardexport.h"

#include "analysis/model/analysis1.h"
#include "analysis/model/analysisexport.h"
#include "analysis/model/modalitylists.h"
#include "analysis/model/quesgrid.h"
#include "repertory/model/repertoryset.h"

#include "common/model/cp1251.h"
#include "common/model/officebridge.h"
#include "common/model/safewrite.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

void print(const char *name, double value, int decimals = 2)
{
    std::printf("%s: %.*f\n", name, decimals, value);
}

// Builds a repertory text in CP1251: one "###" section record with H=0, then 400 rubric records
// with H=1. Each rubric has a P= line of comma-separated remedy names and an I= line with one
// grade digit per remedy, in the same order. The seeded generator makes each run produce the same
// book.
QByteArray generateRepertory(QRandomGenerator &rng)
{
    QByteArray out = "###\r\nC=<B>" + Cp1251::encode(QStringLiteral("РАЗДЕЛ")) + "\r\nH=0\r\n";
    for (int i = 0; i < 400; ++i) {
        QList<int> picks;
        // bounded(81) gives 0 to 80, so each rubric has 40 to 120 remedies.
        const int n = 40 + int(rng.bounded(81));
        // Duplicate draws are thrown away, so the names are distinct. The loop always ends because
        // at most 120 of the 600 numbers are wanted.
        while (picks.size() < n) {
            const int r = int(rng.bounded(600));
            if (!picks.contains(r))
                picks << r;
        }
        QByteArray remedies, grades;
        for (int r : std::as_const(picks)) {
            if (!remedies.isEmpty())
                remedies += ", ";
            // The grade picks how the name is marked: 4 is upper case, 3 has a <B> prefix, 2 has
            // <I>, and 1 is plain. For example, r=17 with g=3 gives "<B>rem17.", and the digit '3'
            // is appended to grades.
            const int g = 1 + int(rng.bounded(4));
            const QByteArray name = "rem" + QByteArray::number(r) + '.';
            remedies += g == 4 ? name.toUpper() : g == 3 ? "<B>" + name : g == 2 ? "<I>" + name : name;
            grades += char('0' + g);
        }
        out += "###\r\nC=" + Cp1251::encode(QStringLiteral("рубрика ")) + QByteArray::number(i) + "\r\nH=1\r\nP="
            + remedies + "\r\nI=" + grades + "\r\n";
    }
    return out;
}

// Best of three: the export's time and that of writing its bytes.
template<typename Export>
void timeExport(const QString &target, Export exportOnce, QByteArray &bytes, double &exportMs, double &writeMs)
{
    // Both minimums start huge, so the first run's times replace them. Each figure ends as the
    // best of three runs.
    exportMs = writeMs = 1e300;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer t;
        t.start();
        // The export's time includes one write of the bytes it just produced. exportOnce assigns
        // the same QByteArray passed here as bytes, so the write sees the fresh document. The
        // second, separately timed write makes the ratio compare export plus write against the
        // write alone.
        exportOnce();
        if (!WriteFileAtomic(target, bytes))
            std::printf("error: cannot write\n");
        exportMs = std::min(exportMs, double(t.nsecsElapsed()) / 1e6);
        t.restart();
        if (!WriteFileAtomic(target, bytes))
            std::printf("error: cannot write\n");
        writeMs = std::min(writeMs, double(t.nsecsElapsed()) / 1e6);
    }
}

// The analysis export of a long questioning; prints its figures.
void benchAnalysis(const QString &dir, QRandomGenerator &rng)
{
    TModalityLists lists;
    QString text;
    // Builds 30 "m=" lines; for i=13 the line is "модальность 13-2". The text then gets one mi=
    // line for each of "псора" and "сикоз" and one up= line.
    for (int i = 0; i < 30; ++i)
        text += QStringLiteral("m=модальность %1-%2\r\n").arg(i).arg(1 + i % 12);
    text += QStringLiteral("mi=псора\r\nmi=сикоз\r\nup=функциональный\r\n");
    lists.LoadText(text);
    TQuesGrid grid;
    TDinArray sections, marks, complexes;
    for (int s = 0; s < 34; ++s) {
        QStringList lines;
        // One mark string is appended per symptom line, in section order then row order, so marks
        // ends with 34 × 60 = 2040 entries. Each entry has two comma-separated modality fields
        // followed by "/псора/функциональный".
        for (int r = 0; r < 60; ++r) {
            lines << QStringLiteral("симптом %1 раздела %2, подробное описание жалобы/хуже вечером").arg(r).arg(s);
            marks << QStringLiteral("модальность %1|%2|0|1,модальность %3|1|0|%4/псора/функциональный")
                         .arg(rng.bounded(30))
                         .arg(rng.bounded(4))
                         .arg(rng.bounded(30))
                         .arg(rng.bounded(2));
        }
        sections << lines.join(QStringLiteral("\r\n"));
    }
    for (int i = 0; i < 30; ++i) {
        // Each complex is a header field followed by 20 "/"-separated rows, so the 30 complexes
        // have 600 rows in all.
        QString c = QStringLiteral("модальность %1/№ 1|1|0|верх&Голова&вечером&тошнота|+").arg(i);
        for (int r = 0; r < 20; ++r)
            c += QStringLiteral("/симптом комплекса %1|0|%2||").arg(r).arg(r % 3);
        complexes << c;
    }
    // The grid is filled before the analysis is built over it. RebuildGroupedList runs after both
    // SetAnalyse2 calls, so the grouped list it builds sees the marks and the complexes.
    grid.SectionsToGrid(sections);
    TAnalysis1 analysis(&grid, &lists);
    analysis.SetAnalyse2(marks);
    analysis.SetAnalyse2Sk(complexes);
    analysis.RebuildGroupedList();

    QByteArray bytes;
    auto exportOnce = [&] {
        TOfficeJob job;
        job.Template = QStringLiteral("Анализ.dot");
        job.WordFill = [&](TWordDocument &doc, TMessages &result, TJobProgress &progress) {
            FillAnalysisDocument(doc, result, progress, &analysis, false);
        };
        TSilentProgress progress;
        TMessages result;
        // Returns the document's bytes and reports failure through result. An error is printed but
        // does not stop the timing.
        bytes = RunOfficeJobSteps(job, QStringLiteral(SUITE_BIN_DIR), progress, result);
        if (!result.ErrorTitle.isEmpty())
            std::printf("error: %s\n", qPrintable(result.ErrorTitle + u' ' + result.ErrorDetails));
    };
    double exportMs, writeMs;
    timeExport(dir + QStringLiteral("/analysis.docx"), exportOnce, bytes, exportMs, writeMs);
    print("analysis grouped rows", double(analysis.Grouped().size()), 0);
    print("analysis document bytes", double(bytes.size()), 0);
    print("export analysis ms", exportMs);
    print("export analysis / write same bytes", exportMs / writeMs);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString templ = QStringLiteral(SUITE_BIN_DIR) + QStringLiteral("/Медкарта.dotx");
    // The export runs against the program folder in SUITE_BIN_DIR, so the run stops early when
    // this template is not there.
    if (!QFileInfo::exists(templ)) {
        std::printf("error: build the program folder first (no %s)\n", qPrintable(templ));
        return 1;
    }
    // One seeded generator feeds the repertories, the receptions' rubric picks and then
    // benchAnalysis. Because of this, the analysis marks depend on every draw made before them.
    QRandomGenerator rng(16);
    TRepertorySet reps;
    // The generator advances between pages, so each page gets a different repertory.
    for (int p = 0; p < TRepertorySet::PageCount; ++p) {
        reps.Page(p).Repertory.Load(generateRepertory(rng));
        reps.Page(p).Installed = true;
    }
    TCartItem card;
    card.Num = QStringLiteral("1");
    card.Fio = QStringLiteral("Тестова Анна Петровна");
    for (int k = 0; k < 20; ++k) {
        auto r = std::make_unique<TReceptionItem>();
        r->Date = QDate(2024, 1, 1).addDays(k * 14).toString(QStringLiteral("dd.MM.yyyy"));
        r->Time = QStringLiteral("10:00");
        // "\\n" puts the two characters backslash and n between the lines, not a newline.
        r->Complaint = QStringLiteral("Головная боль\\nТошнота по утрам\\nЗябкость");
        r->Anamnes = QStringLiteral("Болеет с детства\\nУхудшение весной");
        r->QuesFull = QStringLiteral("Раздражительность/хуже вечером||Давящая боль в виске");
        QStringList ids;
        // Each reception gets 10 ids per page, and the second page's ids carry a "t:" prefix. For
        // example, a draw of 57 on the second page gives "t:0*57*-1".
        for (int p = 0; p < 2; ++p)
            for (int i = 0; i < 10; ++i)
                ids << (p ? QStringLiteral("t:") : QString()) + QStringLiteral("0*%1*-1").arg(rng.bounded(400));
        r->Symps = ids.join(u';');
        r->Preps = QStringLiteral("Sulph.*30");
        card.append(std::move(r));
    }

    QByteArray bytes;
    int cells = 0;
    auto exportOnce = [&] {
        TOfficeJob job;
        job.Template = QStringLiteral("Медкарта.dot");
        job.WordFill = [&](TWordDocument &doc, TMessages &result, TJobProgress &progress) {
            FillCardDocument(doc, result, progress, &card, &reps);
        };
        TSilentProgress progress;
        TMessages result;
        bytes = RunOfficeJobSteps(job, QStringLiteral(SUITE_BIN_DIR), progress, result);
        if (!result.ErrorTitle.isEmpty())
            std::printf("error: %s\n", qPrintable(result.ErrorTitle + u' ' + result.ErrorDetails));
    };
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("card.docx"));
    double exportMs, writeMs;
    timeExport(target, exportOnce, bytes, exportMs, writeMs);
    // Done after timing, so it costs the export nothing. For each reception the case symptoms are
    // set from its own ids, and each page adds its result rows times its chosen rubrics to cells.
    for (int k = 0; k < card.Count(); ++k) {
        reps.SetCaseSymptoms(card.Receptions[size_t(k)]->Symps.split(u';'));
        for (int p = 0; p < 2; ++p)
            cells += reps.Page(p).Results().RowCount() * reps.Page(p).ChosenCount();
    }
    // bench_office OUT.docx keeps the document for a look.
    if (argc > 1)
        WriteFileAtomic(QString::fromLocal8Bit(argv[1]), bytes);
    print("grade cells", cells, 0);
    print("document bytes", double(bytes.size()), 0);
    print("write same bytes ms", writeMs);
    print("export card ms (goal <= 2000)", exportMs);
    print("export / write same bytes", exportMs / writeMs);
    // The analysis reuses the temporary folder and continues the same generator.
    benchAnalysis(dir.path(), rng);
    return 0;
}
