#pragma once

#include "common/model/mhtarchive.h"

#include <QHash>
#include <QWebEngineView>

class QWebEngineProfile;

// The programs' web view. It shows local pages only: HTML files directly, and
// web archives (MHT) unpacked by the program and served under a private
// address, so that their pictures and code pages show as their authors saw
// them. Nothing is kept in a cache or in the history, and the view never goes
// to the network.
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
    // Shows a web archive given as bytes.
    void showArchive(const QByteArray &mht);

    // The file shown last (empty for the blank page).
    QString currentFile() const { return m_file; }

signals:
    // The page has finished loading; file is the one given to navigateFile(),
    // empty for other pages.
    void documentComplete(const QString &file);

private:
    void showResources(const QString &mainPath, const QHash<QString, TWebResource> &resources);
    void go(const QUrl &url);
    void pageLoaded(bool ok);

    QString m_file;
    QUrl m_expected;
    QString m_host;  // this view's part of the served address space
};

// The profile every web view of the program shares: no disk cache, no
// persistent cookies, and the handler of the archive address.
QWebEngineProfile *SuiteWebProfile();
