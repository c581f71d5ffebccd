/*
 * Draws the start-up splash and lets loading code write progress lines into it. The window is
 * sized from an optional picture and centred on the primary screen. paintEvent draws a one-pixel
 * black border, the title and picture above, and the protocol strip at the bottom.
 * SetCurrentSplash registers the window that SplashProtocol writes to.
 */
#include "formsplash.h"

#include <QApplication>
#include <QFont>
#include <QPainter>
#include <QScreen>

namespace {
TFormSplash *g_splash = nullptr;

QFont verdana(int pixelHeight, bool bold)
{
    QFont f(QStringLiteral("Verdana"));
    f.setStyleHint(QFont::SansSerif);
    f.setFamilies({QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans")});
    f.setPixelSize(pixelHeight);
    f.setBold(bold);
    return f;
}
} // namespace

TFormSplash::TFormSplash(const QString &title, const QString &picturePath, QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_title(title)
{
    setObjectName(QStringLiteral("FormSplash"));
    setWindowTitle(title);
    // A missing or unreadable picture leaves the default size and the title alone.
    if (!picturePath.isEmpty())
        m_picture.load(picturePath);
    // A picture of 200 by 100 gives 202 by 122: one border pixel on each side plus the 20-pixel
    // strip.
    setFixedSize(sizeFor(m_picture.isNull() ? QSize() : m_picture.size()));
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // Centred in the primary screen's available area; with no screen the position is left as
        // it is.
        move(area.center() - rect().center());
    }
}

QSize TFormSplash::sizeFor(const QSize &picture)
{
    // A null or zero-area size falls back to DefaultWidth by DefaultHeight.
    if (!picture.isValid() || picture.isEmpty())
        return {DefaultWidth, DefaultHeight};
    return {picture.width() + 2, picture.height() + ProtocolHeight + 2};
}

void TFormSplash::setProtocol(const QString &text)
{
    m_protocol = text;
    // repaint rather than update, so the text shows at once even while the caller blocks the event
    // loop.
    repaint();
}

void TFormSplash::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    const QRect panel = rect().adjusted(1, 1, -1, -1);
    p.fillRect(panel, Qt::white);
    const QRect body(panel.left(), panel.top(), panel.width(), panel.height() - ProtocolHeight);
    p.setPen(Qt::black);
    p.setFont(verdana(13, true));
    p.drawText(body, Qt::AlignCenter | Qt::TextWordWrap, m_title);
    // The picture is drawn over the title at the body's top-left, so the title shows only where
    // the picture leaves it uncovered.
    if (!m_picture.isNull())
        p.drawPixmap(body.topLeft(), m_picture);
    const QRect strip(panel.left(), panel.bottom() - ProtocolHeight + 1, panel.width(), ProtocolHeight);
    p.setPen(QColor(255, 153, 0));
    p.setFont(verdana(11, false));
    p.drawText(strip.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, m_protocol);
}

void SetCurrentSplash(TFormSplash *splash)
{
    g_splash = splash;
}

void SplashProtocol(const QString &text)
{
    if (!g_splash)
        return;
    g_splash->setProtocol(text);
    // Lets the paint and other pending events run before loading continues.
    QCoreApplication::processEvents();
}
