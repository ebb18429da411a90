#pragma once

#include "zebGuiExport.h"

#include <QFrame>
#include <QIcon>

class zebToolBox;
class zebToolBoxItemPrivate;

// One collapsible panel of a tool box: a header button above a content
// widget that the header shows and hides. An enforced item is held open and
// ignores header clicks.
class ZEBGUI_EXPORT zebToolBoxItem : public QFrame
{
    Q_OBJECT

public:
    explicit zebToolBoxItem(QWidget *parent = nullptr);
    ~zebToolBoxItem() override;

    bool isExpanded() const;
    bool isEnforced() const;

    QString name() const;
    void setName(const QString &name);

    void showButton();
    void hideButton();

    void setWidget(QWidget *widget, const QString &text = QString(), const QIcon &icon = QIcon());
    QWidget *widget() const;

    void setExpanded(bool expanded);
    void setEnforced(bool enforced);

    void setToolBox(zebToolBox *toolBox);
    zebToolBox *toolBox() const;

    // A new item without parent whose content lists the editors of the
    // object's properties in the depth's range; the caller owns it.
    static zebToolBoxItem *fromObject(QObject *object, int depth);

public slots:
    void onButtonClicked();

private:
    zebToolBoxItemPrivate *d;
};
