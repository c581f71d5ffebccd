/*
 * The About box reads its texts and site address from the program folder when it is built.
 * info.txt and License.txt go into two read-only tabs, and about.ini's SITE decides whether the
 * site button shows. readText turns a file that will not open into a message shown in place of the
 * text. SiteAddress lets through only an http or https address with a host, and BSiteClick hands
 * that address to OpenDocument.
 */
#include "formabout.h"

#include "common/model/cp1251.h"
#include "common/model/globalvar.h"
#include "common/model/inifile.h"
#include "common/model/shellutil.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The texts are short; a bound keeps a wrong file from filling memory.
constexpr qint64 kMaxTextSize = 1 << 20;

// Reads at most kMaxTextSize bytes as CP1251 and turns Windows line ends into line feeds; a file
// that does not open yields a message naming its path instead.
QString readText(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("Файл не найден: \"") + QDir::toNativeSeparators(path) + QStringLiteral("\".");
    QString text = Cp1251::decode(f.read(kMaxTextSize));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

QPlainTextEdit *newMemo(QWidget *parent, const QString &name, const QString &text)
{
    auto *memo = new QPlainTextEdit(parent);
    memo->setObjectName(name);
    memo->setReadOnly(true);
    memo->setPlainText(text);
    return memo;
}

} // namespace

QString TFormAbout::SiteAddress(const QString &folder)
{
    // The value is trimmed before parsing; an empty setting has no scheme, so it yields an empty
    // address.
    const QString site = IniReadText(folder + QStringLiteral("/about.ini"), QStringLiteral("ABOUT"),
                                     QStringLiteral("SITE"), QString())
                             .trimmed();
    // StrictMode rejects malformed input instead of correcting it, so a damaged address comes back
    // empty.
    const QUrl url(site, QUrl::StrictMode);
    // Only a web address: the setting must not be able to start a program.
    if (!url.isValid() || (url.scheme() != QStringLiteral("http") && url.scheme() != QStringLiteral("https"))
        || url.host().isEmpty())
        return QString();
    return site;
}

// Without a parent the active window becomes the parent; an empty folder means the data directory.
TFormAbout::TFormAbout(QWidget *parent, const QString &folder)
    : QDialog(parent ? parent : QApplication::activeWindow())
{
    const QString dir = folder.isEmpty() ? GlobalVar().dataDir() : folder;
    setObjectName(QStringLiteral("FormAbout"));
    setWindowTitle(QStringLiteral("О программе"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    LabelTitle = new QLabel(GlobalVar().Title + GlobalVar().Version, this);
    LabelTitle->setObjectName(QStringLiteral("LabelTitle"));
    QFont big = LabelTitle->font();
    big.setBold(true);
    // The title is bold at one and a half times the label's usual point size.
    big.setPointSizeF(big.pointSizeF() * 1.5);
    LabelTitle->setFont(big);
    LabelTitle->setAlignment(Qt::AlignCenter);

    auto *tabs = new QTabWidget(this);
    MemoInfo = newMemo(tabs, QStringLiteral("MemoInfo"), readText(dir + QStringLiteral("/info.txt")));
    MemoLicense = newMemo(tabs, QStringLiteral("MemoLicense"), readText(dir + QStringLiteral("/License.txt")));
    tabs->addTab(MemoInfo, QStringLiteral("Информация"));
    tabs->addTab(MemoLicense, QStringLiteral("Лицензия"));

    // With no usable address the button is hidden rather than disabled, and it is never
    // auto-default, so Enter keeps pressing Закрыть.
    m_site = SiteAddress(dir);
    BSite = new QPushButton(QStringLiteral("Официальный сайт"), this);
    BSite->setObjectName(QStringLiteral("BSite"));
    BSite->setToolTip(m_site);
    BSite->setAutoDefault(false);
    BSite->setVisible(!m_site.isEmpty());
    BClose = new QPushButton(QStringLiteral("Закрыть"), this);
    BClose->setObjectName(QStringLiteral("BClose"));
    BClose->setDefault(true);
    connect(BSite, &QPushButton::clicked, this, &TFormAbout::BSiteClick);
    connect(BClose, &QPushButton::clicked, this, &QDialog::accept);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(BSite);
    buttons->addStretch(1);
    buttons->addWidget(BClose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(LabelTitle);
    layout->addWidget(tabs, 1);
    layout->addLayout(buttons);
    resize(520, 380);
}

void TFormAbout::BSiteClick()
{
    // Does nothing when no usable address was read.
    if (!m_site.isEmpty())
        OpenDocument(this, m_site);
}

// Shows the box modally; it is destroyed when the call returns.
void ShowAbout(QWidget *parent)
{
    TFormAbout about(parent);
    about.exec();
}
