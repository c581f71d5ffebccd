// datatool play: decodes a lecture recording through the handbook's player.
#include "datatool.h"

#include "handbook/model/mpegplayer.h"

#include "common/model/inifile.h"

#include <QDir>
#include <QFile>

namespace {

constexpr char kDemoDiscFolder[] = "LectureDiscs";

int play(const QStringList &args)
{
    if (args.size() != 3 || args.at(1) != QStringLiteral("--pcm")) {
        PrintErr(QStringLiteral("usage: datatool play FILE --pcm OUT\n"));
        return 1;
    }
    TMPEGPlayer player;
    player.OutputDevice = TOutputDevice::pcmfile;
    player.OutFilename = args.at(2);
    player.UseTimer = false;
    try {
        player.Load();
        player.SetStreamName(args.at(0));
        player.Play();
        while (!player.WaitForEnd(1000)) {
        }
        if (const int code = player.DecodeError()) {
            // Half a decoding is no result: leave no file that looks like one.
            player.Close();
            QFile::remove(args.at(2));
            throw TMPEGError(code);
        }
        PrintOut(QStringLiteral("rate: %1\nchannels: %2\nlength_ms: %3\n")
                     .arg(player.Frequency())
                     .arg(player.Channels())
                     .arg(player.Length()));
    } catch (const TMPEGError &e) {
        PrintErr(e.Text() + u'\n');
        return 1;
    }
    return 0;
}

// The demo lecture recordings, as if the lecture discs had been copied to a
// folder of the program folder; kalvor's ini names that folder unless the
// practitioner has set another one.
bool buildDemoSound(const QString &demoDir, const QString &outDir, QString *error)
{
    const QDir source(demoDir + QStringLiteral("/handbook/sound"));
    const QString target = outDir + u'/' + QLatin1String(kDemoDiscFolder);
    if (!QDir().mkpath(target)) {
        *error = QStringLiteral("cannot create ") + target;
        return false;
    }
    for (const QString &name : source.entryList({QStringLiteral("*.mp3")}, QDir::Files, QDir::Name)) {
        const QString to = target + u'/' + name;
        QFile::remove(to);
        if (!QFile::copy(source.filePath(name), to)) {
            *error = QStringLiteral("cannot copy ") + name;
            return false;
        }
    }
    const QString ini = outDir + QStringLiteral("/kalvor.ini");
    if (IniReadText(ini, QStringLiteral("SOUND"), QStringLiteral("DISCFOLDER"), QString()).isEmpty()
        && !IniWriteText(ini, QStringLiteral("SOUND"), QStringLiteral("DISCFOLDER"), QLatin1String(kDemoDiscFolder))) {
        *error = QStringLiteral("cannot write ") + ini;
        return false;
    }
    return true;
}

} // namespace

DATATOOL_REGISTER(DemoStep{72, QStringLiteral("handbook: lecture sound"), buildDemoSound})
DATATOOL_REGISTER(DatatoolCommand{QStringLiteral("play"), QStringLiteral("play FILE --pcm OUT"), play})
