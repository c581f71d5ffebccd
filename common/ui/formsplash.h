#pragma once

#include <QPixmap>
#include <QWidget>

class QLabel;

// The borderless start-up window that narrates the loading in its protocol strip.
class TFormSplash : public QWidget
{
    Q_OBJECT
public:
    static constexpr int DefaultWidth = 226;
    static constexpr int DefaultHeight = 134;
    static constexpr int ProtocolHeight = 20;

    TFormSplash(const QString &title, const QString &picturePath, QWidget *parent = nullptr);

    void setProtocol(const QString &text);
    QString protocol() const { return m_protocol; }
    // Client size from the picture's size, or the default size without one.
    static QSize sizeFor(const QSize &picture);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_title;
    QString m_protocol;
    QPixmap m_picture;
};

// Puts a text into the protocol strip of the splash and repaints it at once.
// Does nothing when no splash is shown.
void SplashProtocol(const QString &text);
void SetCurrentSplash(TFormSplash *splash);
