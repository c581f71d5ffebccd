/*
 * Shows one image in a scroll area. ImageControl draws a pointer to m_picture, so a new picture
 * only needs a repaint. The control's size is the zoom level: SetImageSize and the Zoom methods
 * resize it, and updateCursor then sets a four-way arrow when the control is larger than the
 * viewport. An event filter on the control turns mouse drags into scroll-bar steps, and filters on
 * both scroll bars refresh the cursor when a bar appears or disappears.
 */
#include "atlasview.h"

#include "handbook/model/handbookcontent.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

namespace {

// Paints the picture proportionally stretched into its bounds.
class ImageControl : public QWidget
{
public:
    ImageControl(const QImage *picture, QWidget *parent) : QWidget(parent), m_picture(picture) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        // An empty picture leaves the control blank.
        if (m_picture->isNull())
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // The picture keeps its aspect ratio and is centred. For example, 800x600 in a 400x400
        // control becomes 400x300, drawn 50 pixels from the top.
        const QSize fitted = m_picture->size().scaled(size(), Qt::KeepAspectRatio);
        const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
        p.drawImage(target, *m_picture);
    }

private:
    const QImage *m_picture;
};

} // namespace

TAtlasView::TAtlasView(QWidget *parent) : QScrollArea(parent)
{
    setObjectName(QStringLiteral("ScrollBoxAtlas"));
    setWidgetResizable(false);
    setAlignment(Qt::AlignCenter);
    setBackgroundRole(QPalette::Base);
    // The control keeps a pointer to m_picture, not a copy. Assigning m_picture is therefore
    // enough to change what is drawn.
    m_image = new ImageControl(&m_picture, this);
    m_image->setObjectName(QStringLiteral("ImageAtlas"));
    m_image->installEventFilter(this);
    setWidget(m_image);
    horizontalScrollBar()->installEventFilter(this);
    verticalScrollBar()->installEventFilter(this);
}

void TAtlasView::Reset()
{
    // Shrinking the control first lets the scroll bars go away. The viewport then reports the full
    // box before the control is sized to it.
    m_image->resize(1, 1);
    m_picture = QImage();
    m_image->resize(viewport()->size());
    m_image->update();
    updateCursor();
}

void TAtlasView::SetPicture(const QImage &picture)
{
    m_picture = picture;
    m_image->update();
}

QSize TAtlasView::ImageSize() const
{
    return m_image->size();
}

void TAtlasView::SetImageSize(QSize size)
{
    m_image->resize(size);
    m_image->update();
    updateCursor();
}

void TAtlasView::ZoomIn()
{
    SetImageSize(HandbookContent::ZoomIn(ImageSize()));
}

void TAtlasView::ZoomOut()
{
    SetImageSize(HandbookContent::ZoomOut(ImageSize()));
}

void TAtlasView::ZoomOriginal()
{
    if (HasPicture())
        SetImageSize(m_picture.size());
}

void TAtlasView::updateCursor()
{
    // The four-way arrow while there is something to drag.
    const bool scrollable = m_image->width() > viewport()->width() || m_image->height() > viewport()->height();
    m_image->setCursor(scrollable ? Qt::SizeAllCursor : Qt::ArrowCursor);
}

void TAtlasView::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    updateCursor();
}

bool TAtlasView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_image) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            m_dragging = true;
            m_pressed = static_cast<QMouseEvent *>(event)->position().toPoint();
            // The point is kept in the view's coordinates because the control moves while it
            // scrolls. Control coordinates would drift during the drag.
            m_pressed = m_image->mapTo(this, m_pressed);
            // Returning true consumes the press and release, so they never reach the control.
            return true;
        case QEvent::MouseButtonRelease: m_dragging = false; return true;
        case QEvent::MouseMove:
            if (m_dragging) {
                // The press point stays: the further the mouse goes, the faster it scrolls.
                const QPoint now = m_image->mapTo(this, static_cast<QMouseEvent *>(event)->position().toPoint());
                if (horizontalScrollBar()->isVisible())
                    horizontalScrollBar()->setValue(horizontalScrollBar()->value()
                                                    + HandbookContent::DragScrollStep(m_pressed.x(), now.x()));
                if (verticalScrollBar()->isVisible())
                    verticalScrollBar()->setValue(verticalScrollBar()->value()
                                                  + HandbookContent::DragScrollStep(m_pressed.y(), now.y()));
                return true;
            }
            break;
        default: break;
        }
    } else if (event->type() == QEvent::Show || event->type() == QEvent::Hide) {
        updateCursor();
    }
    return QScrollArea::eventFilter(watched, event);
}
