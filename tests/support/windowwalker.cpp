/*
 * Drives Qt windows under test the way a user would. It installs itself as the message sink to
 * answer the program's message boxes. While Run executes, a 15 ms timer watches for popups and
 * modal windows: each expected modal goes to the next Level's action, and all others get Enter,
 * Esc or a random button click. Key, Click, Save, Leave, NoEditWalk and Monkey send keyboard,
 * mouse and wheel events, pumping events after each, and every step is logged into events and
 * boxes for Report. Separately, SnapshotFolder and CompareSnapshots diff folder contents, and
 * CopyFolderTree, MonkeySeeds and MonkeySteps prepare folders and walk settings.
 */
#include "windowwalker.h"

#include "common/model/cp1251.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QWheelEvent>
#include <QtTest>

using namespace Qt::StringLiterals;

// Keys are paths relative to root, including hidden and system files in subfolders. A file that
// cannot be opened maps to a fixed marker instead of being left out, so it still takes part in the
// comparison.
FolderSnapshot SnapshotFolder(const QString &root)
{
    FolderSnapshot out;
    const QDir dir(root);
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        out.insert(dir.relativeFilePath(path), f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>"));
    }
    return out;
}

namespace {

// Where two versions of a file part, as text of the code page the files use.
QString firstDifference(const QByteArray &a, const QByteArray &b)
{
    // at stops at the first differing byte or at the end of the shorter file. A difference at byte
    // 100 shows both versions from byte 70, up to 80 bytes each, with CR and LF shown as \r and
    // \n.
    qsizetype at = 0;
    while (at < a.size() && at < b.size() && a.at(at) == b.at(at))
        ++at;
    const qsizetype from = qMax<qsizetype>(0, at - 30);
    const auto show = [&](const QByteArray &x) {
        QString t = Cp1251::decode(x.mid(from, 80));
        return t.replace(u"\r"_s, u"\\r"_s).replace(u"\n"_s, u"\\n"_s);
    };
    return u"\n    was: "_s + show(a) + u"\n    now: "_s + show(b);
}

} // namespace

// Removed and changed files are listed first, while walking before, then added ones. An empty list
// means both snapshots hold the same files with the same bytes.
QStringList CompareSnapshots(const FolderSnapshot &before, const FolderSnapshot &after)
{
    QStringList out;
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        const auto found = after.constFind(it.key());
        if (found == after.cend())
            out << u"removed: "_s + it.key();
        else if (found.value() != it.value())
            out << u"changed: "_s + it.key() + firstDifference(it.value(), found.value());
    }
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        if (!before.contains(it.key()))
            out << u"added: "_s + it.key();
    return out;
}

namespace {

// The buttons of a box in the order the program's message boxes offer them;
// the first offered is their default.
constexpr MsgButton kOrder[] = {MB_Yes, MB_No, MB_Ok, MB_Cancel, MB_Abort, MB_Retry, MB_Ignore, MB_Refresh};

// Captions used only in report lines; a value outside the listed buttons prints as "-".
QString buttonName(MsgButton b)
{
    switch (b) {
    case MB_Yes: return u"Да"_s;
    case MB_No: return u"Нет"_s;
    case MB_Ok: return u"OK"_s;
    case MB_Cancel: return u"Отмена"_s;
    case MB_Abort: return u"Прервать"_s;
    case MB_Retry: return u"Повторить"_s;
    case MB_Ignore: return u"Пропустить"_s;
    case MB_Refresh: return u"Обновить"_s;
    default: return u"-"_s;
    }
}

// QKeySequence gives names such as "Ctrl+S". When a typed text is given it wins, so letters appear
// as typed, and a key with neither a sequence name nor text is shown by its number.
QString keyName(Qt::Key key, Qt::KeyboardModifiers mods, const QString &text)
{
    QString name = QKeySequence(int(mods) | int(key)).toString();
    if (name.isEmpty() || !text.isEmpty())
        name = text.isEmpty() ? QString::number(int(key)) : text;
    return name;
}

bool isMultiLineEditor(const QWidget *w)
{
    if (auto *p = qobject_cast<const QPlainTextEdit *>(w))
        return !p->isReadOnly();
    if (auto *t = qobject_cast<const QTextEdit *>(w))
        return !t->isReadOnly();
    return false;
}

// Also true for a widget whose direct parent is a combo box, such as the line edit of an editable
// combo.
bool inComboBox(const QWidget *w)
{
    return qobject_cast<const QComboBox *>(w) || (w->parentWidget() && qobject_cast<QComboBox *>(w->parentWidget()));
}

// The widgets Tab reaches in the window, in its focus chain.
QList<QWidget *> tabChain(QWidget *window)
{
    QList<QWidget *> out;
    QWidget *w = window;
    // Following nextInFocusChain ends when it returns to the window or reaches null; the 1000 cap
    // ends the loop if the chain never returns. Only widgets of this window that are visible,
    // enabled and take Tab focus are kept.
    while ((w = w->nextInFocusChain()) && w != window) {
        if (w->window() == window && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
            out << w;
        if (out.size() > 1000)
            break;
    }
    return out;
}

const QString kSave = u"Сохранить"_s;

} // namespace

// The current sink is saved before this one is installed, so the destructor can restore it. A
// nonzero WALK_TRACE prints every recorded event to stderr with the elapsed milliseconds.
WindowWalker::WindowWalker(Answers answers, quint32 seed)
    : m_answers(answers), m_rng(seed), m_previousSink(CurrentMessageSink()),
      m_trace(qEnvironmentVariableIntValue("WALK_TRACE") != 0)
{
    SetMessageSink(this);
    m_timer.setInterval(15);
    connect(&m_timer, &QTimer::timeout, this, &WindowWalker::tick);
}

WindowWalker::~WindowWalker()
{
    SetMessageSink(m_previousSink);
}

// Names up to three widgets from w toward its window, stopping at the window itself. Unnamed
// widgets show their class name and buttons add their text, giving for example
// QDialog/QDialogButtonBox/QPushButton "OK".
QString WindowWalker::Describe(const QWidget *w)
{
    if (!w)
        return u"<none>"_s;
    QStringList parts;
    for (const QWidget *p = w; p && parts.size() < 3; p = p->isWindow() ? nullptr : p->parentWidget()) {
        QString name = p->objectName();
        if (name.isEmpty())
            name = QString::fromLatin1(p->metaObject()->className());
        if (auto *b = qobject_cast<const QAbstractButton *>(p); b && !b->text().isEmpty())
            name += u" \""_s + b->text() + u'"';
        parts.prepend(name);
    }
    return parts.join(u'/');
}

QString WindowWalker::Report() const
{
    QString out = u"events ("_s + QString::number(events.size()) + u"):\n"_s;
    for (const QString &e : events)
        out += u"  "_s + e + u'\n';
    out += u"boxes ("_s + QString::number(boxes.size()) + u"):\n"_s;
    for (const QString &b : boxes)
        out += u"  "_s + b + u'\n';
    return out;
}

// MB_None is treated as OK. Offered buttons are collected in kOrder order: Default mode presses
// the first, so Yes|No|Cancel gives Yes, and Random mode picks any of them. kind indexes the label
// table, so MsgKind values are read as 0 to 3 in that order.
MsgButton WindowWalker::show(MsgKind kind, const QString &caption, const QString &text, MsgButtons buttons)
{
    if (buttons == MB_None)
        buttons = MB_Ok;
    QList<MsgButton> offered;
    for (MsgButton b : kOrder)
        if (buttons & b)
            offered << b;
    const MsgButton pressed = m_answers == Answers::Random ? offered.at(random(int(offered.size()))) : offered.first();
    static const char16_t *kinds[] = {u"error", u"warning", u"info", u"confirm"};
    boxes << QString::fromUtf16(kinds[int(kind)]) + u" \""_s + caption + u"\": "_s + text + u" -> "_s +
                 buttonName(pressed);
    return pressed;
}

// In Default mode the default button is pressed when it is among those offered. Otherwise, and
// always in Random mode, the choice falls to show: a default of Cancel with Yes|No gives Yes.
MsgButton WindowWalker::ask(MsgKind kind, const QString &caption, const QString &text, MsgButtons buttons,
                            MsgButton defaultButton)
{
    if (m_answers == Answers::Random || !(buttons & defaultButton))
        return show(kind, caption, text, buttons);
    static const char16_t *kinds[] = {u"error", u"warning", u"info", u"confirm"};
    boxes << QString::fromUtf16(kinds[int(kind)]) + u" \""_s + caption + u"\": "_s + text + u" -> "_s +
                 buttonName(defaultButton);
    return defaultButton;
}

void WindowWalker::record(const QString &event)
{
    events << event;
    if (m_trace)
        fprintf(stderr, "walk: %6lld %s\n", static_cast<long long>(m_clock.elapsed()), qPrintable(event));
}

void WindowWalker::settle()
{
    QCoreApplication::processEvents();
}

// Every piece of walk state is reset, so one walker can run several walks. start() runs
// synchronously; the timer keeps firing inside any nested event loop it enters, such as a modal
// dialog's exec, and that is how the levels get driven. The result is true only if every level
// matched a window, in order.
bool WindowWalker::Run(const std::function<void()> &start, const QList<Level> &levels)
{
    m_levels = levels;
    m_claimed.clear();
    m_busy.clear();
    m_tries.clear();
    m_reached = 0;
    m_timedOut = false;
    m_clock.start();
    m_timer.start();
    start();
    m_timer.stop();
    settle();
    return m_reached == m_levels.size();
}

void WindowWalker::tick()
{
    // A window that will not close after all this is closed by force, so
    // that a fault shows as a failed walk rather than a hung test.
    if (m_clock.elapsed() > kPatienceMs) {
        // The timeout is logged once; later ticks keep closing windows until start() returns.
        if (!m_timedOut)
            record(u"timed out: closing every window"_s);
        m_timedOut = true;
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
        if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            d->done(QDialog::Rejected);
        return;
    }
    // Popups are handled before modal windows. Each try sends Esc, or in Random mode Enter one
    // time in three, and the fifth try closes the popup outright. m_busy keeps a popup from being
    // scheduled again while its answer is pending.
    if (QWidget *popup = QApplication::activePopupWidget()) {
        if (m_busy.contains(popup))
            return;
        m_busy.insert(popup);
        QPointer<QWidget> p(popup);
        // The key is sent from a zero-delay timer rather than inside tick. p guards against the
        // popup being deleted meanwhile, while the raw pointer stays the key for m_busy and
        // m_tries.
        QTimer::singleShot(0, this, [this, p, popup] {
            if (p) {
                const bool enter = m_answers == Answers::Random && random(3) == 0;
                boxes << u"popup "_s + Describe(p) + (enter ? u" -> Enter"_s : u" -> Esc"_s);
                if (m_tries[popup]++ > 3)
                    p->close();
                else
                    Key(p, enter ? Qt::Key_Return : Qt::Key_Escape);
            }
            m_busy.remove(popup);
        });
        return;
    }
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal || m_busy.contains(modal))
        return;
    // A modal window already claimed by a level is left to that level's action, which may still be
    // running with it open.
    for (const auto &c : std::as_const(m_claimed))
        if (c == modal)
            return;
    m_busy.insert(modal);
    QPointer<QWidget> p(modal);
    // Only the next unmatched level is tested, so levels match strictly in order. A modal window
    // that would match a later level is answered like any other.
    if (m_reached < m_levels.size() && m_levels.at(m_reached).match(modal)) {
        m_claimed << p;
        // level is captured before m_reached advances, so the action run later belongs to the
        // level that matched.
        const int level = m_reached++;
        QTimer::singleShot(0, this, [this, p, level, modal] {
            // Keys go to the active window's focus widget, so activation is awaited for up to 2 s.
            // A failure is only recorded and the action still runs.
            if (p && !p->isActiveWindow()) {
                p->activateWindow();
                if (!QTest::qWaitForWindowActive(p, 2000))
                    record(u"not active: "_s + Describe(p));
            }
            if (p)
                m_levels.at(level).action(p);
            // Shown again after its level (a dialog that comes back), it is
            // answered like any other.
            m_claimed.removeAll(p);
            m_busy.remove(modal);
        });
        return;
    }
    QTimer::singleShot(0, this, [this, p, modal] {
        answer(p);
        m_busy.remove(modal);
    });
}

// Tries per window escalate. Tries 0 and 1 follow the mode, Enter in Default or a random choice in
// Random. Tries 2 and 3 send Esc, and from try 4 the window is rejected or closed. File dialogs
// get Esc from the first try.
void WindowWalker::answer(QWidget *modal)
{
    if (!modal || !modal->isVisible())
        return;
    const int tries = m_tries[modal]++;
    QString what = Describe(modal) + u" \""_s + modal->windowTitle() + u'"';
    if (auto *box = qobject_cast<QMessageBox *>(modal))
        what += u": "_s + box->text();
    // Keys go to the focus widget, so Enter reaches the dialog's default button as it would from a
    // keyboard.
    QWidget *target = modal->focusWidget() ? modal->focusWidget() : modal;
    auto *dialog = qobject_cast<QDialog *>(modal);
    if (tries >= 4) {
        boxes << what + u" -> closed"_s;
        if (dialog)
            dialog->done(QDialog::Rejected);
        else
            modal->close();
        return;
    }
    // A file dialog is never confirmed: the file it names could be anywhere.
    if (tries >= 2 || qobject_cast<QFileDialog *>(modal)) {
        boxes << what + u" -> Esc"_s;
        Key(target, Qt::Key_Escape);
        return;
    }
    if (m_answers == Answers::Default) {
        boxes << what + u" -> Enter"_s;
        Key(target, Qt::Key_Return);
        return;
    }
    // Enter, Esc or a click on a random visible enabled button, one third each; with no such
    // button, Esc is sent instead.
    switch (random(3)) {
    case 0:
        boxes << what + u" -> Enter"_s;
        Key(target, Qt::Key_Return);
        break;
    case 1:
        boxes << what + u" -> Esc"_s;
        Key(target, Qt::Key_Escape);
        break;
    default: {
        QList<QAbstractButton *> buttons;
        for (QAbstractButton *b : modal->findChildren<QAbstractButton *>())
            if (b->isVisible() && b->isEnabled())
                buttons << b;
        if (buttons.isEmpty()) {
            boxes << what + u" -> Esc"_s;
            Key(target, Qt::Key_Escape);
        } else {
            QAbstractButton *b = buttons.at(random(int(buttons.size())));
            boxes << what + u" -> "_s + Describe(b);
            Click(b);
        }
    }
    }
}

void WindowWalker::Key(QWidget *w, Qt::Key key, Qt::KeyboardModifiers mods, const QString &text)
{
    if (!w)
        return;
    QPointer<QWidget> p(w);
    // Recorded before sending, so the log names the widget even if the key deletes it.
    record(u"key "_s + keyName(key, mods, text) + u" on "_s + Describe(w));
    // Press and release apart: the press may close or delete the widget.
    if (text.isEmpty()) {
        QTest::keyPress(w, key, mods);
        if (p)
            QTest::keyRelease(p, key, mods);
    } else {
        QTest::sendKeyEvent(QTest::Press, w, key, text, mods);
        if (p)
            QTest::sendKeyEvent(QTest::Release, p, key, text, mods);
    }
    settle();
}

void WindowWalker::Click(QWidget *w)
{
    if (!w)
        return;
    record(u"click "_s + Describe(w));
    mouse(w, w->rect().center(), false);
}

// With twice set, a double click follows the press and release at the same point.
void WindowWalker::mouse(QWidget *w, QPoint at, bool twice)
{
    // Press and release apart: the press may close or delete the widget.
    QPointer<QWidget> p(w);
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, at);
    if (p)
        QTest::mouseRelease(p, Qt::LeftButton, Qt::NoModifier, at);
    if (twice && p) {
        QTest::mouseDClick(p, Qt::LeftButton, Qt::NoModifier, at);
    }
    settle();
}

// Toolbar actions are searched first, matching text or icon text, and the widget showing the
// action is clicked. Then any button in the window with exactly this text is tried. Returns false
// when nothing visible and enabled matches.
bool WindowWalker::ClickAction(QWidget *window, const QString &text)
{
    for (QToolBar *bar : window->findChildren<QToolBar *>()) {
        if (!bar->isVisible())
            continue;
        for (QAction *a : bar->actions()) {
            if ((a->text() != text && a->iconText() != text) || !a->isVisible() || !a->isEnabled())
                continue;
            if (QWidget *b = bar->widgetForAction(a); b && b->isVisible()) {
                Click(b);
                return true;
            }
        }
    }
    for (QAbstractButton *b : window->findChildren<QAbstractButton *>()) {
        if (b->text() == text && b->isVisible() && b->isEnabled()) {
            Click(b);
            return true;
        }
    }
    return false;
}

// A visible save button or toolbar action is clicked first. Otherwise Ctrl+S is sent only when an
// enabled action or shortcut in the window is bound to it, so a window that cannot save gets no
// stray key. true means something was triggered, not that saving succeeded.
bool WindowWalker::Save(QWidget *window)
{
    if (!alive(window))
        return false;
    if (ClickAction(window, kSave))
        return true;
    const QKeySequence ctrlS(QStringLiteral("Ctrl+S"));
    bool shortcut = false;
    for (QAction *a : window->findChildren<QAction *>())
        shortcut = shortcut || (a->shortcut() == ctrlS && a->isEnabled());
    for (QShortcut *s : window->findChildren<QShortcut *>())
        shortcut = shortcut || (s->key() == ctrlS && s->isEnabled());
    if (!shortcut)
        return false;
    Key(window->focusWidget() ? window->focusWidget() : window, Qt::Key_S, Qt::ControlModifier);
    return true;
}

// Up to three Esc presses come first, then clicks on each cancel, exit or close caption in turn,
// and finally done(Rejected) or close. Each step runs only while alive(w) still holds.
void WindowWalker::Leave(QWidget *window)
{
    QPointer<QWidget> w(window);
    for (int i = 0; i < 3 && alive(w); ++i)
        Key(w->focusWidget() ? w->focusWidget() : w.data(), Qt::Key_Escape);
    for (const QString &text : {u"Отменить"_s, u"Выход"_s, u"Закрыть"_s, u"Отмена"_s})
        if (alive(w))
            ClickAction(w, text);
    if (alive(w)) {
        record(u"done(Rejected) on "_s + Describe(w));
        if (auto *d = qobject_cast<QDialog *>(w.data()))
            d->done(QDialog::Rejected);
        else
            w->close();
        settle();
    }
}

void WindowWalker::SaveOrLeave(QWidget *window)
{
    // Half of the time a save is tried first; when it cannot be triggered the window is left
    // instead.
    if (random(2) == 0 && Save(window))
        return;
    Leave(window);
}

void WindowWalker::NoEditWalk(QWidget *window, bool enter)
{
    QPointer<QWidget> w(window);
    record(u"no-edit walk of "_s + Describe(window));
    // The chain is taken once, before any key. The loops below run chain.size() + 1 times so that
    // focus wraps back around to where it started.
    const QList<QWidget *> chain = tabChain(window);
    const auto focus = [&] { return w->focusWidget() ? w->focusWidget() : w.data(); };
    // With nothing focused, one Tab first puts focus into the chain.
    if (!w->focusWidget() && !chain.isEmpty())
        Key(w, Qt::Key_Tab);
    // Every focusable widget forward, with the keys that only move or look,
    // and back.
    for (int i = 0; i <= chain.size() && alive(w); ++i) {
        QWidget *f = focus();
        const bool button = qobject_cast<QAbstractButton *>(f);
        const bool combo = inComboBox(f);
        const bool view = qobject_cast<QAbstractItemView *>(f);
        const bool text = qobject_cast<QLineEdit *>(f) || qobject_cast<QPlainTextEdit *>(f) ||
                          qobject_cast<QTextEdit *>(f);
        // Keys depend on the widget kind: buttons and combos get no Home/End, item views and text
        // editors also get paging, and only item views get arrows.
        QList<Qt::Key> keys;
        if (!button && !combo)
            keys << Qt::Key_Home << Qt::Key_End;
        if (view || text)
            keys << Qt::Key_PageDown << Qt::Key_PageUp;
        if (view)
            keys << Qt::Key_Down << Qt::Key_Up << Qt::Key_Right << Qt::Key_Left;
        for (Qt::Key k : std::as_const(keys)) {
            if (!alive(w))
                return;
            Key(focus(), k);
        }
        if (alive(w))
            Key(focus(), Qt::Key_Tab);
    }
    for (int i = 0; i <= chain.size() && alive(w); ++i)
        Key(focus(), Qt::Key_Tab, Qt::ShiftModifier);

    // Every tab page and back.
    for (QTabBar *bar : w->findChildren<QTabBar *>()) {
        if (!alive(w))
            return;
        if (!bar->isVisible())
            continue;
        QPointer<QTabBar> b(bar);
        // The current tab is clicked again after every enabled visible tab, so the window ends on
        // the page it showed.
        const int first = bar->currentIndex();
        for (int i = 0; i < bar->count() && b && alive(w); ++i) {
            if (!b->isTabEnabled(i) || !b->isTabVisible(i))
                continue;
            record(u"click tab \""_s + b->tabText(i) + u"\" of "_s + Describe(b));
            mouse(b, b->tabRect(i).center(), false);
        }
        if (b && alive(w) && first >= 0) {
            record(u"click tab \""_s + b->tabText(first) + u"\" of "_s + Describe(b));
            mouse(b, b->tabRect(first).center(), false);
        }
    }

    // Every scrollable area down and up with the wheel.
    for (QAbstractScrollArea *area : w->findChildren<QAbstractScrollArea *>()) {
        if (!alive(w))
            return;
        if (!area->isVisible() || area->window() != w)
            continue;
        QPointer<QWidget> vp(area->viewport());
        // Three wheel notches down (negative delta) and three back up; 120 is one notch.
        for (int delta : {-120, -120, -120, 120, 120, 120}) {
            if (!vp || !alive(w))
                break;
            const QPointF at = QPointF(vp->rect().center());
            QWheelEvent ev(at, QPointF(vp->mapToGlobal(at.toPoint())), QPoint(), QPoint(0, delta), Qt::NoButton,
                           Qt::NoModifier, Qt::NoScrollPhase, false);
            record(u"wheel "_s + QString::number(delta) + u" on "_s + Describe(vp));
            QApplication::sendEvent(vp, &ev);
            settle();
        }
    }

    // Last, Enter in every widget in tab order: Enter on a button is a
    // command and in a multi-line editor a line break, so not there. The
    // window may close on it (its default button); the walk ends then.
    if (!enter)
        return;
    // Enter is skipped on buttons and editable multi-line editors, but Tab still moves on from
    // them.
    for (int i = 0; i <= chain.size() && alive(w); ++i) {
        QWidget *f = focus();
        if (!qobject_cast<QAbstractButton *>(f) && !isMultiLineEditor(f))
            Key(f, Qt::Key_Return);
        if (alive(w))
            Key(focus(), Qt::Key_Tab);
    }
}

void WindowWalker::Monkey(QWidget *window, int steps, QWidget *area)
{
    QPointer<QWidget> w(window);
    QPointer<QWidget> a(area ? area : window);
    record(u"monkey on "_s + Describe(window));
    for (int i = 0; i < steps && alive(w) && a; ++i)
        monkeyStep(w, a);
}

// About 40 steps in 100 click a random visible child of area that belongs to this window. The rest
// press a key on the focus widget.
void WindowWalker::monkeyStep(QWidget *window, QWidget *area)
{
    if (random(100) < 40) {
        QList<QWidget *> shown;
        for (QWidget *c : area->findChildren<QWidget *>())
            if (c->isVisible() && c->window() == window && c->width() > 0 && c->height() > 0)
                shown << c;
        if (shown.isEmpty())
            return;
        QWidget *c = shown.at(random(int(shown.size())));
        QPoint at(random(c->width()), random(c->height()));
        // When a deeper child lies under the chosen point, the point is mapped into it so the
        // event goes to the widget actually there.
        if (QWidget *inner = c->childAt(at)) {
            at = inner->mapFrom(c, at);
            c = inner;
        }
        // One click in six is a double click.
        const bool twice = random(6) == 0;
        record((twice ? u"double-click "_s : u"click "_s) + Describe(c) + u" at "_s + QString::number(at.x()) +
                      u","_s + QString::number(at.y()));
        mouse(c, at, twice);
        return;
    }
    QWidget *target = window->focusWidget() ? window->focusWidget() : window;
    static const QString cyrillic = u"абвгдеёжзийклмнопрстуфхцчшщъыьэюяАБВЖЯ"_s;
    struct K
    {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
    };
    static const K special[] = {
        {Qt::Key_Return, {}},   {Qt::Key_Escape, {}},   {Qt::Key_Tab, {}},     {Qt::Key_Tab, Qt::ShiftModifier},
        {Qt::Key_Delete, {}},   {Qt::Key_Insert, {}},   {Qt::Key_F2, {}},      {Qt::Key_Delete, Qt::ControlModifier},
        {Qt::Key_S, Qt::ControlModifier}, {Qt::Key_Up, {}}, {Qt::Key_Down, {}}, {Qt::Key_Left, {}},
        {Qt::Key_Right, {}},    {Qt::Key_PageUp, {}},   {Qt::Key_PageDown, {}}, {Qt::Key_Space, {}},
        {Qt::Key_Backspace, {}}, {Qt::Key_Home, {}},    {Qt::Key_End, {}},
    };
    // A Latin letter, a digit, a Cyrillic letter or a special key, each a quarter of the time.
    switch (random(4)) {
    case 0: {
        const QChar c = QChar(u'a' + random(26));
        Key(target, Qt::Key(Qt::Key_A + (c.unicode() - u'a')), {}, QString(c));
        break;
    }
    case 1: {
        const QChar c = QChar(u'0' + random(10));
        Key(target, Qt::Key(Qt::Key_0 + (c.unicode() - u'0')), {}, QString(c));
        break;
    }
    case 2: {
        const QChar c = cyrillic.at(random(int(cyrillic.size())));
        // The key code of a Cyrillic letter is its uppercase code point, while the text carries
        // the character itself, lower or upper case.
        Key(target, Qt::Key(c.toUpper().unicode()), {}, QString(c));
        break;
    }
    default: {
        const K &k = special[random(int(std::size(special)))];
        Key(target, k.key, k.mods);
    }
    }
}

// skipPrograms drops only executable files directly in from, not in its subfolders. The first
// failed mkpath or copy returns false, leaving the files already copied; QFile::copy also fails
// when the target exists.
bool CopyFolderTree(const QString &from, const QString &to, bool skipPrograms)
{
    QDirIterator it(from, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    const QDir base(from);
    while (it.hasNext()) {
        const QString src = it.next();
        if (skipPrograms && QFileInfo(src).isExecutable() && QFileInfo(src).path() == from)
            continue;
        const QString target = to + u'/' + base.relativeFilePath(src);
        if (!QDir().mkpath(QFileInfo(target).path()) || !QFile::copy(src, target))
            return false;
    }
    return true;
}

// WALK_SEEDS is a space-separated list, so "7 42" gives seeds 7 and 42. An unset or empty variable
// gives 1, 2 and 3, and an entry that is not a number becomes 0.
QList<quint32> MonkeySeeds()
{
    const QByteArray env = qgetenv("WALK_SEEDS");
    if (env.isEmpty())
        return {1, 2, 3};
    QList<quint32> out;
    for (const QByteArray &s : env.split(' '))
        if (!s.isEmpty())
            out << s.toUInt();
    return out;
}

// A missing, zero, negative or non-numeric WALK_STEPS gives 60 steps.
int MonkeySteps()
{
    const int n = qEnvironmentVariableIntValue("WALK_STEPS");
    return n > 0 ? n : 60;
}
