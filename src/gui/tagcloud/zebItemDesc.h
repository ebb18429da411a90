#pragma once

#include "zebGuiExport.h"

#include <QFrame>

class zebItemDescPrivate;

// The description page of the item view: an item's HTML description above a
// Back button.
class ZEBGUI_EXPORT zebItemDesc : public QFrame
{
    Q_OBJECT

public:
    explicit zebItemDesc(QWidget *parent = nullptr);
    ~zebItemDesc() override;

    void clear();
    void setDescription(const QString &text);

signals:
    void back();

private:
    zebItemDescPrivate *d;
};
