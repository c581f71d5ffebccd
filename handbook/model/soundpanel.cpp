/*
 * Turns the panel's five commands into calls on the shared TMPEGPlayer and keeps Files, Current,
 * the slider and Label matching what is playing. The player's StreamName is the panel's only
 * record of a loaded file: play, pause, seek and tick check whether it is empty, and stop clears
 * it. A recording is found by running its list entry through relativeEntry and then FindSoundFile
 * over the disc roots and the copy folder, asking for the disc until a file turns up or the user
 * gives up. Player errors on starting and while playing are shown to the user; errors from pause,
 * seek and stop are ignored.
 */
#include "soundpanel.h"

#include "mpegplayer.h"

#include "common/model/messages.h"

#include <QDir>
#include <QFileInfo>

QStringList SplitSoundList(const QString &sound)
{
    QStringList files;
    for (const QString &part : sound.split(QStringLiteral("\\n"))) {
        const QString entry = part.trimmed();
        if (!entry.isEmpty())
            files << entry;
    }
    return files;
}

namespace {

// The entry as a relative path with '/' separators, or empty when it is not
// one that stays below the root it is joined to.
QString relativeEntry(const QString &entry)
{
    // Both separators become '/', and absolute paths are rejected before the parts are read: a
    // leading '/' or a drive letter such as "C:\a.mp3" returns empty. For example,
    // ".\audio\\lec1.mp3" becomes "audio/lec1.mp3", while "audio\..\x.mp3" returns empty.
    QString path = entry.trimmed();
    path.replace(u'\\', u'/');
    if (path.isEmpty() || path.startsWith(u'/') || (path.size() > 1 && path.at(1) == u':'))
        return {};
    QStringList parts;
    for (const QString &part : path.split(u'/', Qt::SkipEmptyParts)) {
        if (part == QStringLiteral(".."))
            return {};
        if (part != QStringLiteral("."))
            parts << part;
    }
    return parts.join(u'/');
}

} // namespace

QString FindSoundFile(const QString &entry, const QStringList &discRoots, const QString &copyFolder)
{
    const QString relative = relativeEntry(entry);
    if (relative.isEmpty())
        return {};
    QStringList roots = discRoots;
    if (!copyFolder.isEmpty())
        roots << copyFolder;
    for (const QString &root : roots) {
        const QString path = QDir(root).filePath(relative);
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}

TSoundPanel::TSoundPanel(TMPEGPlayer &player) : m_player(player) {}

// Any playing file is stopped and unloaded before the list changes. An unselected item leaves the
// list empty and Current at -1.
void TSoundPanel::SetItem(bool selected, const QString &sound, const QString &cd)
{
    stop();
    m_selected = selected;
    m_cd = cd;
    Files = selected ? SplitSoundList(sound) : QStringList();
    Current = Files.isEmpty() ? -1 : 0;
}

void TSoundPanel::ChooseFile(int index)
{
    stop();
    Current = index >= 0 && index < Files.size() ? index : -1;
}

void TSoundPanel::Command(TSoundCommand command, int sliderPos)
{
    switch (command) {
    case TSoundCommand::Play: play(); break;
    case TSoundCommand::Stop: stop(); break;
    case TSoundCommand::Pause: pause(); break;
    case TSoundCommand::Seek: seek(sliderPos); break;
    case TSoundCommand::Tick: tick(); break;
    }
}

void TSoundPanel::showTimes(qint64 pos, qint64 length)
{
    Label = FormatPlayTime(pos) + QStringLiteral(" из ") + FormatPlayTime(length);
}

// A non-empty StreamName means a file is already loaded, so Play only resumes it. The list lookup
// below runs only when nothing is loaded.
void TSoundPanel::play()
{
    try {
        if (!m_player.StreamName().isEmpty()) {
            m_player.Play();
            return;
        }
        if (!m_selected)
            return;
        if (Files.isEmpty()) {
            ShowInfo(QStringLiteral("Звуковое сопровождение не указано."));
            if (FocusList)
                FocusList();
            return;
        }
        if (Current < 0 || Current >= Files.size())
            return;
        QString path;
        // This repeats after each disc request. It gives up silently when AskDisc is unset or
        // returns false.
        for (;;) {
            path = FindSoundFile(Files.at(Current), DiscRoots ? DiscRoots() : QStringList(), CopyFolder);
            if (!path.isEmpty())
                break;
            if (!AskDisc || !AskDisc(m_cd))
                return;
        }
        m_player.SetStreamName(path);
        m_player.Play();
        const qint64 length = m_player.Length();
        // The slider counts whole seconds. For example, a length of 125400 ms gives SliderMax 125.
        SliderMax = int(length / 1000);
        SliderPos = 0;
        showTimes(0, length);
    } catch (const TMPEGError &e) {
        stop();
        ShowError(QStringLiteral("Ошибка загрузки данных"), e.Text());
    }
}

// Each step has its own catch, so a failing Stop still clears the stream. The panel is reset even
// when the player throws.
void TSoundPanel::stop()
{
    try {
        m_player.Stop();
    } catch (const TMPEGError &) {
    }
    try {
        m_player.SetStreamName(QString());
    } catch (const TMPEGError &) {
    }
    Label.clear();
    SliderPos = 0;
    SliderMax = 0;
}

void TSoundPanel::pause()
{
    if (m_player.StreamName().isEmpty())
        return;
    try {
        m_player.Pause();
        Label = QStringLiteral("ПАУЗА");
    } catch (const TMPEGError &) {
    }
}

void TSoundPanel::seek(int sliderPos)
{
    if (m_player.StreamName().isEmpty() || m_player.IsPaused() || m_applyingTick)
        return;
    try {
        // The slider value is in seconds. For example, 30 seeks to 30000 ms.
        m_player.Seek(qint64(sliderPos) * 1000);
    } catch (const TMPEGError &) {
    }
}

void TSoundPanel::tick()
{
    if (m_player.StreamName().isEmpty() || m_player.IsPaused() || m_applyingTick)
        return;
    // A failure met while playing (a damaged stretch of the file, the sound
    // device gone) ends it as one met on starting does.
    if (const int code = m_player.DecodeError()) {
        stop();
        ShowError(QStringLiteral("Ошибка загрузки данных"), TMPEGError::TextOf(code));
        return;
    }
    // The flag stays raised while SliderPos changes, so a Seek command caused by that change is
    // ignored above.
    m_applyingTick = true;
    try {
        const qint64 pos = m_player.Position();
        SliderPos = int(pos / 1000);
        showTimes(pos, m_player.Length());
    } catch (const TMPEGError &) {
    }
    m_applyingTick = false;
}
