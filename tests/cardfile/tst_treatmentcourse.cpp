// The course of treatment: the model read from the visits, the painter that
// draws it, and datatool's "course" command.

#include "cardfile/model/cardstore.h"
#include "cardfile/model/categories.h"
#include "cardfile/model/courseexport.h"
#include "cardfile/model/coursepainter.h"
#include "cardfile/model/receptiondata.h"
#include "cardfile/model/treatmentcourse.h"

#include "analysis/model/fixedsections.h"
#include "analysis/model/followup.h"
#include "analysis/model/quesgrid.h"

#include "repertory/model/chartexport.h"

#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// One recorded symptom: section name, text, stored state text.
struct Sym
{
    QString section, text, state;
};

// A follow-up field (state mode) as the windows store it.
QString field(const QList<Sym> &syms)
{
    // One string per fixed section, at the index FixedSections::IndexOfName gives; several
    // symptoms of the same section are joined with CRLF into that one string.
    TDinArray sections(FixedSections::Count);
    for (const Sym &s : syms) {
        const int k = FixedSections::IndexOfName(s.section);
        // Every section name passed in by the tests must be one of the fixed sections.
        Q_ASSERT(k >= 0);
        QString &sec = sections[k];
        if (!sec.isEmpty())
            sec += u"\r\n"_s;
        // An empty state leaves the text bare; otherwise {"Голова", "Головная боль", "Усилился"}
        // is written as "Головная боль/Усилился/".
        sec += s.state.isEmpty() ? s.text : s.text + u'/' + s.state + u'/';
    }
    TQuesGrid grid;
    // The section strings go through TQuesGrid, so the returned field has whatever layout the grid
    // writes rather than a hand-made one.
    grid.SectionsToGrid(sections, true);
    return grid.FieldText(true);
}

// A real visit of kind '1' at a fixed time. Preps is stored as "Remedy*potency" entries joined by
// ';' (as in "Calc.*200;Lyc."); leaving it empty means the visit prescribes nothing.
TReceptionItem visit(const QString &date, const QString &preps = {})
{
    TReceptionItem r;
    r.Date = date;
    r.Time = u"10:00"_s;
    r.Kind = u'1';
    r.Preps = preps;
    return r;
}

TReceptionItem planned(const QString &date)
{
    TReceptionItem r = visit(date);
    r.Planned = true;
    return r;
}

// Each entry becomes a diary record dated by its first member, with an empty middle field and the
// follow-up field built from its symptoms, encoded as the DailyInfo text of a visit.
QString diary(const QList<QPair<QString, QList<Sym>>> &entries)
{
    QList<FollowUp::TDiaryEntry> list;
    for (const auto &e : entries)
        list << FollowUp::TDiaryEntry{e.first, QString(), field(e.second)};
    return FollowUp::EncodeDailyInfo(list);
}

// The pointers refer into the caller's list, so that list must stay alive and unchanged for as
// long as they are used.
std::vector<const TReceptionItem *> pointers(const QList<TReceptionItem> &visits)
{
    std::vector<const TReceptionItem *> out;
    for (const TReceptionItem &r : visits)
        out.push_back(&r);
    return out;
}

// Every cell as "text@dd.MM:state:source:days", rows in section order.
QStringList describe(const TTreatmentCourse &course)
{
    QStringList out;
    for (const TTreatmentCourse::Row &row : course.Rows())
        for (const TTreatmentCourse::Cell &c : row.Cells)
            out << row.Text + u'@' + c.Date.toString(u"dd.MM"_s) + u':' + FollowUp::StateName(c.State) + u':' +
                       QString::number(c.From) + u':' + QString::number(c.Days);
    return out;
}

// A prescribing visit, the diary kept on it, and the following visit's
// primary reaction and comparison.
QList<TReceptionItem> oneCycle()
{
    // The complaint stores a backslash-n escape; the rendering test expects the visit tooltip to
    // show it as a real line break.
    TReceptionItem v1 = visit(u"10.01.2026"_s, u"Sulph.*30"_s);
    v1.Complaint = u"Головная боль по утрам\\nЗуд кожи"_s;
    // Both diary entries belong to the 10.01 prescription, so their cells fall 5 and 15 days after
    // it.
    v1.DailyInfo =
        diary({{u"15.01.2026"_s, {{u"Голова"_s, u"Головная боль"_s, u"Усилился"_s}}},
               {u"25.01.2026"_s,
                {{u"Голова"_s, u"Головная боль"_s, u"Уменьшился"_s}, {u"Кожа"_s, u"Зуд"_s, u"Появился"_s}}}});
    // The three fields appear in the expected cells as sources 0, 1 and 2. All of their cells fall
    // on 01.02, which is 22 days after 10.01.
    TReceptionItem v2 = visit(u"01.02.2026"_s);
    v2.Analyse1Do1 = field({{u"Голова"_s, u"Головная боль"_s, u"Усилился"_s}});
    v2.Analyse1Do2 = field({{u"Голова"_s, u"Головная боль"_s, u"Уменьшился"_s}});
    v2.Analyse1Do3 = field({{u"Голова"_s, u"Головная боль"_s, u"Остался"_s}, {u"Кожа"_s, u"Сыпь"_s, u"Появился"_s}});
    return {v1, v2};
}

} // namespace

// Declaring the metatype lets QTest::addColumn and QFETCH carry a list of visits as test data.
Q_DECLARE_METATYPE(QList<TReceptionItem>)

class TestTreatmentCourse : public QObject
{
    Q_OBJECT
    const QString binDir = QStringLiteral(SUITE_BIN_DIR);

private slots:
    void model_data();
    void model();
    void rowOrder();
    void prescriptionText_data();
    void prescriptionText();
    void rendering_data();
    void rendering();
    void emptyPatient();
    // Runs the built datatool program from SUITE_BIN_DIR against a card folder that the test
    // writes itself.
    void datatoolCourse();
};

void TestTreatmentCourse::model_data()
{
    QTest::addColumn<QList<TReceptionItem>>("visits");
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<QStringList>("prescriptions");
    // cycleStarts holds the indexes of the visits in course.Visits() that are marked CycleStart.
    QTest::addColumn<QList<int>>("cycleStarts"); // visit indexes
    QTest::addColumn<int>("skipped");

    // The diary's cells fall on their own dates, counted from the prescribing
    // visit; the primary reaction's on the visit that recorded it.
    QTest::newRow("a cycle") << oneCycle() << QStringList{u"Головная боль@15.01:Усилился:3:5"_s,
                                                          u"Головная боль@25.01:Уменьшился:3:15"_s,
                                                          u"Головная боль@01.02:Усилился:0:22"_s,
                                                          u"Головная боль@01.02:Уменьшился:1:22"_s,
                                                          u"Головная боль@01.02:Остался:2:22"_s,
                                                          u"Зуд@25.01:Появился:3:15"_s,
                                                          u"Сыпь@01.02:Появился:2:22"_s}
                             << QStringList{u"Sulph. 30"_s} << QList<int>{0} << 0;

    // A new prescription starts a cycle; later records count from it, and a
    // remedy given again keeps its colour (checked below).
    {
        // The 11.03 record counts from the 01.03 prescription, 10 days earlier. "Calc.*200;Lyc."
        // yields two prescriptions, and the visit index list is {0, 2, 4}.
        TReceptionItem v2 = visit(u"01.02.2026"_s);
        v2.Analyse1Do3 = field({{u"Голова"_s, u"Головная боль"_s, u"Исчез"_s}});
        TReceptionItem v4 = visit(u"11.03.2026"_s);
        v4.Analyse1Do3 = field({{u"Желудок"_s, u"Тошнота"_s, u"Появился"_s}});
        QTest::newRow("two cycles") << QList<TReceptionItem>{visit(u"10.01.2026"_s, u"Sulph.*30"_s), v2,
                                                             visit(u"01.03.2026"_s, u"Calc.*200;Lyc."_s), v4,
                                                             visit(u"10.04.2026"_s, u"Sulph.*200"_s)}
                                    << QStringList{u"Головная боль@01.02:Исчез:2:22"_s,
                                                   u"Тошнота@11.03:Появился:2:10"_s}
                                    << QStringList{u"Sulph. 30"_s, u"Calc. 200"_s, u"Lyc."_s, u"Sulph. 200"_s}
                                    << QList<int>{0, 2, 4} << 0;
    }

    // Case and blanks do not part a symptom from itself; other words do, and
    // so does another section.
    {
        // The expected row "Головная боль" keeps the spelling first met. The cell under Психика
        // comes first, so its section sorts before Голова. The count to 01.03 is 21 + 28 + 1 = 50
        // days.
        TReceptionItem v2 = visit(u"01.02.2026"_s);
        v2.Analyse1Do3 = field({{u"Голова"_s, u"Головная боль"_s, u"Исчез"_s}});
        TReceptionItem v3 = visit(u"01.03.2026"_s);
        v3.Analyse1Do1 = field(
            {{u"Голова"_s, u"  головная   БОЛЬ "_s, u"Остался"_s}, {u"Психика"_s, u"Головная боль"_s, u"Появился"_s}});
        v3.Analyse1Do2 = field({{u"Голова"_s, u"Головная боль в висках"_s, u"Появился"_s}});
        QTest::newRow("a renamed symptom")
            << QList<TReceptionItem>{visit(u"10.01.2026"_s, u"Sulph.*30"_s), v2, v3}
            << QStringList{u"Головная боль@01.03:Появился:0:50"_s, u"Головная боль@01.02:Исчез:2:22"_s,
                           u"Головная боль@01.03:Остался:0:50"_s, u"Головная боль в висках@01.03:Появился:1:50"_s}
            << QStringList{u"Sulph. 30"_s} << QList<int>{0} << 0;
    }

    // A state that is none, a diary date that is none and a visit whose date
    // does not read are each skipped and counted; the control's miasm code in
    // the day-1 grid is no damage; the rest of the visit is read.
    {
        // Only the 20.01 diary entry and Сыпь survive here. Three of the bad inputs are counted in
        // skipped. The broken visit's record is lost along with its visit, and the scrambled
        // Analyse1Do2 yields no cell.
        TReceptionItem v1 = visit(u"10.01.2026"_s, u"Sulph.*30"_s);
        v1.DailyInfo = diary({{u"32.13.2026"_s, {{u"Голова"_s, u"Головная боль"_s, u"Усилился"_s}}},
                              {u"20.01.2026"_s, {{u"Голова"_s, u"Головная боль"_s, u"Уменьшился"_s}}}});
        TReceptionItem v2 = visit(u"01.02.2026"_s);
        v2.Analyse1Do1 = field({{u"Голова"_s, u"Головная боль"_s, u"Пропал"_s},
                                {u"Кожа"_s, u"Зуд"_s, u"Lп"_s},
                                {u"Кожа"_s, u"Сыпь"_s, u"Исчез"_s}});
        v2.Analyse1Do2 = u"|||\\n/\\n//|||*|;;"_s;
        TReceptionItem broken = visit(u"xx.02.2026"_s);
        broken.Analyse1Do3 = field({{u"Голова"_s, u"Головная боль"_s, u"Исчез"_s}});
        QTest::newRow("damaged fields") << QList<TReceptionItem>{v1, v2, broken}
                                        << QStringList{u"Головная боль@20.01:Уменьшился:3:10"_s,
                                                       u"Сыпь@01.02:Исчез:0:22"_s}
                                        << QStringList{u"Sulph. 30"_s} << QList<int>{0} << 3;
    }

    // Planned visits are on the course but hold no records (whatever their
    // fields say) and start no cycle.
    {
        // The planned visit carries a record that must not appear. The second planned visit, on
        // 20.05, still has to fall within LastDate.
        TReceptionItem p = planned(u"10.05.2026"_s);
        p.Analyse1Do3 = field({{u"Голова"_s, u"Головная боль"_s, u"Исчез"_s}});
        QTest::newRow("planned visits") << QList<TReceptionItem>{visit(u"10.01.2026"_s, u"Sulph.*30"_s), p,
                                                                 planned(u"20.05.2026"_s)}
                                        << QStringList{} << QStringList{u"Sulph. 30"_s} << QList<int>{0} << 0;
    }
}

void TestTreatmentCourse::model()
{
    QFETCH(QList<TReceptionItem>, visits);
    QFETCH(QStringList, cells);
    QFETCH(QStringList, prescriptions);
    QFETCH(QList<int>, cycleStarts);
    QFETCH(int, skipped);

    TTreatmentCourse course;
    // Build reads the visits through pointers into the fetched list, which lives until the end of
    // the slot.
    course.Build(pointers(visits));
    QCOMPARE(describe(course), cells);
    QStringList preps;
    for (const auto &p : course.Prescriptions())
        preps << p.Text;
    QCOMPARE(preps, prescriptions);
    QList<int> starts;
    for (int i = 0; i < course.Visits().size(); ++i)
        if (course.Visits()[i].CycleStart)
            starts << i;
    QCOMPARE(starts, cycleStarts);
    QCOMPARE(course.Skipped(), skipped);
    // TextLines gives one line per cell.
    QCOMPARE(course.TextLines().size(), cells.size());

    // The same remedy keeps its colour; a prescription lasts until the next.
    const auto &p = course.Prescriptions();
    // Colours must match exactly when the normalized remedy names match: in "two cycles", Sulph.
    // 30 and Sulph. 200 share a colour while Calc. and Lyc. differ from it.
    for (int i = 0; i < p.size(); ++i)
        for (int j = 0; j < p.size(); ++j)
            QCOMPARE(p[i].Colour == p[j].Colour,
                     NormalizedRemedyName(p[i].Remedy) == NormalizedRemedyName(p[j].Remedy));
    // Prescriptions from the same visit, such as Calc. and Lyc., are skipped here; the last
    // prescription's Until is not checked.
    for (int i = 0; i + 1 < p.size(); ++i)
        if (p[i].Visit != p[i + 1].Visit)
            QCOMPARE(p[i].Until, p[i + 1].Date);
    // Planned visits stay on the scale.
    for (const TReceptionItem &r : visits)
        if (r.Planned)
            QVERIFY(course.LastDate() >= QDate::fromString(r.Date, u"dd.MM.yyyy"_s));
}

void TestTreatmentCourse::rowOrder()
{
    TTreatmentCourse course;
    const QList<TReceptionItem> visits = oneCycle();
    course.Build(pointers(visits));
    const auto order = [&] {
        QStringList out;
        for (const auto &row : course.Rows())
            out << row.Text;
        return out;
    };
    // After Build the rows follow section order; for oneCycle, first appearance gives the same
    // order.
    QCOMPARE(order(), (QStringList{u"Головная боль"_s, u"Зуд"_s, u"Сыпь"_s}));
    course.Sort(TTreatmentCourse::Order::FirstAppearance);
    QCOMPARE(order(), (QStringList{u"Головная боль"_s, u"Зуд"_s, u"Сыпь"_s}));
    // A symptom of a later section that came first goes first.
    QList<TReceptionItem> more = visits;
    // The replaced diary drops the 15.01 and 25.01 entries. Сыпь of Кожа now appears on 12.01,
    // before any Головная боль record.
    more[0].DailyInfo = diary({{u"12.01.2026"_s, {{u"Кожа"_s, u"Сыпь"_s, u"Появился"_s}}}});
    course.Build(pointers(more));
    // Build returns the rows to section order, even though the course had been sorted by first
    // appearance before it.
    QCOMPARE(order().first(), u"Головная боль"_s);
    course.Sort(TTreatmentCourse::Order::FirstAppearance);
    QCOMPARE(order().first(), u"Сыпь"_s);
    course.Sort(TTreatmentCourse::Order::Sections);
    QCOMPARE(order().first(), u"Головная боль"_s);
}

void TestTreatmentCourse::prescriptionText_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("potency") << u"Sulph.*30"_s << u"Sulph. 30"_s;
    QTest::newRow("none") << u"Sulph."_s << u"Sulph."_s;
    // Blanks around both the name and the potency are trimmed.
    QTest::newRow("blanks") << u" Nux-v. * 200 "_s << u"Nux-v. 200"_s;
}

void TestTreatmentCourse::prescriptionText()
{
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    QCOMPARE(TTreatmentCourse::PrescriptionText(stored), shown);
}

void TestTreatmentCourse::rendering_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("small") << QSize(700, 420);
    QTest::newRow("large") << QSize(1800, 1000);
}

void TestTreatmentCourse::rendering()
{
    QFETCH(QSize, size);
    QList<TReceptionItem> visits = oneCycle();
    // The planned visit on 20.02 lies after the chosen today, 10.02, so the scale runs past
    // today's line.
    visits << planned(u"20.02.2026"_s);
    TTreatmentCourse course;
    course.Build(pointers(visits));
    TCoursePainter painter(course, CourseTitle(u"Иванова Анна"_s), DefaultChartFont());
    painter.SetToday(QDate(2026, 2, 10));
    QImage image(size, QImage::Format_RGB32);
    // A black fill makes any pixel the painter leaves untouched stand out against its white
    // background.
    image.fill(Qt::black);
    {
        // The QPainter is scoped so that it ends before any pixel of the image is read.
        QPainter p(&image);
        painter.Paint(p, image.rect());
    }
    // Each cell in its state's colour where the layout put it, later dates
    // further right.
    for (int r = 0; r < course.Rows().size(); ++r) {
        const auto &cells = course.Rows()[r].Cells;
        for (int c = 0; c < cells.size(); ++c) {
            const QRect rect = painter.CellRect(r, c);
            QVERIFY(image.rect().contains(rect));
            QCOMPARE(QColor(image.pixel(rect.center())), FollowUp::StateColour(cells[c].State));
            if (c > 0 && cells[c].Date > cells[c - 1].Date)
                QVERIFY(rect.left() > painter.CellRect(r, c - 1).left());
            int row = -1, cell = -1;
            // CellAt must invert CellRect: the centre of each cell maps back to the same row and
            // cell.
            QVERIFY(painter.CellAt(rect.center(), &row, &cell));
            QCOMPARE(std::pair(row, cell), std::pair(r, c));
            const QString tip = painter.CellToolTip(r, c);
            QVERIFY2(tip.contains(cells[c].Date.toString(u"dd.MM.yyyy"_s)) &&
                         tip.contains(FollowUp::StateName(cells[c].State)) &&
                         tip.contains(TTreatmentCourse::SourceName(cells[c].From)) &&
                         tip.contains(u"дней после назначения: "_s + QString::number(cells[c].Days)),
                     qPrintable(tip));
        }
    }
    // The prescription's band in its remedy's colour, from its visit on.
    const QRect band = painter.BandRect();
    const int prepX = painter.XOf(QDate(2026, 1, 10));
    // On 05.02 the Sulph. 30 period is running, so 3 pixels above the band's bottom edge the first
    // remedy colour shows.
    QCOMPARE(image.pixel(painter.XOf(QDate(2026, 2, 5)), band.bottom() - 3), TCoursePainter::RemedyColour(0).rgb());
    // Four pixels before the prescribing visit the band has not begun, leaving the white
    // background.
    QCOMPARE(QColor(image.pixel(prepX - 4, band.center().y())), QColor(Qt::white));
    // The planned visit's mark is hollow, a visit's is filled; a click on a
    // visit's mark finds it.
    const int axisY = painter.AxisRect().top() + QFontMetrics(DefaultChartFont(), &image).height() / 3;
    // The inside of the hollow mark of the planned visit stays white.
    QCOMPARE(QColor(image.pixel(painter.XOf(QDate(2026, 2, 20)), axisY)), QColor(Qt::white));
    QVERIFY(QColor(image.pixel(painter.XOf(QDate(2026, 2, 1)), axisY)).lightness() < 128);
    // VisitAt returns the index of the visit in the course; 01.02 is visit 1.
    QCOMPARE(painter.VisitAt(QPoint(painter.XOf(QDate(2026, 2, 1)), axisY)), 1);
    QVERIFY(painter.VisitToolTip(0).contains(u"Головная боль по утрам\nЗуд кожи"_s));
    // Today's line.
    QCOMPARE(QColor(image.pixel(painter.XOf(QDate(2026, 2, 10)), (band.bottom() + axisY) / 2)).red(), 200);
}

void TestTreatmentCourse::emptyPatient()
{
    TTreatmentCourse course;
    // An empty visit list must still give a usable course: no text lines, but a valid image at
    // width 600 and a PDF.
    course.Build({});
    QVERIFY(course.IsEmpty());
    QVERIFY(course.TextLines().isEmpty());
    const QImage image = RenderCourseImage(course, CourseTitle({}), DefaultChartFont(), 600);
    QVERIFY(!image.isNull());
    QVERIFY(CoursePdfBytes(course, CourseTitle({}), DefaultChartFont()).startsWith("%PDF"));
}

void TestTreatmentCourse::datatoolCourse()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.filePath(u"Carts2"_s);
    // The temporary directory gets a card folder and a rubrica.cat holding only NoCategory, then
    // one card with two visits; the tool is run against that directory.
    QVERIFY(CreateCardFolder(folder));
    QVERIFY(SaveCategories({NoCategory()}, dir.filePath(u"rubrica.cat"_s)));
    TCartItem card;
    card.FileName = u"123456780.ini"_s;
    card.Num = u"17"_s;
    card.Fio = u"Иванова Анна"_s;
    // The file lists the second visit first: the course goes by date.
    const QList<TReceptionItem> visits = oneCycle();
    // The visits are written in reverse date order, so a correct course proves that it sorts by
    // date instead of by file order.
    for (const TReceptionItem *r : {&visits[1], &visits[0]}) {
        auto item = std::make_unique<TReceptionItem>();
        CopyReception(&card, *r, *item);
        card.append(std::move(item));
    }
    QVERIFY(SaveCardFile(card, NoCategory(), folder));
    QVERIFY(SaveReceptions(card, folder));

    // Each run passes "course", the data directory and the given arguments. The lambda returns -1
    // if the tool has not finished within 60 seconds; otherwise it returns the exit code, and
    // captures stdout when asked.
    const auto run = [&](const QStringList &args, QByteArray *out = nullptr) {
        QProcess p;
        p.start(binDir + u"/datatool"_s, QStringList{u"course"_s, dir.path()} + args);
        if (!p.waitForFinished(60000))
            return -1;
        if (out)
            *out = p.readAllStandardOutput();
        return p.exitCode();
    };
    TTreatmentCourse course;
    course.Build(pointers(visits));
    QByteArray text;
    QCOMPARE(run({u"123456780"_s, u"--text"_s}, &text), 0);
    // Text output matches TextLines one to one. Each line holds tab-separated fields: date,
    // section, symptom, state and source name.
    QCOMPARE(QString::fromUtf8(text).split(u'\n', Qt::SkipEmptyParts), course.TextLines());
    QCOMPARE(QString::fromUtf8(text).split(u'\n').first(),
             u"15.01.2026\tГолова\tГоловная боль\tУсилился\tДневник наблюдения"_s);
    // By number too.
    QCOMPARE(run({u"17"_s, u"--text"_s}, &text), 0);
    // Selecting the card by its number gives the same number of lines, each one ending in a
    // newline.
    QCOMPARE(QString::fromUtf8(text).count(u'\n'), course.TextLines().size());

    const QString png = dir.filePath(u"course.png"_s), pdf = dir.filePath(u"course.pdf"_s);
    // Giving the file name with .ini also selects the card. An image path ending in .png yields a
    // PNG 1400 pixels wide.
    QCOMPARE(run({u"123456780.ini"_s, png}), 0);
    const QImage image(png);
    QCOMPARE(image.width(), 1400);
    QVERIFY(image.height() > 100);
    QCOMPARE(run({u"123456780"_s, pdf}), 0);
    QFile f(pdf);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(f.readAll().startsWith("%PDF"));
    // An unknown card and an unknown format are refused, nothing written.
    QCOMPARE(run({u"999"_s, u"--text"_s}), 1);
    QCOMPARE(run({u"17"_s, dir.filePath(u"course.bmp"_s)}), 1);
    QVERIFY(!QFile::exists(dir.filePath(u"course.bmp"_s)));
}

// QTEST_MAIN supplies main() and runs every private slot in order. The moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestTreatmentCourse)
#include "tst_treatmentcourse.moc"
