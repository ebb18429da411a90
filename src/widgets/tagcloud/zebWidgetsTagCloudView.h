#pragma once

#include "zebWidgetsExport.h"

#include <QEasingCurve>
#include <QStackedWidget>

class zebWidgetsTagCloudDesc;
class zebWidgetsTagCloudList;
class zebWidgetsTagCloudViewPrivate;

// A stack of the item list and a description page that slide into each
// other: a clicked item's description slides in, Back slides the list back.
class ZEBWIDGETS_EXPORT zebWidgetsTagCloudView : public QStackedWidget
{
    Q_OBJECT

public:
    enum Direction { LeftToRight = 0, RightToLeft = 1, TopToBottom = 2, BottomToTop = 3, Automatic = 4 };
    Q_ENUM(Direction)

    explicit zebWidgetsTagCloudView(QWidget *parent = nullptr);
    ~zebWidgetsTagCloudView() override;

    zebWidgetsTagCloudList *list();
    zebWidgetsTagCloudDesc *desc();

    void setDark();
    void setDoom();

    void setVerticalMode(bool vertical = true);
    void setSpeed(int speed);
    void setAnimation(QEasingCurve::Type type);
    void setWrap(bool wrap);

    void slideInIdx(int index, Direction direction = Automatic);
    void slideInWgt(QWidget *page, Direction direction = Automatic);

signals:
    void animationFinished();

public slots:
    void onItemClicked(const QString &description);
    void slideInNext();
    void slideInPrev();
    void animationDoneSlot();

private:
    zebWidgetsTagCloudViewPrivate *d;
};
