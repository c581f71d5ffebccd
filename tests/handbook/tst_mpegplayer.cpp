// The lecture player and the sound panel: decoding to a PCM file, the state
// rules, errors on bad files, and the panel's commands.
#include "handbook/model/mpegplayer.h"
#include "handbook/model/soundpanel.h"

#include "recordingsink.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kSpeech = QStringLiteral(SUITE_TEST_DATA "/speech.mp3");

QByteArray fixture()
{
    QFile f(kSpeech);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

int codeOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const TMPEGError &e) {
        return e.Code();
    }
    return -100;
}

} // namespace

class TestMpegPlayer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void formatPlayTime_data();
    void formatPlayTime();
    void decodesWholeFileToPcm();
    void stateRules();
    void badInput_data();
    void badInput();
    void damagedStretchIsSkipped_data();
    void damagedStretchIsSkipped();
    void outputFailures();
    void panelPlaysFromSecondDisc();
    void panelMessagesAndDisc();
    void panelPauseTickAndStop();

private:
    // A recording of about two minutes: the fixture forty times over (MPEG
    // frames simply follow each other), long enough that pausing right after
    // starting always meets a player still at work.
    QString longRecording();
    void usePcm(TMPEGPlayer &player, const QString &name = QStringLiteral("out.pcm"));

    QTemporaryDir m_tmp;
};

void TestMpegPlayer::initTestCase()
{
    QVERIFY(!fixture().isEmpty());
}

QString TestMpegPlayer::longRecording()
{
    const QString path = m_tmp.filePath(QStringLiteral("long.mp3"));
    if (!QFile::exists(path))
        writeFile(path, fixture().repeated(40));
    return path;
}

void TestMpegPlayer::usePcm(TMPEGPlayer &player, const QString &name)
{
    player.OutputDevice = TOutputDevice::pcmfile;
    player.OutFilename = m_tmp.filePath(name);
    player.UseTimer = false;
}

void TestMpegPlayer::formatPlayTime_data()
{
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << qint64(0) << QStringLiteral("00:00:00");
    QTest::newRow("under a second") << qint64(999) << QStringLiteral("00:00:00");
    QTest::newRow("1:02:05") << qint64(3725000) << QStringLiteral("01:02:05");
    QTest::newRow("an hour and a half") << qint64(5400000) << QStringLiteral("01:30:00");
    QTest::newRow("past 99 hours") << qint64(360000000) << QStringLiteral("100:00:00");
    QTest::newRow("negative") << qint64(-5000) << QStringLiteral("00:00:00");
}

void TestMpegPlayer::formatPlayTime()
{
    QFETCH(qint64, ms);
    QFETCH(QString, text);
    QCOMPARE(FormatPlayTime(ms), text);
}

void TestMpegPlayer::decodesWholeFileToPcm()
{
    TMPEGPlayer player;
    usePcm(player);
    player.Load();
    player.SetStreamName(kSpeech);
    player.Open();
    QCOMPARE(player.PlayedXTimes(), 1);
    QCOMPARE(player.Frequency(), 22050);
    QCOMPARE(player.Channels(), 1);
    // Spoken text of a little over three seconds.
    QVERIFY2(player.Length() > 3000 && player.Length() < 3600, qPrintable(QString::number(player.Length())));
    player.Play();
    QVERIFY(player.IsPlaying());
    QVERIFY(player.WaitForEnd(20000));
    QCOMPARE(player.DecodeError(), 0);
    const qint64 bytes = QFileInfo(player.OutFilename).size();
    // 16-bit samples, one channel: the file holds exactly the length.
    QCOMPARE(bytes % 2, 0);
    QVERIFY2(qAbs(bytes / 2 * 1000 / 22050 - player.Length()) <= 1,
             qPrintable(QStringLiteral("%1 bytes, %2 ms").arg(bytes).arg(player.Length())));
    QCOMPARE(player.Position(), player.Length());
}

void TestMpegPlayer::stateRules()
{
    TMPEGPlayer player;
    usePcm(player);
    QCOMPARE(codeOf([&] { player.Play(); }), 0);  // not loaded
    player.Load();
    QCOMPARE(codeOf([&] { player.Open(); }), 254);  // no stream named
    QCOMPARE(codeOf([&] { player.Pause(); }), 2);   // nothing playing
    player.SetStreamName(longRecording());
    player.Play();
    QCOMPARE(player.PlayedXTimes(), 2);
    const qint64 length = player.Length();
    QVERIFY(length > 120000);

    // Pausing twice stays paused; play resumes.
    player.Pause();
    player.Pause();
    QVERIFY(player.IsPaused());
    QVERIFY(!player.IsEnded());
    const qint64 pausedAt = player.Position();
    QTest::qWait(50);
    QCOMPARE(player.Position(), pausedAt);
    player.Play();
    QVERIFY(!player.IsPaused());

    // At the end pause and stop are the wrong mode; play starts again.
    QVERIFY(player.WaitForEnd(60000));
    QCOMPARE(codeOf([&] { player.Pause(); }), 2);
    QCOMPARE(codeOf([&] { player.Stop(); }), 2);
    const qint64 full = QFileInfo(player.OutFilename).size();
    player.Play();
    QCOMPARE(player.PlayedXTimes(), 3);
    QVERIFY(player.WaitForEnd(60000));
    QCOMPARE(QFileInfo(player.OutFilename).size(), full);

    // Seeking moves the position; a new stream name closes the file.
    player.Seek(60000);
    QVERIFY(qAbs(player.Position() - 60000) < 100);
    player.SetStreamName(kSpeech);
    QVERIFY(!player.IsOpen());
    QCOMPARE(player.PlayedXTimes(), 0);
}

void TestMpegPlayer::badInput_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("code");  // of Open; 0 = opens and plays what it can
    QTest::newRow("empty") << QByteArray() << 3;
    QTest::newRow("text") << QByteArray("Это не звук, а просто текст.\n").repeated(200) << 3;
    QTest::newRow("zeros") << QByteArray(100000, '\0') << 3;
    QTest::newRow("cut short") << fixture().left(5000) << 0;
    QTest::newRow("damaged middle") << fixture().left(4000) + QByteArray(3000, '\xff') + fixture().mid(7000) << 0;
}

void TestMpegPlayer::badInput()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, code);
    const QString path = m_tmp.filePath(QStringLiteral("bad.mp3"));
    writeFile(path, bytes);
    TMPEGPlayer player;
    usePcm(player, QStringLiteral("bad.pcm"));
    player.Load();
    player.SetStreamName(path);
    if (code) {
        QCOMPARE(codeOf([&] { player.Open(); }), code);
        QVERIFY(!player.IsOpen());
        return;
    }
    player.Play();
    QVERIFY(player.WaitForEnd(20000));
    QVERIFY(player.Length() < 3600);
}

void TestMpegPlayer::damagedStretchIsSkipped_data()
{
    QTest::addColumn<QByteArray>("junk");
    // 25 KB in the middle of a recording of some thirteen seconds: far more
    // than a decoder looks ahead by default when it loses the frame sync.
    QByteArray noise(25 * 1024, '\0');
    QRandomGenerator random(20261213);
    for (char &c : noise)
        c = char(random.bounded(256));
    QTest::newRow("random bytes") << noise;
    QTest::newRow("zeros") << QByteArray(25 * 1024, '\0');
    QTest::newRow("all bits set") << QByteArray(25 * 1024, '\xff');
}

void TestMpegPlayer::damagedStretchIsSkipped()
{
    QFETCH(QByteArray, junk);
    const QByteArray whole = fixture().repeated(4);
    const QString good = m_tmp.filePath(QStringLiteral("four.mp3"));
    const QString damaged = m_tmp.filePath(QStringLiteral("damaged.mp3"));
    writeFile(good, whole);
    writeFile(damaged, whole.left(whole.size() / 2) + junk + whole.mid(whole.size() / 2));

    TMPEGPlayer reference;
    reference.Load();
    reference.SetStreamName(good);
    reference.Open();
    const qint64 full = reference.Length();
    QVERIFY(full > 12000);

    TMPEGPlayer player;
    usePcm(player, QStringLiteral("damaged.pcm"));
    player.Load();
    player.SetStreamName(damaged);
    player.Open();
    // Counted over the frames that can be read: all the valid ones, plus at
    // most a few stray frames that the junk happens to imitate.
    QVERIFY2(player.Length() >= full - 30 && player.Length() < full + 1000,
             qPrintable(QStringLiteral("%1 of %2 ms").arg(player.Length()).arg(full)));
    player.Play();
    QVERIFY(player.WaitForEnd(20000));
    QCOMPARE(player.DecodeError(), 0);
    // Played through: the audio after the damage is there, in the file's own format.
    const qint64 playedMs = QFileInfo(player.OutFilename).size() / 2 * 1000 / 22050;
    QVERIFY2(playedMs >= full - 30, qPrintable(QStringLiteral("%1 of %2 ms").arg(playedMs).arg(full)));
    QCOMPARE(player.Frequency(), 22050);
    QCOMPARE(player.Channels(), 1);
}

void TestMpegPlayer::outputFailures()
{
    TMPEGPlayer player;
    player.Load();
    player.SetStreamName(QStringLiteral("/nonexistent/lecture.mp3"));
    QCOMPARE(codeOf([&] { player.Play(); }), 3);

    // A sound device that does not exist, and a PCM file that cannot be made.
    player.SetStreamName(kSpeech);
    player.WaveDeviceNum = 9999;
    QCOMPARE(codeOf([&] { player.Play(); }), 5);
    QVERIFY(!player.IsPlaying());
    // Letting go of the file after the failed start succeeds.
    QCOMPARE(codeOf([&] { player.SetStreamName(QString()); }), -100);
    QVERIFY(player.StreamName().isEmpty());
    QVERIFY(!player.IsOpen());
    TMPEGPlayer toFile;
    toFile.OutputDevice = TOutputDevice::pcmfile;
    toFile.OutFilename = m_tmp.filePath(QStringLiteral("no/such/folder/out.pcm"));
    toFile.Load();
    toFile.SetStreamName(kSpeech);
    QCOMPARE(codeOf([&] { toFile.Play(); }), 5);
    QCOMPARE(TMPEGError(5).Text(), QStringLiteral("Output device failure"));
    QCOMPARE(TMPEGError(TMPEGError::LoadFailed).Text(), QStringLiteral("Can't load MPEG library"));
}

void TestMpegPlayer::panelPlaysFromSecondDisc()
{
    // Two discs, the recording on the second; a copied folder is the last resort.
    QTemporaryDir disc1, disc2, copy;
    QDir(disc2.path()).mkpath(QStringLiteral("Lect/One"));
    QVERIFY(QFile::copy(kSpeech, disc2.filePath(QStringLiteral("Lect/One/part1.mp3"))));
    QCOMPARE(FindSoundFile(QStringLiteral("Lect\\One\\part1.mp3"), {disc1.path(), disc2.path()}, copy.path()),
             disc2.filePath(QStringLiteral("Lect/One/part1.mp3")));
    QCOMPARE(FindSoundFile(QStringLiteral("Lect\\One\\part1.mp3"), {disc1.path()}, disc2.path()),
             disc2.filePath(QStringLiteral("Lect/One/part1.mp3")));
    // An entry never leads out of the disc.
    const QString outside = QStringLiteral("..\\") + QDir(disc2.path()).dirName() + QStringLiteral("\\Lect\\One\\part1.mp3");
    QCOMPARE(FindSoundFile(outside, {disc1.path()}, QString()), QString());
    QCOMPARE(FindSoundFile(disc2.filePath(QStringLiteral("Lect/One/part1.mp3")), {disc1.path()}, QString()), QString());

    RecordingSink sink;
    TMPEGPlayer player;
    usePcm(player, QStringLiteral("panel.pcm"));
    player.Load();
    TSoundPanel panel(player);
    int asked = 0;
    panel.DiscRoots = [&] { return QStringList{disc1.path(), disc2.path()}; };
    panel.AskDisc = [&](const QString &) { ++asked; return false; };
    panel.SetItem(true, QStringLiteral("Lect\\One\\part1.mp3\\n Lect\\One\\part2.mp3 \\n"), QStringLiteral("Лекции 1"));
    QCOMPARE(panel.Files, (QStringList{QStringLiteral("Lect\\One\\part1.mp3"), QStringLiteral("Lect\\One\\part2.mp3")}));
    QCOMPARE(panel.Current, 0);
    panel.Command(TSoundCommand::Play);
    QCOMPARE(asked, 0);
    QVERIFY(player.IsPlaying());
    QCOMPARE(panel.SliderMax, int(player.Length() / 1000));
    QCOMPARE(panel.SliderPos, 0);
    QCOMPARE(panel.Label, QStringLiteral("00:00:00 из 00:00:03"));
    QVERIFY(sink.entries.isEmpty());

    // Another file of the list: stopped and cleared.
    panel.ChooseFile(1);
    QVERIFY(player.StreamName().isEmpty());
    QVERIFY(!player.IsOpen());
    QCOMPARE(panel.Label, QString());
    QCOMPARE(panel.SliderMax, 0);
}

void TestMpegPlayer::panelMessagesAndDisc()
{
    RecordingSink sink;
    TMPEGPlayer player;
    usePcm(player, QStringLiteral("panel2.pcm"));
    player.Load();
    TSoundPanel panel(player);
    QTemporaryDir disc;
    panel.DiscRoots = [&] { return QStringList{disc.path()}; };
    bool focused = false;
    panel.FocusList = [&] { focused = true; };

    // No item: nothing; an item without sound: the information.
    panel.SetItem(false, QString(), QString());
    panel.Command(TSoundCommand::Play);
    QVERIFY(sink.entries.isEmpty());
    panel.SetItem(true, QString(), QStringLiteral("Лекции 1"));
    panel.Command(TSoundCommand::Play);
    QCOMPARE(sink.texts(), QStringList{QStringLiteral("Звуковое сопровождение не указано.")});
    QVERIFY(focused);

    // The disc is asked for by name; "Повторить" after inserting it plays.
    sink.clear();
    QStringList askedFor;
    panel.AskDisc = [&](const QString &name) {
        askedFor << name;
        return QFile::copy(kSpeech, disc.filePath(QStringLiteral("a.mp3")));
    };
    panel.SetItem(true, QStringLiteral("a.mp3"), QStringLiteral("Лекции 2"));
    panel.Command(TSoundCommand::Play);
    QCOMPARE(askedFor, QStringList{QStringLiteral("Лекции 2")});
    QVERIFY(player.IsPlaying());

    // A file that is no recording: the error box, and the panel stopped.
    writeFile(disc.filePath(QStringLiteral("b.mp3")), "not a recording");
    panel.SetItem(true, QStringLiteral("b.mp3"), QStringLiteral("Лекции 2"));
    panel.Command(TSoundCommand::Play);
    QCOMPARE(sink.entries.size(), 1);
    QCOMPARE(sink.entries.first().caption, QStringLiteral("Ошибка загрузки данных"));
    QCOMPARE(sink.entries.first().text, QStringLiteral("Input stream error"));
    QVERIFY(player.StreamName().isEmpty());
    QCOMPARE(panel.Label, QString());

    // The output fails as playing starts: reported once, the file let go, and
    // the panel's ticks show nothing afterwards.
    sink.clear();
    player.OutFilename = disc.filePath(QStringLiteral("no/such/folder/out.pcm"));
    panel.SetItem(true, QStringLiteral("a.mp3"), QStringLiteral("Лекции 2"));
    panel.Command(TSoundCommand::Play);
    QCOMPARE(sink.texts(), QStringList{QStringLiteral("Output device failure")});
    QVERIFY(player.StreamName().isEmpty());
    panel.Command(TSoundCommand::Tick);
    QCOMPARE(panel.Label, QString());
    QCOMPARE(sink.entries.size(), 1);

    // The output fails while playing (a full disk): the next tick reports it and stops.
    if (QFileInfo::exists(QStringLiteral("/dev/full"))) {
        sink.clear();
        player.OutFilename = QStringLiteral("/dev/full");
        panel.Command(TSoundCommand::Play);
        QVERIFY(sink.entries.isEmpty());
        QVERIFY(player.WaitForEnd(20000));
        panel.Command(TSoundCommand::Tick);
        QCOMPARE(sink.texts(), QStringList{QStringLiteral("Output device failure")});
        QCOMPARE(sink.entries.first().caption, QStringLiteral("Ошибка загрузки данных"));
        QVERIFY(player.StreamName().isEmpty());
        QCOMPARE(panel.Label, QString());
    }
}

void TestMpegPlayer::panelPauseTickAndStop()
{
    RecordingSink sink;
    TMPEGPlayer player;
    usePcm(player, QStringLiteral("panel3.pcm"));
    player.Load();
    TSoundPanel panel(player);
    const QString disc = QFileInfo(longRecording()).path();
    panel.DiscRoots = [&] { return QStringList{disc}; };
    panel.SetItem(true, QStringLiteral("long.mp3"), QString());
    panel.Command(TSoundCommand::Play);
    QVERIFY(player.IsPlaying());

    panel.Command(TSoundCommand::Pause);
    panel.Command(TSoundCommand::Pause);
    QCOMPARE(panel.Label, QStringLiteral("ПАУЗА"));
    QVERIFY(player.IsPaused());
    // Paused: neither the slider nor the timer move the player.
    const qint64 at = player.Position();
    panel.Command(TSoundCommand::Seek, 100);
    panel.Command(TSoundCommand::Tick);
    QCOMPARE(player.Position(), at);
    QCOMPARE(panel.Label, QStringLiteral("ПАУЗА"));

    panel.Command(TSoundCommand::Play);
    panel.Command(TSoundCommand::Seek, 65);
    QVERIFY(player.WaitForEnd(60000));
    // After the end the label keeps the final position; pause is ignored.
    panel.Command(TSoundCommand::Tick);
    QCOMPARE(panel.SliderPos, int(player.Length() / 1000));
    QCOMPARE(panel.Label, FormatPlayTime(player.Length()) + QStringLiteral(" из ") + FormatPlayTime(player.Length()));
    QVERIFY(!panel.ApplyingTick());
    panel.Command(TSoundCommand::Pause);
    QVERIFY(panel.Label != QStringLiteral("ПАУЗА"));
    QVERIFY(sink.entries.isEmpty());

    panel.Command(TSoundCommand::Stop);
    QVERIFY(player.StreamName().isEmpty());
    QCOMPARE(panel.SliderMax, 0);
    QCOMPARE(panel.Label, QString());
}

QTEST_GUILESS_MAIN(TestMpegPlayer)
#include "tst_mpegplayer.moc"
