#pragma once

// The lecture recordings' player: MPEG audio decoded by libmpg123 on a thread
// of its own, played through the sound device (QAudioSink) or written as raw
// samples to a file. The interface thread only starts, pauses, stops and
// polls the position.

#include <QObject>
#include <QString>

#include <memory>
#include <stdexcept>

// A player error: the code and its fixed text.
class TMPEGError : public std::runtime_error
{
public:
    // Loading the decoder failed: no code of its own.
    static constexpr int LoadFailed = -1;

    explicit TMPEGError(int code);
    int Code() const { return m_code; }
    QString Text() const { return TextOf(m_code); }

    static QString TextOf(int code);

private:
    int m_code;
};

enum class TPlayerPriority { Idle, Lowest, BelowNormal, Normal, AboveNormal, Highest, TimeCritical };
// The value the decoder is given for a priority: -15, -2, -1, 0, 1, 2, 15.
int PriorityValue(TPlayerPriority priority);

// Where the decoded sound goes: the sound device, or OutFilename as 16-bit
// signed little-endian interleaved samples at the file's own rate.
enum class TOutputDevice { wavemapper = 0, pcmfile = 2 };

// Milliseconds as "hh:mm:ss" (whole seconds, each part at least two digits).
QString FormatPlayTime(qint64 ms);

class TMpegEngine;

class TMPEGPlayer : public QObject
{
    Q_OBJECT
public:
    explicit TMPEGPlayer(QObject *parent = nullptr);
    ~TMPEGPlayer() override;

    // Published settings. Setting StreamName closes an open file.
    bool Seekable = true;
    bool FromStream = false;  // stream call-backs are not supported: always a file name
    TPlayerPriority PlayerPriority = TPlayerPriority::Normal;
    bool UseTimer = true;
    int TimerFreq = 1000;  // ms; 0 switches the position timer off
    bool AutoPlay = false;
    TOutputDevice OutputDevice = TOutputDevice::wavemapper;
    int WaveDeviceNum = 0;  // index into the system's audio outputs; 0 = the default one
    QString OutFilename;
    QString PathToDLL;  // kept for the settings; the decoder is part of the program
    qint64 StartPos = 0, EndPos = 0;  // ms; EndPos 0 = to the end

    QString StreamName() const { return m_streamName; }
    void SetStreamName(const QString &name);
    int PlayedXTimes() const { return m_played; }

    // Throws TMPEGError(LoadFailed) when the decoder cannot start.
    void Load();
    void Unload();
    bool IsLoaded() const { return bool(m_engine); }

    // Every operation below throws TMPEGError as the fixed rules say.
    void Open();
    void Play();
    void Pause();
    void Stop();
    void Close();
    qint64 Position();
    qint64 Length();
    void Seek(qint64 ms);

    bool IsOpen() const { return m_open; }
    bool IsPlaying() const { return m_playing; }
    bool IsPaused() const { return m_paused; }
    bool IsEnded() const;

    // The open file's sample rate and channel count (0 when none is open).
    int Frequency() const;
    int Channels() const;
    // A failure met while playing (decoder or output), 0 when none: the
    // output thread cannot throw, so it is kept for the caller to read.
    int DecodeError() const;

    // Blocks until playback has ended or msecs have passed; true when ended.
    // For the file output and for tests.
    bool WaitForEnd(int msecs);

signals:
    void OnPosUpdate(qint64 ms);
    void OnPlayEnd();

private:
    void requireEngine() const;
    void check();
    void timerTick();

    std::unique_ptr<TMpegEngine> m_engine;
    QString m_streamName;
    bool m_open = false, m_playing = false, m_paused = false;
    bool m_startedOnce = false;
    int m_played = 0;
    qint64 m_length = 0;
    class QTimer *m_timer = nullptr;
};
