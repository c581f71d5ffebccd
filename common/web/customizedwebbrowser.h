#pragma once

#include "common/model/mhtarchive.h"

#include <QHash>
#include <QWebEngineView>

#include <functional>
#include <memory>

class QMainWindow;
class QWebEngineProfile;

// The programs' web view: a document viewer, not a browser. Every page (an
// HTML file or a web archive (MHT) unpacked by the program) is read into
// memory and served under a private address, so that its pictures and code
// pages show as their authors saw them. Page scripts do not run (the
// program's own text-range script runs in a world of its own), pages read no
// local file and reach no network, open no window, and the view goes only
// where the program sent it. Nothing is kept in a cache or in the history.
class TCustomizedWebBrowser : public QWebEngineView
{
    Q_OBJECT
public:
    // The private address web archives are served under.
    static QByteArray archiveScheme() { return QByteArrayLiteral("suite-archive"); }

    explicit TCustomizedWebBrowser(QWidget *parent = nullptr);
    ~TCustomizedWebBrowser() override;

    // Shows the empty page.
    void navigateBlank();
    // Shows a file: ".mht" and ".mhtml" files as web archives, others as they
    // are. The file is read here, so it may be removed once the document is
    // complete. Returns false with the reason in *error when it cannot be read.
    bool navigateFile(const QString &path, QString *error = nullptr);
    // Shows a document given as bytes; name (a file name or path) tells a web
    // archive by its extension and is what documentComplete reports.
    void showDocument(const QByteArray &bytes, const QString &name);
    // Shows a web archive given as bytes.
    void showArchive(const QByteArray &mht);

    // The file shown last (empty for the blank page).
    QString currentFile() const { return m_file; }

    // Text ranges of the page shown. One character unit throughout: the
    // page's rendered text, each run of white space one blank and each line
    // break CR LF, counted in UTF-16 units, so that an offset and a length
    // taken from a selection select the same text after a reload. The page
    // answers asynchronously; done runs on the answer.
    // The plain text of the whole body.
    void DocumentText(std::function<void(const QString &)> done);
    // The plain text of the selection.
    void SelectedText(std::function<void(const QString &)> done);
    // Characters from the start of the body to the start of the selection;
    // -1 when the selection holds no text.
    void SelectionOffset(std::function<void(int)> done);
    // Selects length characters from offset and scrolls them to the top of
    // the view (0, 0 goes to the top of the document).
    void SelectRange(int offset, int length, std::function<void()> done = {});
    // Selects the first occurrence of text (any letter case) and scrolls it
    // to the top; when there is none the view goes to the top. done gets the
    // offset found, -1 for none.
    void FindAndSelect(const QString &text, std::function<void(int)> done = {});

    // The same, waiting for the page's answer (at most timeoutMs; then the
    // empty text, or -1).
    QString DocumentTextNow(int timeoutMs = 10000);
    QString SelectedTextNow(int timeoutMs = 10000);
    int SelectionOffsetNow(int timeoutMs = 10000);
    void SelectRangeNow(int offset, int length, int timeoutMs = 10000);
    int FindAndSelectNow(const QString &text, int timeoutMs = 10000);

signals:
    // The page has finished loading; file is the one given to navigateFile()
    // or showDocument(), empty for other pages.
    void documentComplete(const QString &file);

private:
    void showResources(const QString &mainPath, const QHash<QString, TWebResource> &resources);
    void showBytes(const QByteArray &bytes, const QString &name);
    void go(const QUrl &url);
    void pageLoaded(bool ok);
    void runTextRange(const QString &call, std::function<void(const QVariant &)> done);
    QVariant runTextRangeNow(const QString &call, int timeoutMs);

    QString m_file;
    QUrl m_expected;
    bool m_expectedStarted = false;  // the navigation to m_expected has begun
    bool m_retried = false;
    QString m_host;  // this view's part of the served address space
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// The profile every web view of the program shares: no disk cache, no
// persistent cookies, no page scripts, no local file or network access, and
// the handler of the archive address.
QWebEngineProfile *SuiteWebProfile();

// True when the web engine's renderers run without their process sandbox:
// the engine cannot start one for the superuser, or the user switched it off.
bool SuiteWebSandboxOff();
// Says once, in the window's status line, that the sandbox is off; nothing
// when it is on.
void ShowWebSandboxNotice(QMainWindow *window);
// The text of that notice.
QString WebSandboxNoticeText();
