#pragma once

#include <QImage>
#include <QScrollArea>

// The atlas preview: a picture stretched proportionally into an image control
// inside a scroll box. The control's own size is the zoom state; dragging
// with a mouse button held scrolls the box.
class TAtlasView : public QScrollArea
{
    Q_OBJECT
public:
    explicit TAtlasView(QWidget *parent = nullptr);

    // Drops the picture and sizes the image control to the box.
    void Reset();
    void SetPicture(const QImage &picture);
    bool HasPicture() const { return !m_picture.isNull(); }
    QSize ImageSize() const;
    void SetImageSize(QSize size);

    void ZoomIn();
    void ZoomOut();
    void ZoomOriginal();

    QWidget *Image() const { return m_image; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateCursor();

    QWidget *m_image;
    QImage m_picture;
    bool m_dragging = false;
    QPoint m_pressed;
};
