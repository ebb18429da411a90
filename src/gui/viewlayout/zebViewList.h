#pragma once

#include "zebGuiExport.h"

#include <QListWidget>

class zebViewListPrivate;

// Lists every view of the view factory, as its factory name followed by
// " - " and its title when it has one, and drags a view's factory name as
// "text/plain" onto a view layout leaf. The entries follow the factory
// (created, cleared), the views' titles and their destruction.
//
// update() and clear() are the list's own and hide QWidget::update() and
// QListWidget::clear().
class ZEBGUI_EXPORT zebViewList : public QListWidget
{
    Q_OBJECT

public:
    explicit zebViewList(QWidget *parent = nullptr);
    ~zebViewList() override;

    // The factory name of an entry (the text shown may hold more).
    static QString factoryName(const QListWidgetItem *item);

public slots:
    // Brings the entries in line with the factory's views: rows keep their
    // places, views new to the list come last in the factory's order.
    void update();
    void clear();

protected:
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QList<QListWidgetItem *> items) const override;

private:
    zebViewListPrivate *d;
};
