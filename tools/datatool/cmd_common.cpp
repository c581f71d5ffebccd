// Commands of the common frame: scrambling, and the common part of the demo folder.
#include "datatool.h"

#include "common/model/accesspassword.h"
#include "common/model/cp1251.h"
#include "common/model/globalvar.h"
#include "common/model/safewrite.h"
#include "common/model/scramblefile.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

// Shared by the "scramble" and "unscramble" registrations, with the flag choosing the direction.
// It takes exactly SRC and DST and passes both to ScrambleFile unchanged. On a wrong argument
// count it prints usage, and on a failed call it prints LastDataError's text; either way it
// returns 1.
int scrambleCommand(const QStringList &args, bool scramble)
{
    if (args.size() != 2) {
        PrintErr(QStringLiteral("usage: datatool %1 SRC DST\n").arg(scramble ? u"scramble" : u"unscramble"));
        return 1;
    }
    if (!ScrambleFile(args[0], args[1], scramble)) {
        PrintErr(LastDataError() + u'\n');
        return 1;
    }
    return 0;
}

// Starts from the compile-time SUITE_DEMO_DIR. It lets "--demo DEMODIR" appear anywhere in the
// arguments and then needs exactly one OUTDIR left over. For example, "out --demo d" leaves "out",
// but a trailing "--demo" with no value stays in the list and fails the count check.
int buildDemo(const QStringList &args)
{
    QString demoDir = QStringLiteral(SUITE_DEMO_DIR);
    QStringList rest = args;
    // Only the first "--demo" is taken; its value may be any token, including another option.
    const int at = rest.indexOf(QStringLiteral("--demo"));
    if (at >= 0 && at + 1 < rest.size()) {
        demoDir = rest[at + 1];
        rest.remove(at, 2);
    }
    if (rest.size() != 1) {
        PrintErr(QStringLiteral("usage: datatool build-demo OUTDIR [--demo DEMODIR]\n"));
        return 1;
    }
    // Made absolute once, so every demo step is given the same absolute folder.
    const QString outDir = QFileInfo(rest[0]).absoluteFilePath();
    if (!QDir().mkpath(outDir)) {
        PrintErr(QStringLiteral("datatool: cannot create \"") + outDir + QStringLiteral("\"\n"));
        return 1;
    }
    auto steps = DatatoolRegistry::demoSteps();
    // stable_sort orders the steps by their order number, and steps with equal numbers keep the
    // order demoSteps returned them in. The order-0 steps of this file therefore run before the
    // handbook's step at 55.
    std::stable_sort(steps.begin(), steps.end(), [](const auto &a, const auto &b) { return a.order < b.order; });
    for (const auto &step : steps) {
        QString error;
        // The first failing step ends the build with exit code 1. Files already written by earlier
        // steps stay in OUTDIR.
        if (!step.build(demoDir, outDir, &error)) {
            PrintErr(QStringLiteral("datatool: build-demo: ") + step.name + QStringLiteral(": ") + error + u'\n');
            return 1;
        }
    }
    return 0;
}

// The splash picture: our own drawing of a sprig over a soft gradient.
bool writeLogo(const QString &, const QString &outDir, QString *error)
{
    // A new QImage holds undefined pixels, so the gradient fill over the whole rectangle must come
    // before any drawing.
    QImage img(360, 200, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient bg(0, 0, 0, img.height());
    bg.setColorAt(0, QColor(250, 252, 246));
    bg.setColorAt(1, QColor(222, 236, 214));
    p.fillRect(img.rect(), bg);
    // Stem and leaves.
    p.setPen(QPen(QColor(70, 110, 60), 3));
    QPainterPath stem;
    stem.moveTo(70, 180);
    stem.cubicTo(80, 130, 60, 90, 90, 30);
    p.drawPath(stem);
    p.setPen(Qt::NoPen);
    const QColor leaf(96, 150, 80);
    // Five leaves alternate sides of the stem and climb 28 px each. Even i is shifted 6 px left
    // and turned 215°, odd i is shifted 10 px right and turned -35°. So i=0 sits at y 160 and i=4
    // at y 48, and the brush lightens from 100% to 132%.
    for (int i = 0; i < 5; ++i) {
        p.save();
        p.translate(74 + (i % 2 ? 10 : -6), 160 - i * 28);
        p.rotate(i % 2 ? -35 : 215);
        p.setBrush(leaf.lighter(100 + i * 8));
        p.drawEllipse(QRectF(0, -7, 38, 14));
        p.restore();
    }
    p.setBrush(QColor(214, 120, 40));
    p.drawEllipse(QPointF(90, 28), 9, 9);
    QFont f(QStringLiteral("DejaVu Serif"));
    f.setPixelSize(30);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(50, 80, 45));
    p.drawText(QRect(130, 50, 220, 50), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Гомеопатия"));
    f.setPixelSize(15);
    f.setBold(false);
    p.setFont(f);
    p.setPen(QColor(90, 110, 85));
    p.drawText(QRect(132, 100, 220, 60), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
               QStringLiteral("Программы для практикующего врача"));
    // Painting is ended before the image is saved.
    p.end();
    const QString path = outDir + QStringLiteral("/LOGOTIP.jpg");
    // JPEG at quality 90. A failed save is reported through error and false, which stops
    // buildDemo.
    if (!img.save(path, "JPEG", 90)) {
        *error = QStringLiteral("cannot write \"") + path + u'"';
        return false;
    }
    return true;
}

// A new program folder admits with the empty password until the practitioner
// sets one ("Сменить" in the password dialog). A folder that has a password
// file keeps it: building the demo over a working folder must not reset it.
bool writePassword(const QString &, const QString &outDir, QString *error)
{
    // QFileInfo::exists follows links and is false for a dangling one, so the isSymLink test also
    // keeps a broken link from being replaced. Either case counts as success.
    const QString path = outDir + QStringLiteral("/user.sp");
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink())
        return true;
    // Writes the file for the empty password, which stands until one is set.
    if (!TAccessPassword::WritePasswordFile(path, QString())) {
        *error = QStringLiteral("cannot write \"") + path + u'"';
        return false;
    }
    return true;
}

// Normalises line ends in two passes. CRLF first becomes LF so that existing pairs do not turn
// into CR CR LF. Then every LF becomes CRLF. For example, "a\r\nb\n" becomes "a\nb\n" and then
// "a\r\nb\r\n", which is encoded as CP1251 and written atomically.
bool writeText(const QString &path, const QString &text, QString *error)
{
    QString crlf = text;
    crlf.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\n', QStringLiteral("\r\n"));
    if (!WriteFileAtomic(path, Cp1251::encode(crlf))) {
        *error = QStringLiteral("cannot write \"") + path + u'"';
        return false;
    }
    return true;
}

// The texts of the About box, shipped beside the programs.
bool writeAboutTexts(const QString &, const QString &outDir, QString *error)
{
    const QString info = QStringLiteral(
        "Программы для практикующего гомеопата.\n"
        "\n"
        "В комплект входят программа реперторизации и ведения картотеки пациентов, "
        "справочник гомеопата и три программы для чтения справочных книг.\n"
        "\n"
        "Справочные данные этой папки - демонстрационные: они составлены для проверки "
        "программ и не заменяют настоящих справочников.\n");
    const QString license = QStringLiteral(
        "Лицензионное соглашение\n"
        "\n"
        "1. Программы передаются пользователю для работы на одном рабочем месте.\n"
        "2. Программы предоставляются \"как есть\". Решение о назначении лечения всегда "
        "принимает врач; программы лишь помогают ему найти и сопоставить сведения.\n"
        "3. Данные пациентов хранятся только на компьютере пользователя. Пользователь сам "
        "отвечает за их сохранность и за резервные копии.\n"
        "4. Доступ к программам защищен паролем. Пароль хранится в виде, из которого его "
        "нельзя восстановить; забытый пароль заменяет администратор.\n");
    // && stops at the first failure. If info.txt cannot be written, License.txt is not attempted
    // and error names info.txt.
    return writeText(outDir + QStringLiteral("/info.txt"), info, error)
           && writeText(outDir + QStringLiteral("/License.txt"), license, error);
}

// For an administrator whose practitioner lost the password: the new one is
// the first line of standard input (empty for no password).
int setPasswordCommand(const QStringList &args)
{
    if (args.size() != 1) {
        PrintErr(QStringLiteral("usage: datatool set-password DATADIR  (new password on standard input)\n"));
        return 1;
    }
    // Unlike the demo's password step, this overwrites any existing user.sp in the folder.
    const QString dir = args[0];
    if (!QFileInfo(dir).isDir()) {
        PrintErr(QStringLiteral("datatool: no folder \"") + dir + QStringLiteral("\"\n"));
        return 1;
    }
    // No line at all (standard input closed or empty) is not the empty
    // password: that takes an empty line.
    std::string line;
    char buf[256];
    bool gotLine = false;
    // fgets reads up to 255 bytes at a time, and chunks are appended until one ends in a newline.
    // Past 4096 bytes reading stops, so a longer line is cut there and its rest is left unread on
    // stdin.
    while (std::fgets(buf, sizeof buf, stdin)) {
        gotLine = true;
        line += buf;
        if (!line.empty() && line.back() == '\n')
            break;
        if (line.size() > 4096)
            break;
    }
    // End of input before any byte differs from an empty line. Only "\n" yields the empty
    // password, while an empty or closed stdin, or a read error, is refused.
    if (!gotLine || std::ferror(stdin)) {
        PrintErr(QStringLiteral("datatool: no password line on standard input (an empty line sets no password)\n"));
        return 1;
    }
    QString password = QString::fromLocal8Bit(line.data(), qsizetype(line.size()));
    // Strips every trailing CR and LF, so "secret\r\n" becomes "secret" and a line of just "\r\n"
    // becomes the empty password.
    while (password.endsWith(u'\n') || password.endsWith(u'\r'))
        password.chop(1);
    // The length is checked after stripping and counts QString code units.
    if (password.size() > TAccessPassword::MaxLength) {
        PrintErr(QStringLiteral("datatool: a password has at most %1 characters\n").arg(TAccessPassword::MaxLength));
        return 1;
    }
    const QString path = QDir(dir).filePath(QStringLiteral("user.sp"));
    if (!TAccessPassword::WritePasswordFile(path, password)) {
        PrintErr(QStringLiteral("datatool: cannot write \"") + path + QStringLiteral("\"\n"));
        return 1;
    }
    return 0;
}

} // namespace

// Four commands are registered; scramble and unscramble differ only in the flag they pass. The
// three demo steps all have order 0, so they run in the order demoSteps lists them.
DATATOOL_REGISTER(DatatoolCommand{QStringLiteral("scramble"), QStringLiteral("scramble SRC DST"),
                                  [](const QStringList &a) { return scrambleCommand(a, true); }})
DATATOOL_REGISTER(DatatoolCommand{QStringLiteral("unscramble"), QStringLiteral("unscramble SRC DST"),
                                  [](const QStringList &a) { return scrambleCommand(a, false); }})
DATATOOL_REGISTER(DatatoolCommand{QStringLiteral("build-demo"), QStringLiteral("build-demo OUTDIR [--demo DEMODIR]"),
                                  buildDemo, true})
DATATOOL_REGISTER(DatatoolCommand{QStringLiteral("set-password"),
                                  QStringLiteral("set-password DATADIR  (new password: first line of standard input)"),
                                  setPasswordCommand})
DATATOOL_REGISTER(DemoStep{0, QStringLiteral("logo"), writeLogo})
DATATOOL_REGISTER(DemoStep{0, QStringLiteral("password"), writePassword})
DATATOOL_REGISTER(DemoStep{0, QStringLiteral("about texts"), writeAboutTexts})
