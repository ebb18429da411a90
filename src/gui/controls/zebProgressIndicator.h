/*
 * Declares the busy ring widget, whose state sits behind a private pointer and whose slots can be
 * connected to signals directly.
 */
#pragma once

#include "zebGuiExport.h"

#include <QColor>
#include <QWidget>

class zebProgressIndicatorPrivate;

// A spinning ring of twelve fading capsules that says "busy".
class ZEBGUI_EXPORT zebProgressIndicator : public QWidget
{
    Q_OBJECT

public:
    explicit zebProgressIndicator(QWidget *parent = nullptr);
    ~zebProgressIndicator() override;

    int animationDelay() const;
    bool isAnimated() const;
    bool isDisplayedWhenStopped() const;
    const QColor &color() const;

    QSize sizeHint() const override;
    int heightForWidth(int w) const override;

public slots:
    void startAnimation();
    void stopAnimation();
    void setAnimationDelay(int delay);
    void setDisplayedWhenStopped(bool state);
    void setColor(const QColor &color);

protected:
    void timerEvent(QTimerEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // Owned: created in the constructor and deleted in the destructor. It holds the timer id, the
    // angle and the settings.
    zebProgressIndicatorPrivate *d;
};
