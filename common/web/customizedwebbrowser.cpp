#include "customizedwebbrowser.h"

#include <QBuffer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>
#include <QWebEngineScript>
#include <QCoreApplication>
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

// The scheme must be known before the web engine starts, which is before the
// application object exists: register it while the program loads.
void registerArchiveScheme()
{
    QWebEngineUrlScheme scheme(TCustomizedWebBrowser::archiveScheme());
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::LocalScheme
                    | QWebEngineUrlScheme::LocalAccessAllowed);
    QWebEngineUrlScheme::registerScheme(scheme);
    // The engine's process sandbox refuses to start for the superuser; a
    // program started as root (a kiosk or a container) still shows its pages.
    if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}
Q_CONSTRUCTOR_FUNCTION(registerArchiveScheme)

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

// Local pages only: a link to the network goes nowhere.
class LocalPage : public QWebEnginePage
{
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool) override
    {
        const QString scheme = url.scheme();
        return scheme == QLatin1String("about") || scheme == QLatin1String("file") || scheme == QLatin1String("data")
               || scheme.toLatin1() == TCustomizedWebBrowser::archiveScheme();
    }
};

// Pictures, styles and scripts of a page come from the page's own files too:
// nothing is fetched from the network.
class LocalOnly : public QWebEngineUrlRequestInterceptor
{
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        const QString scheme = info.requestUrl().scheme();
        if (scheme != QLatin1String("file") && scheme != QLatin1String("data") && scheme != QLatin1String("about")
            && scheme != QLatin1String("blob") && scheme.toLatin1() != TCustomizedWebBrowser::archiveScheme())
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
    setPage(new LocalPage(SuiteWebProfile(), this));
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
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("mht") || suffix == QLatin1String("mhtml")) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            if (error)
                *error = f.errorString();
            return false;
        }
        showArchive(f.readAll());
        m_file = path;
        return true;
    }
    if (!QFileInfo::exists(path)) {
        if (error)
            *error = QStringLiteral("Файл не найден: \"") + path + QStringLiteral("\".");
        return false;
    }
    m_file = path;
    go(QUrl::fromLocalFile(path));
    return true;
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
