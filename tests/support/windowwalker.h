#pragma once

// Drives a window of the suite as a person at the keyboard and mouse would:
// real key, mouse and wheel events on its widgets, never its slots.
//
// A window under test is usually shown modally by the window that owns it
// (the card by the main window, the visit by the card, ...). The walker
// follows that chain: Run() starts the outermost command, and each modal
// window that then appears is handed to the next level of the chain, whose
// action opens the level after it through the window's own controls and
// finally saves the window. The last level is the walked one. Every other
// modal window, message box or popup that opens meanwhile is answered
// (the default button for the no-edit walk, a random answer for the
// monkey), and every message of the program's message sink is answered and
// recorded the same way.

#include "common/model/messages.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QSet>
#include <QMap>
#include <QPointer>
#include <QRandomGenerator>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>

// Every file under a folder by its relative path, with its bytes.
using FolderSnapshot = QMap<QString, QByteArray>;
FolderSnapshot SnapshotFolder(const QString &root);
// "changed: a", "added: b", "removed: c"; empty when both hold the same.
QStringList CompareSnapshots(const FolderSnapshot &before, const FolderSnapshot &after);
// Copies every file below from into to. With skipPrograms the executables
// lying directly in from (the programs of a program folder) stay behind.
bool CopyFolderTree(const QString &from, const QString &to, bool skipPrograms = false);

// The monkey's seeds: WALK_SEEDS ("1 2 3" when unset); its steps per run:
// WALK_STEPS (60 when unset).
QList<quint32> MonkeySeeds();
int MonkeySteps();

class WindowWalker : public QObject, public MessageSink
{
    Q_OBJECT
public:
    enum class Answers { Default, Random };

    struct Level
    {
        // This modal window is the level (e.g. a qobject_cast).
        std::function<bool(QWidget *)> match;
        // Run inside the window's modal loop: opens the next level through
        // the window's controls, then saves or leaves the window.
        std::function<void(QWidget *)> action;
    };

    explicit WindowWalker(Answers answers, quint32 seed = 0);
    ~WindowWalker() override;

    // Runs start (which shows the first level modally and returns when it is
    // closed). True when every level appeared.
    bool Run(const std::function<void()> &start, const QList<Level> &levels);
    int LevelsReached() const { return m_reached; }
    // The walk took so long that its windows were closed by force.
    bool TimedOut() const { return m_timedOut; }

    // The walks, on a shown window.
    // enter: false for a dialog whose Enter is its command itself.
    void NoEditWalk(QWidget *window, bool enter = true);
    // area: the part of the window the monkey's clicks stay in (all of it by default).
    void Monkey(QWidget *window, int steps, QWidget *area = nullptr);
    // The window's own save command, through its visible control ("Сохранить"
    // on a tool bar or a button, else Ctrl+S). False when it has none.
    bool Save(QWidget *window);
    // Leaves the window as Esc does, then by its cancel button.
    void Leave(QWidget *window);
    // Save or leave, by the seed (the monkey's last step).
    void SaveOrLeave(QWidget *window);

    // Helpers for the levels' actions: a real click on a widget or on the
    // control of an action, a real key press.
    void Click(QWidget *w);
    bool ClickAction(QWidget *window, const QString &text);
    void Key(QWidget *w, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString &text = QString());

    MsgButton show(MsgKind kind, const QString &caption, const QString &text, MsgButtons buttons) override;
    // A question with its own default: the no-edit walk gives that (Enter).
    MsgButton ask(MsgKind kind, const QString &caption, const QString &text, MsgButtons buttons,
                  MsgButton defaultButton) override;

    // Everything sent and answered, in order: printed when a walk fails.
    QStringList events;
    QStringList boxes;
    // Appends to events (and prints it at once with WALK_TRACE=1).
    void record(const QString &event);
    QString Report() const;

    static QString Describe(const QWidget *w);

private:
    void tick();
    void answer(QWidget *modal);
    void settle();
    void mouse(QWidget *w, QPoint at, bool twice);
    bool alive(const QPointer<QWidget> &w) const { return w && w->isVisible(); }
    int random(int bound) { return int(m_rng.bounded(quint32(bound))); }
    void monkeyStep(QWidget *window, QWidget *area);

    Answers m_answers;
    QRandomGenerator m_rng;
    MessageSink *m_previousSink;
    QTimer m_timer;
    QList<Level> m_levels;
    QList<QPointer<QWidget>> m_claimed;
    int m_reached = 0;
    // Windows being answered or walked, and how often each was answered
    // (by address only: a window may go while it is answered).
    QSet<const QWidget *> m_busy;
    QHash<const QWidget *, int> m_tries;
    QElapsedTimer m_clock;
    bool m_timedOut = false;
    static constexpr qint64 kPatienceMs = 60000;
    bool m_trace;
};
