// datatool play: decodes a lecture recording through the handbook's player.
#include "datatool.h"

#include "handbook/model/mpegplayer.h"

#include <QFile>

namespace {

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

} // namespace

DATATOOL_REGISTER(DatatoolCommand{QStringLiteral("play"), QStringLiteral("play FILE --pcm OUT"), play})
