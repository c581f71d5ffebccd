#pragma once

// The lecture page's sound panel without its widgets: the file list of the
// chosen item, the slider's range and position, the time label, and the five
// commands the buttons, the slider and the panel's one-second timer send.

#include <QString>
#include <QStringList>

#include <functional>

class TMPEGPlayer;

enum class TSoundCommand { Play, Stop, Pause, Seek, Tick };

// The entries of an item's Sound value (separated by the two characters
// backslash and n), blanks trimmed, empty entries left out.
QStringList SplitSoundList(const QString &sound);

// Where a recording is: the first of the disc roots (in order), then the
// folder the disc was copied to, whose root + '/' + entry exists as a file.
// An entry is a path relative to the disc's root ('\' or '/' separated); one
// that is absolute or climbs out with ".." is never looked for. Empty when
// none holds it.
QString FindSoundFile(const QString &entry, const QStringList &discRoots, const QString &copyFolder);

class TSoundPanel
{
public:
    explicit TSoundPanel(TMPEGPlayer &player);

    // What the widgets show.
    QStringList Files;  // the sound list
    int Current = -1;   // the chosen entry
    int SliderMax = 0;
    int SliderPos = 0;
    QString Label;

    // Where the recordings are looked for; the program sets these.
    std::function<QStringList()> DiscRoots;      // the optical volumes, in order
    QString CopyFolder;                          // the disc copied to a folder, or empty
    std::function<bool(const QString &)> AskDisc; // asks for the named disc; true = search again
    std::function<void()> FocusList;             // puts the focus on the sound list

    // A new lecture item (or none): stops, fills the list from its Sound and
    // chooses the first entry.
    void SetItem(bool selected, const QString &sound, const QString &cd);
    // Another entry of the list chosen: stops.
    void ChooseFile(int index);

    // The slider's position is sliderPos for Seek.
    void Command(TSoundCommand command, int sliderPos = 0);

    // True while a tick moves the slider: that change must not seek.
    bool ApplyingTick() const { return m_applyingTick; }

private:
    void play();
    void stop();
    void pause();
    void seek(int sliderPos);
    void tick();
    void showTimes(qint64 pos, qint64 length);

    TMPEGPlayer &m_player;
    bool m_selected = false;
    QString m_cd;
    bool m_applyingTick = false;
};
