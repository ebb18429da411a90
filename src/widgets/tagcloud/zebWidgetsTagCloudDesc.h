#pragma once

#include "zebWidgetsExport.h"

#include <QFrame>

class zebWidgetsTagCloudDescPrivate;

// The description page of the item view: an item's HTML description above a
// Back button.
class ZEBWIDGETS_EXPORT zebWidgetsTagCloudDesc : public QFrame
{
    Q_OBJECT

public:
    explicit zebWidgetsTagCloudDesc(QWidget *parent = nullptr);
    ~zebWidgetsTagCloudDesc() override;

    void clear();
    void setDescription(const QString &text);

signals:
    void back();

private:
    zebWidgetsTagCloudDescPrivate *d;
};
