/*
 * Plays an MPEG audio file with libmpg123 and sends its 16-bit samples either to a Qt sound device
 * or to a raw PCM file. TMPEGPlayer is the interface-side object: it keeps the open, playing and
 * paused state and turns the engine's lastError into TMPEGError exceptions. TMpegEngine keeps its
 * output objects on its own thread and reaches them through blocking queued calls on m_host, so
 * every call returns only after the output thread has acted. Samples flow from the mutex-guarded
 * Decoder into a DecoderDevice pulled by a QAudioSink, or into pumpToFile's timer. The end of
 * playback and late errors come back through atomics that the player's timer polls. Load() must
 * come first, since every other call except the getters throws NotLoaded without an engine.
 */
#include "mpegplayer.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QDeadlineTimer>
#include <QFile>
#include <QMediaDevices>
#include <QThread>
#include <QTimer>

#include <mpg123.h>

#include <atomic>
#include <mutex>

// ---------------------------------------------------------------------------
// Errors

namespace {

// check() throws only for codes above 0, so the value 0 never comes from the engine;
// requireEngine() throws NotLoaded directly.
enum ErrorCode {
    NotLoaded = 0,
    DecoderError = 1,
    IncorrectMode = 2,
    StreamError = 3,
    NotSeekable = 4,
    DeviceFailure = 5,
    NoStream = 254,
};

} // namespace

TMPEGError::TMPEGError(int code)
    : std::runtime_error(TextOf(code).toStdString()), m_code(code)
{
}

QString TMPEGError::TextOf(int code)
{
    switch (code) {
    case NotLoaded: return QStringLiteral("MPEG library not loaded");
    case DecoderError: return QStringLiteral("Internal decoder error");
    case IncorrectMode: return QStringLiteral("Incorrect mode");
    case StreamError: return QStringLiteral("Input stream error");
    case NotSeekable: return QStringLiteral("Input stream is non-seekable");
    case DeviceFailure: return QStringLiteral("Output device failure");
    case NoStream: return QStringLiteral("Can't play non-specified stream");
    case LoadFailed: return QStringLiteral("Can't load MPEG library");
    }
    // Any code not listed, including an unknown one, gets the decoder-error text.
    return QStringLiteral("Internal decoder error");
}

// threadPriority() turns these values back into QThread priorities when playback starts.
int PriorityValue(TPlayerPriority priority)
{
    switch (priority) {
    case TPlayerPriority::Idle: return -15;
    case TPlayerPriority::Lowest: return -2;
    case TPlayerPriority::BelowNormal: return -1;
    case TPlayerPriority::Normal: return 0;
    case TPlayerPriority::AboveNormal: return 1;
    case TPlayerPriority::Highest: return 2;
    case TPlayerPriority::TimeCritical: return 15;
    }
    return 0;
}

QString FormatPlayTime(qint64 ms)
{
    // Negative times count as 0. Example: 3723456 ms gives s=3723, h=1, m=62-60=2, sec=3, which
    // prints "01:02:03"; the hours widen past two digits when needed.
    const qint64 s = qMax<qint64>(ms, 0) / 1000;
    const qint64 h = s / 3600;
    const qint64 m = s / 60 - 60 * h;
    const qint64 sec = s - 3600 * h - 60 * m;
    return QStringLiteral("%1:%2:%3")
        .arg(h, 2, 10, QLatin1Char('0'))
        .arg(m, 2, 10, QLatin1Char('0'))
        .arg(sec, 2, 10, QLatin1Char('0'));
}

// ---------------------------------------------------------------------------
// The decoder and its output thread

namespace {

QThread::Priority threadPriority(int value)
{
    // Values at or below -15 are idle and -14 to -2 are lowest; anything from 3 upward is
    // time-critical.
    if (value <= -15) return QThread::IdlePriority;
    if (value <= -2) return QThread::LowestPriority;
    if (value == -1) return QThread::LowPriority;
    if (value == 0) return QThread::NormalPriority;
    if (value == 1) return QThread::HighPriority;
    if (value == 2) return QThread::HighestPriority;
    return QThread::TimeCriticalPriority;
}

// Decoded samples of the open file, shared by the output and the interface
// thread (position, seek); every use of the handle holds the lock.
struct Decoder
{
    std::mutex lock;
    mpg123_handle *mh = nullptr;
    long rate = 0;
    int channels = 0;
    qint64 lengthSamples = 0;
    // The sample index where output stops, compared against mpg123_tell().
    qint64 endSample = 0;  // 0 = to the end

    ~Decoder() { close(); }

    void close()
    {
        std::lock_guard guard(lock);
        if (mh) {
            mpg123_close(mh);
            mpg123_delete(mh);
            mh = nullptr;
        }
        rate = 0;
        channels = 0;
        lengthSamples = 0;
    }

    // Decodes up to max bytes; returns the count, 0 at the end, -1 on a
    // decoder error.
    qint64 read(char *out, qint64 max)
    {
        std::lock_guard guard(lock);
        if (!mh)
            return 0;
        // The samples are 16-bit, so one frame is 2 bytes per channel, or 4 for stereo.
        const int frameBytes = 2 * channels;
        if (endSample > 0) {
            // Example: endSample 44100, tell 44000, stereo gives 100*4 = 400 bytes left.
            const qint64 left = (endSample - mpg123_tell(mh)) * frameBytes;
            if (left <= 0)
                return 0;
            max = qMin(max, left);
        }
        // Rounds down to whole frames so no frame is split: 4097 in stereo becomes 4096.
        max -= max % frameBytes;
        size_t done = 0;
        int rc = MPG123_OK;
        // A change of format inside the file (another rate in a broken stream)
        // gives no data once; the samples stay 16-bit with our channel count.
        for (int tries = 0; tries < 4 && done == 0; ++tries) {
            rc = mpg123_read(mh, reinterpret_cast<unsigned char *>(out), size_t(max), &done);
            if (rc != MPG123_NEW_FORMAT)
                break;
        }
        if (done > 0)
            return qint64(done);
        // Ending or a format change without data counts as the end; every other code counts as a
        // decoder error.
        if (rc == MPG123_DONE || rc == MPG123_OK || rc == MPG123_NEW_FORMAT)
            return 0;
        return -1;
    }

    qint64 positionMs()
    {
        std::lock_guard guard(lock);
        if (!mh || rate <= 0)
            return 0;
        // Sample position to milliseconds: 88200 samples at 44100 Hz gives 2000 ms.
        return qint64(mpg123_tell(mh)) * 1000 / rate;
    }

    bool seekMs(qint64 ms)
    {
        std::lock_guard guard(lock);
        if (!mh || rate <= 0)
            return false;
        // Milliseconds to a sample offset: 1500 ms at 44100 Hz is sample 66150.
        return mpg123_seek(mh, off_t(ms * rate / 1000), SEEK_SET) >= 0;
    }
};

// Feeds the sound device from the decoder (pull mode, on the output thread).
class DecoderDevice : public QIODevice
{
public:
    DecoderDevice(Decoder &decoder, std::atomic<int> &error, QObject *parent)
        : QIODevice(parent), m_decoder(decoder), m_error(error)
    {
    }
    bool isSequential() const override { return true; }
    bool atEnd() const override { return m_end; }
    bool finished() const { return m_end; }
    void rewind() { m_end = false; }

protected:
    qint64 readData(char *data, qint64 max) override
    {
        // Once the end is set, every later read returns 0 until rewind().
        if (m_end || max <= 0)
            return 0;
        const qint64 n = m_decoder.read(data, max);
        // The error goes into the engine's shared atomic, which decodeError() reports.
        if (n < 0)
            m_error = DecoderError;
        if (n <= 0)
            m_end = true;
        return qMax<qint64>(n, 0);
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    Decoder &m_decoder;
    std::atomic<int> &m_error;
    bool m_end = false;
};

} // namespace

// The "library": open, play, pause, stop, seek and position over the decoder
// and an output thread. Play starts the output; the end of the file sets the
// ended flag, which the player's timer reads.
class TMpegEngine : public QObject
{
public:
    TMpegEngine()
    {
        m_thread.setObjectName(QStringLiteral("mpeg output"));
    }
    ~TMpegEngine() override
    {
        // The output objects are removed first, because stopOutput() needs the thread still
        // running to reach them.
        stopOutput();
        m_thread.quit();
        m_thread.wait();
        // The thread has stopped (or never ran): nothing else can touch the host now.
        delete m_host;
    }

    bool init() { return mpg123_init() == MPG123_OK; }

    int lastError() const { return m_lastError; }
    bool ended() const { return m_ended; }
    int decodeError() const { return m_asyncError; }
    int rate() const { return int(m_decoder.rate); }
    int channels() const { return m_decoder.channels; }

    void open(const QString &path)
    {
        m_lastError = 0;
        // Closing first releases the previous handle and stops any output. Failures are reported
        // through m_lastError, never thrown.
        close();
        int err = MPG123_OK;
        mpg123_handle *mh = mpg123_new(nullptr, &err);
        if (!mh) {
            m_lastError = DecoderError;
            return;
        }
        mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
        // A damaged stretch (a scratched disc, a broken copy) is skipped, however
        // long: the valid audio after it still plays and counts in the length.
        mpg123_param(mh, MPG123_RESYNC_LIMIT, -1, 0);
        // Always 16-bit signed samples, at the file's own rate and channel count.
        mpg123_format_none(mh);
        const long *rates = nullptr;
        size_t count = 0;
        mpg123_rates(&rates, &count);
        // Every rate the library knows is accepted, mono or stereo, so that getformat reports the
        // file's own format.
        for (size_t i = 0; i < count; ++i)
            mpg123_format(mh, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
        long rate = 0;
        int channels = 0, encoding = 0;
        const QByteArray name = QFile::encodeName(path);
        if (mpg123_open(mh, name.constData()) != MPG123_OK
            || mpg123_getformat(mh, &rate, &channels, &encoding) != MPG123_OK || rate <= 0
            || channels < 1 || channels > 2) {
            mpg123_delete(mh);
            m_lastError = StreamError;
            return;
        }
        // Stray frames of another rate or channel count (junk that happens to
        // look like a frame) are converted: the output format never changes
        // under the sound device.
        mpg123_format_none(mh);
        mpg123_format(mh, rate, channels == 1 ? MPG123_MONO : MPG123_STEREO, MPG123_ENC_SIGNED_16);
        // The length is counted over the frames the decoder can read (every
        // frame header once), not taken from a header that damage makes wrong.
        mpg123_scan(mh);
        // A negative result from mpg123_length is stored as a length of 0.
        const off_t samples = mpg123_length(mh);
        // The handle and its format are published together under the lock that read(),
        // positionMs() and seekMs() take.
        std::lock_guard guard(m_decoder.lock);
        m_decoder.mh = mh;
        m_decoder.rate = rate;
        m_decoder.channels = channels;
        m_decoder.lengthSamples = samples > 0 ? qint64(samples) : 0;
    }

    void close()
    {
        // Closing always succeeds: a failure of the play before it must not
        // keep the player holding a file it has already let go.
        m_lastError = 0;
        stopOutput();
        m_decoder.close();
        m_ended = false;
    }

    qint64 lengthMs() const
    {
        // Example: 441000 samples at 44100 Hz give 10000 ms.
        return m_decoder.rate > 0 ? m_decoder.lengthSamples * 1000 / m_decoder.rate : 0;
    }

    void setPriority(int value) { m_priority = value; }
    void setOutputDevice(int kind, const QString &file)
    {
        m_kind = kind;
        m_outFile = file;
    }
    void setSndDevice(int device) { m_deviceNum = device; }

    // Starts the output from startMs; endMs 0 plays to the end.
    int play(qint64 startMs, qint64 endMs)
    {
        m_lastError = 0;
        // Any earlier sink or file output is torn down first, so only one runs at a time.
        stopOutput();
        if (!m_decoder.mh) {
            m_lastError = StreamError;
            return m_lastError;
        }
        // Example: an end of 2500 ms at 44100 Hz stops at sample 110250.
        m_decoder.endSample = endMs > 0 ? endMs * m_decoder.rate / 1000 : 0;
        if (!m_decoder.seekMs(startMs)) {
            m_lastError = NotSeekable;
            return m_lastError;
        }
        m_ended = false;
        m_asyncError = 0;
        m_startMs = startMs;
        // The thread starts on the first play and is reused by every later one.
        if (!m_thread.isRunning())
            m_thread.start();
        m_thread.setPriority(threadPriority(m_priority));
        int rc = 0;
        QMetaObject::invokeMethod(
            m_host, [this, &rc] { rc = startOnThread(); }, Qt::BlockingQueuedConnection);
        m_lastError = rc;
        return rc;
    }

    void restart()
    {
        // Plays again from 0 to the same end, with endSample turned back into ms: 110250 at 44100
        // Hz gives 2500.
        play(0, m_decoder.endSample > 0 && m_decoder.rate > 0 ? m_decoder.endSample * 1000 / m_decoder.rate : 0);
    }

    void pause(bool paused)
    {
        m_lastError = 0;
        // A sound device is suspended or resumed; file output stops or restarts its pump timer.
        onThread([this, paused] {
            if (m_sink)
                paused ? m_sink->suspend() : m_sink->resume();
            if (m_pump)
                paused ? m_pump->stop() : m_pump->start();
        });
    }

    void stop()
    {
        m_lastError = 0;
        stopOutput();
    }

    void seek(qint64 ms)
    {
        m_lastError = 0;
        // The decoder moves first; if it cannot, the output is left as it was.
        if (!m_decoder.seekMs(ms)) {
            m_lastError = NotSeekable;
            return;
        }
        onThread([this, ms] {
            m_startMs = ms;
            // The sink's processed time at the seek becomes the clock's new zero, so the reported
            // time jumps to ms.
            m_processedAtSeek = m_sink ? m_sink->processedUSecs() / 1000 : 0;
            m_playedMs = ms;
        });
    }

    qint64 position()
    {
        m_lastError = 0;
        // What the sound device has played; the file output is as far as it
        // has written.
        if (m_kind == int(TOutputDevice::wavemapper) && m_outputRunning)
            return m_playedMs;
        return m_decoder.positionMs();
    }

private:
    template <class F> void onThread(F &&f)
    {
        // Before the first play no output objects exist, so nothing needs doing.
        if (m_thread.isRunning())
            QMetaObject::invokeMethod(m_host, std::forward<F>(f), Qt::BlockingQueuedConnection);
    }

    void stopOutput()
    {
        onThread([this] {
            delete m_sink;
            m_sink = nullptr;
            delete m_device;
            m_device = nullptr;
            delete m_pump;
            m_pump = nullptr;
            delete m_clock;
            m_clock = nullptr;
            m_out.reset();
        });
        m_outputRunning = false;
    }

    void finish(int error)
    {
        // Only the first error is kept; later ones leave it unchanged.
        if (error && !m_asyncError)
            m_asyncError = error;
        m_ended = true;
    }

    // Runs on the output thread.
    int startOnThread()
    {
        if (m_kind == int(TOutputDevice::pcmfile)) {
            m_out = std::make_unique<QFile>(m_outFile);
            // An empty file name fails the same way as a file that cannot be opened.
            if (m_outFile.isEmpty() || !m_out->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                m_out.reset();
                return DeviceFailure;
            }
            // Decode a piece per turn of the event loop, so pause and stop
            // get through between pieces.
            m_pump = new QTimer;
            m_pump->setInterval(0);
            QObject::connect(m_pump, &QTimer::timeout, m_pump, [this] { pumpToFile(); });
            m_pump->start();
            m_outputRunning = true;
            return 0;
        }
        const QList<QAudioDevice> outputs = QMediaDevices::audioOutputs();
        // A number of 0 or less picks the default output; a number from 1 up picks
        // outputs.at(number), and one past the list gives a null device, which fails below.
        QAudioDevice device = m_deviceNum < 1 ? QMediaDevices::defaultAudioOutput()
                                              : (m_deviceNum < outputs.size() ? outputs.at(m_deviceNum) : QAudioDevice());
        QAudioFormat format;
        format.setSampleRate(int(m_decoder.rate));
        format.setChannelCount(m_decoder.channels);
        format.setSampleFormat(QAudioFormat::Int16);
        if (device.isNull() || !device.isFormatSupported(format))
            return DeviceFailure;
        m_sink = new QAudioSink(device, format);
        // The device shares the engine's error atomic so a decode failure shows in decodeError().
        m_device = new DecoderDevice(m_decoder, m_asyncError, nullptr);
        m_device->open(QIODevice::ReadOnly);
        QObject::connect(m_sink, &QAudioSink::stateChanged, m_sink, [this](QAudio::State state) {
            // Idle after the device ran dry means the file played to its end; Stopped with an
            // error other than underrun means the device failed.
            if (m_sink && m_device && state == QAudio::IdleState && m_device->finished())
                finish(0);
            else if (m_sink && state == QAudio::StoppedState && m_sink->error() != QAudio::NoError
                     && m_sink->error() != QAudio::UnderrunError)
                finish(DeviceFailure);
        });
        m_processedAtSeek = 0;
        m_playedMs = m_startMs;
        m_sink->start(m_device);
        if (m_sink->error() != QAudio::NoError && m_sink->error() != QAudio::UnderrunError) {
            // The failed objects are deleted here, so a later stopOutput() finds nothing to
            // remove.
            delete m_sink;
            m_sink = nullptr;
            delete m_device;
            m_device = nullptr;
            return DeviceFailure;
        }
        m_clock = new QTimer;
        m_clock->setInterval(100);
        QObject::connect(m_clock, &QTimer::timeout, m_clock, [this] {
            if (m_sink)
                m_playedMs = m_startMs + m_sink->processedUSecs() / 1000 - m_processedAtSeek;
        });
        m_clock->start();
        m_outputRunning = true;
        return 0;
    }

    void pumpToFile()
    {
        char buffer[64 * 1024];
        const qint64 n = m_decoder.read(buffer, sizeof buffer);
        // A full write waits for the next tick; anything else ends the file output.
        if (n > 0 && m_out->write(buffer, n) == n)
            return;
        m_pump->stop();
        int error = n < 0 ? DecoderError : 0;
        // A positive count reaching this point means the write fell short.
        if (n > 0 || !m_out->flush())
            error = DeviceFailure;  // the disk is full or gone
        m_out->close();
        finish(error);
    }

    Decoder m_decoder;
    QThread m_thread;
    // Lives on the output thread; deleted by the destructor once the thread
    // has stopped, whether it ever started or not.
    QObject *m_host = [this] {
        // Made in the member initializer so it exists and belongs to the output thread before the
        // thread first runs.
        auto *host = new QObject;
        host->moveToThread(&m_thread);
        return host;
    }();
    // Output-thread objects.
    QAudioSink *m_sink = nullptr;
    DecoderDevice *m_device = nullptr;
    QTimer *m_pump = nullptr;
    QTimer *m_clock = nullptr;
    std::unique_ptr<QFile> m_out;
    // Used only on the output thread.
    qint64 m_startMs = 0, m_processedAtSeek = 0;

    // These atomics are written on the output thread and read from the interface thread.
    std::atomic<qint64> m_playedMs{0};
    std::atomic<bool> m_ended{false};
    std::atomic<bool> m_outputRunning{false};
    std::atomic<int> m_asyncError{0};
    int m_lastError = 0;
    int m_priority = 0;
    int m_kind = 0;
    int m_deviceNum = 0;
    QString m_outFile;
};

// ---------------------------------------------------------------------------
// The player

TMPEGPlayer::TMPEGPlayer(QObject *parent) : QObject(parent) {}

TMPEGPlayer::~TMPEGPlayer()
{
    Unload();
}

void TMPEGPlayer::SetStreamName(const QString &name)
{
    // A new name closes the open stream, so the next Open() uses it.
    if (m_open)
        Close();
    m_streamName = name;
}

void TMPEGPlayer::Load()
{
    if (m_engine)
        return;
    auto engine = std::make_unique<TMpegEngine>();
    // The engine is kept only when the library starts, so a failed Load() can be retried.
    if (!engine->init())
        throw TMPEGError(TMPEGError::LoadFailed);
    m_engine = std::move(engine);
    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &TMPEGPlayer::timerTick);
}

void TMPEGPlayer::Unload()
{
    if (!m_engine)
        return;
    if (m_open) {
        // Unload also runs from the destructor, so a Close() error is dropped here.
        try {
            Close();
        } catch (const TMPEGError &) {
        }
    }
    m_engine.reset();
    delete m_timer;
    m_timer = nullptr;
}

void TMPEGPlayer::requireEngine() const
{
    if (!m_engine)
        throw TMPEGError(NotLoaded);
}

void TMPEGPlayer::check()
{
    const int code = m_engine->lastError();
    if (code > 0)
        throw TMPEGError(code);
}

void TMPEGPlayer::Open()
{
    requireEngine();
    if (m_open)
        Close();
    if (m_streamName.isEmpty())
        throw TMPEGError(NoStream);
    m_engine->open(m_streamName);
    check();
    m_open = true;
    // A fresh open makes the next Play() apply the properties and StartPos/EndPos again.
    m_startedOnce = false;
    m_played = 1;
    m_length = m_engine->lengthMs();
    if (AutoPlay)
        Play();
}

void TMPEGPlayer::Play()
{
    requireEngine();
    // Resuming from a pause comes before every other case.
    if (m_paused) {
        m_engine->pause(false);
        check();
        m_paused = false;
        return;
    }
    // A play still running is left alone; an ended one plays again.
    if (m_playing && !IsEnded())
        return;
    if (!m_open)
        Open();
    if (!m_startedOnce) {
        m_engine->setPriority(PriorityValue(PlayerPriority));
        m_engine->setOutputDevice(int(OutputDevice), OutFilename);
        m_engine->setSndDevice(WaveDeviceNum);
        m_engine->play(StartPos, EndPos);
        check();
        m_startedOnce = true;
    } else {
        // Later plays run from 0 to the same end, ignoring StartPos.
        m_engine->restart();
        check();
    }
    m_playing = true;
    ++m_played;
    // Position updates and end detection run only with UseTimer and a positive TimerFreq.
    if (UseTimer && TimerFreq > 0) {
        m_timer->setInterval(TimerFreq);
        m_timer->start();
    }
}

void TMPEGPlayer::Pause()
{
    requireEngine();
    // Pause and Stop need a play that is running and not ended; otherwise IncorrectMode is thrown.
    if (!m_playing || IsEnded())
        throw TMPEGError(IncorrectMode);
    m_engine->pause(true);
    check();
    m_paused = true;
}

void TMPEGPlayer::Stop()
{
    requireEngine();
    if (!m_playing || IsEnded())
        throw TMPEGError(IncorrectMode);
    m_engine->stop();
    check();
    m_playing = false;
    m_paused = false;
}

void TMPEGPlayer::Close()
{
    requireEngine();
    // The state is cleared before the engine call, so the player counts as closed even when the
    // call throws.
    m_open = m_playing = m_paused = false;
    m_startedOnce = false;
    m_played = 0;
    m_length = 0;
    if (m_timer)
        m_timer->stop();
    m_engine->close();
    check();
}

qint64 TMPEGPlayer::Position()
{
    requireEngine();
    const qint64 pos = m_engine->position();
    check();
    return pos;
}

qint64 TMPEGPlayer::Length()
{
    requireEngine();
    return m_engine->lengthMs();
}

void TMPEGPlayer::Seek(qint64 ms)
{
    requireEngine();
    // The Seekable property must allow seeking before the engine is asked.
    if (!Seekable)
        throw TMPEGError(NotSeekable);
    m_engine->seek(ms);
    check();
}

bool TMPEGPlayer::IsEnded() const
{
    return m_engine && m_engine->ended();
}

int TMPEGPlayer::Frequency() const
{
    return m_engine && m_open ? m_engine->rate() : 0;
}

int TMPEGPlayer::Channels() const
{
    return m_engine && m_open ? m_engine->channels() : 0;
}

int TMPEGPlayer::DecodeError() const
{
    return m_engine ? m_engine->decodeError() : 0;
}

bool TMPEGPlayer::WaitForEnd(int msecs)
{
    // QDeadlineTimer treats a negative time as no deadline, so such a call waits until the end.
    QDeadlineTimer deadline(msecs);
    while (!IsEnded()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(5);
    }
    return true;
}

void TMPEGPlayer::timerTick()
{
    if (!m_open || !m_playing)
        return;
    if (IsEnded()) {
        // m_playing is cleared here, so OnPlayEnd fires once per play.
        m_timer->stop();
        m_playing = false;
        emit OnPlayEnd();
        return;
    }
    try {
        const qint64 pos = Position();
        // A position past the length is reported as 0, and a position error skips this tick.
        emit OnPosUpdate(pos > m_length ? 0 : pos);
    } catch (const TMPEGError &) {
    }
}
