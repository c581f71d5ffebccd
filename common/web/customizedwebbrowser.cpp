#include "customizedwebbrowser.h"

#include "common/model/messages.h"
#include "common/model/shellutil.h"
#include "common/model/systemerror.h"

#include <QBuffer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>
#include <QWebEngineScript>
#include <QCoreApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMimeDatabase>
#include <QStatusBar>
#include <QWebEngineSettings>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>

#include <memory>

#include <unistd.h>

namespace {

bool g_sandboxOff = false;

// The scheme must be known before the web engine starts, which is before the
// application object exists: register it while the program loads. So are the
// engine's own switches.
void prepareWebEngine()
{
    // No local-access rights: its pages read no file: URL. Nor is it a local
    // scheme, which only a scheme with those rights may load from (a page
    // could not load its own pictures then); no remote page is ever shown.
    QWebEngineUrlScheme scheme(TCustomizedWebBrowser::archiveScheme());
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme);
    QWebEngineUrlScheme::registerScheme(scheme);

    // WebRTC sends no UDP past a proxy; added after the user's own switches so
    // that it wins over them.
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").trimmed();
    if (!flags.isEmpty())
        flags += ' ';
    flags += "--force-webrtc-ip-handling-policy=disable_non_proxied_udp";
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);

    // The engine's process sandbox refuses to start for the superuser; a
    // program started as root (a kiosk or a container) still shows its pages,
    // with every other restriction kept, and says so.
    const QByteArray disabled = qgetenv("QTWEBENGINE_DISABLE_SANDBOX");
    if (::geteuid() == 0 && disabled.isEmpty())
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    g_sandboxOff = ::geteuid() == 0 || (!disabled.isEmpty() && disabled != "0") || flags.contains("--no-sandbox");
}
Q_CONSTRUCTOR_FUNCTION(prepareWebEngine)

// Serves the unpacked archives of every view, each under its view's host.
class ArchiveHandler : public QWebEngineUrlSchemeHandler
{
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;

    void setResources(const QString &host, const QHash<QString, TWebResource> &resources)
    {
        if (resources.isEmpty())
            m_sites.remove(host);
        else
            m_sites.insert(host, resources);
    }

    void requestStarted(QWebEngineUrlRequestJob *job) override
    {
        const QUrl url = job->requestUrl();
        const auto site = m_sites.constFind(url.host());
        if (site == m_sites.constEnd()) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        const auto it = site->constFind(url.path(QUrl::FullyDecoded).toLower());
        if (it == site->constEnd()) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        auto *buffer = new QBuffer(job);
        buffer->setData(it->data);
        buffer->open(QIODevice::ReadOnly);
        job->reply(it->mimeType, buffer);
    }

private:
    QHash<QString, QHash<QString, TWebResource>> m_sites;
};

ArchiveHandler *g_handler = nullptr;

bool isBlank(const QUrl &url)
{
    return url.scheme() == QLatin1String("about") && url.path() == QLatin1String("blank");
}

// A document viewer's page: it goes only to the address its view asked for,
// to places within it and to the blank page. A link to a web site is offered
// to the desktop's browser; any other link does nothing.
class DocumentPage : public QWebEnginePage
{
public:
    using QWebEnginePage::QWebEnginePage;

    void allow(const QUrl &url) { m_allowed = url.adjusted(QUrl::RemoveFragment | QUrl::StripTrailingSlash); }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool) override
    {
        if (isBlank(url))
            return true;
        if (!m_allowed.isEmpty() && url.adjusted(QUrl::RemoveFragment | QUrl::StripTrailingSlash) == m_allowed)
            return true;
        const QString scheme = url.scheme();
        if (type == NavigationTypeLinkClicked && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))) {
            // Asked once the engine has its answer: no box inside its callback.
            QTimer::singleShot(0, this, [url] {
                const QString address = url.toDisplayString();
                if (AskConfirm(QStringLiteral("Открыть ссылку \"") + address + QStringLiteral("\" в браузере?"),
                               MB_Yes | MB_No)
                    == MB_Yes)
                    OpenWebAddress(url);
            });
        }
        return false;
    }

private:
    QUrl m_allowed;
};

// Everything a page shows comes from the page itself: its archive, inline
// data and the blank page. Local files and the network are never fetched.
class LocalOnly : public QWebEngineUrlRequestInterceptor
{
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        const QString scheme = info.requestUrl().scheme();
        if (scheme != QLatin1String("data") && scheme != QLatin1String("about")
            && scheme.toLatin1() != TCustomizedWebBrowser::archiveScheme())
            info.block(true);
    }
};

int g_nextHost = 0;

} // namespace

QWebEngineProfile *SuiteWebProfile()
{
    static QWebEngineProfile *profile = nullptr;
    if (!profile) {
        profile = new QWebEngineProfile(QCoreApplication::instance());  // off the record
        profile->setHttpCacheType(QWebEngineProfile::NoCache);
        profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        // Documents, not programs: no page script (the program's own runs in
        // its application world, which this does not stop), no file or
        // remote reads from a page, no windows, plugins, drops or WebRTC
        // interfaces, and no hand-over of unknown schemes to other programs.
        QWebEngineSettings *settings = profile->settings();
        settings->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
        settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
        settings->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
        settings->setAttribute(QWebEngineSettings::JavascriptCanPaste, false);
        settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
        settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
        settings->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
        settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
        settings->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
        settings->setAttribute(QWebEngineSettings::WebRTCPublicInterfacesOnly, true);
        settings->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);
        // Reference pages that name no code page are in the system's one.
        settings->setDefaultTextEncoding(QStringLiteral("windows-1251"));
        profile->setUrlRequestInterceptor(new LocalOnly(profile));
        g_handler = new ArchiveHandler(profile);
        profile->installUrlSchemeHandler(TCustomizedWebBrowser::archiveScheme(), g_handler);
    }
    return profile;
}

TCustomizedWebBrowser::TCustomizedWebBrowser(QWidget *parent)
    : QWebEngineView(parent)
    , m_host(QStringLiteral("view") + QString::number(++g_nextHost))
{
    setPage(new DocumentPage(SuiteWebProfile(), this));
    connect(this, &QWebEngineView::loadFinished, this, &TCustomizedWebBrowser::pageLoaded);
    connect(page(), &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo &info) {
        if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus
            && info.url().matches(m_expected, QUrl::StripTrailingSlash))
            m_expectedStarted = true;
    });
}

TCustomizedWebBrowser::~TCustomizedWebBrowser()
{
    *m_alive = false;
    if (g_handler)
        g_handler->setResources(m_host, {});
}

void TCustomizedWebBrowser::navigateBlank()
{
    m_file.clear();
    stop();
    go(QUrl(QStringLiteral("about:blank")));
}

bool TCustomizedWebBrowser::navigateFile(const QString &path, QString *error)
{
    stop();
    QFile f(path);
    if (!f.exists()) {
        if (error)
            *error = QStringLiteral("Файл не найден: \"") + path + QStringLiteral("\".");
        return false;
    }
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = FileErrorText(f);
        return false;
    }
    showBytes(f.readAll(), path);
    return true;
}

void TCustomizedWebBrowser::showDocument(const QByteArray &bytes, const QString &name)
{
    stop();
    showBytes(bytes, name);
}

void TCustomizedWebBrowser::showBytes(const QByteArray &bytes, const QString &name)
{
    const QString fileName = QFileInfo(name).fileName();
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("mht") || suffix == QLatin1String("mhtml")) {
        showArchive(bytes);
    } else {
        // A page alone: served from memory like an archive of one part.
        const QString path = u'/' + (fileName.isEmpty() ? QStringLiteral("page.htm") : fileName);
        const QMimeType type = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension);
        QHash<QString, TWebResource> resources;
        resources.insert(path.toLower(), {type.name().toLatin1(), bytes});
        showResources(path, resources);
    }
    m_file = name;
}

void TCustomizedWebBrowser::showArchive(const QByteArray &mht)
{
    TMhtArchive archive;
    archive.parse(mht);
    QString mainPath;
    const auto resources = archive.resources(&mainPath);
    m_file.clear();
    showResources(mainPath, resources);
}

void TCustomizedWebBrowser::showResources(const QString &mainPath, const QHash<QString, TWebResource> &resources)
{
    SuiteWebProfile();
    // A new host for every page: the engine caches nothing between two pages
    // that happen to share a path.
    g_handler->setResources(m_host, {});
    m_host = QStringLiteral("view") + QString::number(++g_nextHost);
    g_handler->setResources(m_host, resources);
    QUrl url;
    url.setScheme(QString::fromLatin1(archiveScheme()));
    url.setHost(m_host);
    url.setPath(mainPath, QUrl::DecodedMode);
    go(url);
}

void TCustomizedWebBrowser::go(const QUrl &url)
{
    static_cast<DocumentPage *>(page())->allow(url);
    m_expected = url;
    m_expectedStarted = false;
    m_retried = false;
    setUrl(url);
}

void TCustomizedWebBrowser::pageLoaded(bool)
{
    // A navigation that a later one replaced completes nothing.
    if (url().matches(m_expected, QUrl::StripTrailingSlash) == false) {
        // The blank page committing just after the next navigation was asked
        // for can swallow that navigation: it never starts. Ask once more.
        if (!m_expectedStarted && !m_retried) {
            const QUrl expected = m_expected;
            QTimer::singleShot(100, this, [this, expected] {
                if (m_expected == expected && !m_expectedStarted && !m_retried) {
                    m_retried = true;
                    setUrl(expected);
                }
            });
        }
        return;
    }
    // The page is not a step the user goes back to.
    page()->history()->clear();
    emit documentComplete(m_file);
}

namespace {

const char *const kTextRangeLibrary =
#include "webtextrange.js.inc"
    ;

QString jsString(const QString &text)
{
    // A one-element JSON array carries any text safely into the script.
    const QByteArray json = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(json.mid(1, json.size() - 2));
}

} // namespace

void TCustomizedWebBrowser::runTextRange(const QString &call, std::function<void(const QVariant &)> done)
{
    // The page's own scripts cannot see or replace the library: it runs in
    // the program's separate script world.
    const QString script = QString::fromUtf8(kTextRangeLibrary) + u'.' + call + u';';
    // The page answers pending scripts while it is destroyed, when this view
    // is no more: the flag the destructor clears keeps done from running then.
    page()->runJavaScript(script, QWebEngineScript::ApplicationWorld, [alive = m_alive, done](const QVariant &v) {
        if (*alive && done)
            done(v);
    });
}

QVariant TCustomizedWebBrowser::runTextRangeNow(const QString &call, int timeoutMs)
{
    QEventLoop loop;
    QVariant result;
    bool answered = false;
    auto alive = std::make_shared<bool>(true);
    runTextRange(call, [&, alive](const QVariant &v) {
        if (!*alive)
            return;
        result = v;
        answered = true;
        loop.quit();
    });
    if (!answered) {
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    *alive = false;
    return result;
}

void TCustomizedWebBrowser::DocumentText(std::function<void(const QString &)> done)
{
    runTextRange(QStringLiteral("documentText()"), [done](const QVariant &v) { if (done) done(v.toString()); });
}

void TCustomizedWebBrowser::SelectedText(std::function<void(const QString &)> done)
{
    runTextRange(QStringLiteral("selectedText()"), [done](const QVariant &v) { if (done) done(v.toString()); });
}

void TCustomizedWebBrowser::SelectionOffset(std::function<void(int)> done)
{
    runTextRange(QStringLiteral("selectionOffset()"), [done](const QVariant &v) {
        bool ok = false;
        const int n = v.toInt(&ok);
        if (done)
            done(ok ? n : -1);
    });
}

void TCustomizedWebBrowser::SelectRange(int offset, int length, std::function<void()> done)
{
    runTextRange(QStringLiteral("selectRange(%1, %2)").arg(offset).arg(length), [done](const QVariant &) {
        if (done)
            done();
    });
}

void TCustomizedWebBrowser::FindAndSelect(const QString &text, std::function<void(int)> done)
{
    runTextRange(QStringLiteral("findAndSelect(") + jsString(text) + u')', [done](const QVariant &v) {
        bool ok = false;
        const int n = v.toInt(&ok);
        if (done)
            done(ok ? n : -1);
    });
}

QString TCustomizedWebBrowser::DocumentTextNow(int timeoutMs)
{
    return runTextRangeNow(QStringLiteral("documentText()"), timeoutMs).toString();
}

QString TCustomizedWebBrowser::SelectedTextNow(int timeoutMs)
{
    return runTextRangeNow(QStringLiteral("selectedText()"), timeoutMs).toString();
}

int TCustomizedWebBrowser::SelectionOffsetNow(int timeoutMs)
{
    bool ok = false;
    const int n = runTextRangeNow(QStringLiteral("selectionOffset()"), timeoutMs).toInt(&ok);
    return ok ? n : -1;
}

void TCustomizedWebBrowser::SelectRangeNow(int offset, int length, int timeoutMs)
{
    runTextRangeNow(QStringLiteral("selectRange(%1, %2)").arg(offset).arg(length), timeoutMs);
}

int TCustomizedWebBrowser::FindAndSelectNow(const QString &text, int timeoutMs)
{
    bool ok = false;
    const int n = runTextRangeNow(QStringLiteral("findAndSelect(") + jsString(text) + u')', timeoutMs).toInt(&ok);
    return ok ? n : -1;
}

bool SuiteWebSandboxOff()
{
    return g_sandboxOff;
}

QString WebSandboxNoticeText()
{
    return QStringLiteral("Встроенный браузер работает без изоляции процессов (программа запущена от имени "
                          "администратора или изоляция отключена). Страницы по-прежнему показываются без "
                          "сценариев, без доступа к файлам и к сети.");
}

void ShowWebSandboxNotice(QMainWindow *window)
{
    if (!g_sandboxOff || !window || window->findChild<QLabel *>(QStringLiteral("WebSandboxNotice")))
        return;
    auto *label = new QLabel(WebSandboxNoticeText());
    label->setObjectName(QStringLiteral("WebSandboxNotice"));
    label->setWordWrap(true);
    window->statusBar()->addWidget(label, 1);
}
