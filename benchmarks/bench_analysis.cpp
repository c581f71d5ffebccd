// The analysis window on a large visit: 2,000 questioning rows over the 34
// fixed sections, most of them marked with modalities, miasms and a level of
// lesion. Measures opening the window for the visit (loading, laying out and
// the first paint) and one tick (a modality ticked for the current row, and a
// click on a picture of the grouped list, each with its repaint), against
// decoding the visit's stored questioning in the same run. Runs offscreen.
// Prints "name: value" lines; times are medians of several runs.
#include "benchtiming.h"

#include "analysis/ui/analysislist.h"
#include "analysis/ui/formanalyse.h"
#include "analysis/ui/quesgridview.h"

#include "analysis/model/analysisdata.h"
#include "analysis/model/fixedsections.h"
#include "analysis/model/quesgrid.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

constexpr int Rows = 2000;
constexpr int Modalities = 40;

QString lists()
{
    QString text = QStringLiteral("m=[ПОГОДА]\r\n");
    for (int i = 0; i < Modalities; ++i)
        text += QStringLiteral("m=модальность номер %1-%2\r\n").arg(i).arg(i % 12 + 1);
    text += QStringLiteral("mi=псора\r\nmi=сикоз\r\nmi=сифилис\r\nup=функциональный\r\nup=органный\r\n");
    return text;
}

// The stored questioning: rows spread over the sections, texts of a few
// words, some long enough to wrap; and an ANALYSE2 record per row.
void visit(QString *quesFull, TDinArray *analyse2)
{
    TDinArray sections(FixedSections::Count);
    for (int r = 0; r < Rows; ++r) {
        const int s = r % FixedSections::Count;
        QString line = QStringLiteral("Симптом %1: боль жгучая, хуже ночью").arg(r);
        if (r % 5 == 0)
            line += QStringLiteral(", отдает в плечо и лопатку, сопровождается тошнотой и слабостью");
        if (r % 3 == 0)
            line += QStringLiteral("/хуже от холода");
        sections[s] += (sections[s].isEmpty() ? QString() : QStringLiteral("\r\n")) + line;
    }
    *quesFull = TQuesGrid::EncodeField(sections);
    // The records follow the symptom rows top to bottom: section by section.
    analyse2->clear();
    for (int s = 0; s < FixedSections::Count; ++s)
        for (int r = s; r < Rows; r += FixedSections::Count) {
            if (r % 4 == 3) {
                *analyse2 << QString();
                continue;
            }
            const QString mods = QStringLiteral("модальность номер %1|1|2|1,модальность номер %2")
                                     .arg(r % Modalities)
                                     .arg((r * 7 + 3) % Modalities);
            *analyse2 << mods + QStringLiteral("/псора/органный");
        }
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TAnalysisData data;
    data.Modalities.LoadText(lists());
    TFormAnalyse form(data);
    form.resize(1240, 860);

    QString stored;
    TDinArray analyse2;
    visit(&stored, &analyse2);
    TQuesGrid ques;
    ques.LoadField(stored);
    TAnalysisFields fields;
    fields.Analyse2 = analyse2;

    const double decode = MedianMs(7, [&] {
        TQuesGrid g;
        g.LoadField(stored);
    });
    // Opening: load, show, lay out and paint; the window is hidden between runs.
    const double open = MedianMs(5, [&] {
        form.LoadAnalysis(ques, fields, 1);
        form.show();
        QApplication::processEvents();
        form.repaint();
        form.hide();
    });
    form.LoadAnalysis(ques, fields, 1);
    form.show();
    QApplication::processEvents();
    // A row near the end, so that the grouped list is long above it.
    const int row = form.Grid()->LastSymptomRow() - 3;
    form.Grid()->Select(row);
    QApplication::processEvents();
    int item = 1;
    const double tick = MedianMs(9, [&] {
        form.ToggleItem(1, item);
        QApplication::processEvents();
        form.repaint();
        item = item % Modalities + 1;
    });
    // The same tick painting only what the window itself marks as changed,
    // as it does on screen (the figure above repaints the whole window).
    const double tickOwn = MedianMs(9, [&] {
        form.ToggleItem(1, item);
        QApplication::processEvents();
        item = item % Modalities + 1;
    });
    // A click on the class picture of a symptom of the grouped list.
    int grouped = 0;
    while (grouped < form.ListMRes1->count() && form.ListMRes1->IsHeader(grouped))
        ++grouped;
    const double picture = MedianMs(9, [&] {
        form.GroupedClicked(grouped, TAnalysisList::PictureA + 2);
        QApplication::processEvents();
        form.repaint();
    });
    std::printf("questioning_rows: %d\n", Rows);
    std::printf("grouped_rows: %d\n", int(form.ListMRes1->count()));
    std::printf("decode_questioning_ms: %.3f\n", decode);
    std::printf("open_analysis_ms: %.3f\n", open);
    std::printf("tick_modality_ms: %.3f\n", tick);
    std::printf("tick_modality_own_updates_ms: %.3f\n", tickOwn);
    std::printf("click_picture_ms: %.3f\n", picture);
    std::printf("open_over_decode: %.2f\n", open / decode);
    std::printf("tick_over_decode: %.2f\n", tick / decode);
    std::printf("click_over_decode: %.2f\n", picture / decode);
    return 0;
}
