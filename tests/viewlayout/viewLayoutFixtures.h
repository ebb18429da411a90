// View types registered in the real view factory by the tests: a view shown
// as a label, a view shown as a zebViewWidget with an inspector, and a view
// whose creator names it with a blank. Each view owns its widget, as
// concrete views do, and deletes it with itself.
#pragma once

#include <zebAbstractView.h>
#include <zebAbstractViewFactory.h>
#include <zebViewLayout.h>
#include <zebViewLayoutItem.h>
#include <zebViewLayoutItemProxy.h>
#include <zebViewWidget.h>

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QtTest>

class LabelView : public zebAbstractView
{
    Q_OBJECT
public:
    LabelView() : label(new QLabel) { label->setAlignment(Qt::AlignCenter); }
    ~LabelView() override { delete label.data(); }
    QWidget *widget() override
    {
        if (label && label->text().isEmpty())
            label->setText(objectName());
        return label;
    }
    QString identifier() const override { return QStringLiteral("LabelView"); }
    QPointer<QLabel> label;
};

class InspectedWidget : public zebViewWidget
{
    Q_OBJECT
public:
    InspectedWidget() : panel(new QLabel(QStringLiteral("inspector"))) {}
    ~InspectedWidget() override { delete panel.data(); }
    QWidget *inspector() override { return panel; }
    QPointer<QLabel> panel;
};

class InspectedView : public zebAbstractView
{
    Q_OBJECT
public:
    InspectedView() : shown(new InspectedWidget)
    {
        connect(shown.data(), &zebViewWidget::focused, this, &zebAbstractView::focused);
    }
    ~InspectedView() override { delete shown.data(); }
    QWidget *widget() override { return shown; }
    QString identifier() const override { return QStringLiteral("InspectedView"); }
    QPointer<InspectedWidget> shown;
};

// No widget to show.
class BareView : public zebAbstractView
{
    Q_OBJECT
};

inline zebAbstractView *createLabelView() { return new LabelView; }
inline zebAbstractView *createInspectedView() { return new InspectedView; }
inline zebAbstractView *createBareView() { return new BareView; }
inline zebAbstractView *createBlankView()
{
    auto *view = new LabelView;
    view->setObjectName(QStringLiteral("My View"));
    return view;
}

inline void registerTestViews()
{
    zebAbstractViewFactory *factory = zebAbstractViewFactory::instance();
    factory->registerViewType(QStringLiteral("label"), &createLabelView);
    factory->registerViewType(QStringLiteral("inspected"), &createInspectedView);
    factory->registerViewType(QStringLiteral("blank"), &createBlankView);
    factory->registerViewType(QStringLiteral("bare"), &createBareView);
}

inline void deliverDeletions()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Forgets and deletes every view of the factory.
inline void clearFactory()
{
    zebAbstractViewFactory::instance()->clear();
    deliverDeletions();
}

// The footer, label and buttons of an item, found by their place in it.
struct Footer
{
    explicit Footer(zebViewLayoutItem *item)
    {
        for (QFrame *frame : item->findChildren<QFrame *>(QString(), Qt::FindDirectChildrenOnly))
            if (frame->objectName().startsWith(QLatin1String("zebViewLayoutItemFooter")))
                footer = frame;
        if (!footer)
            return;
        for (QPushButton *button : footer->findChildren<QPushButton *>())
            buttons.insert(button->text(), button);
        label = footer->findChild<QLineEdit *>();
    }
    QString enabled() const
    {
        QStringList on;
        for (const char *text : {"Horzt", "Vertc", "Maxmz", "Close"})
            if (buttons.value(QString::fromLatin1(text)) && buttons.value(QString::fromLatin1(text))->isEnabled())
                on << QString::fromLatin1(text);
        return on.join(QLatin1Char(' '));
    }
    QHash<QString, QPushButton *> buttons;
    QLineEdit *label = nullptr;
    QFrame *footer = nullptr;
};

// Every leaf of the tree, first children first.
inline QList<zebViewLayoutItem *> leaves(zebViewLayoutItem *item)
{
    if (!item)
        return {};
    if (!item->first())
        return {item};
    return leaves(item->first()) + leaves(item->second());
}

// The tree as text: a leaf is its view's object name ("-" when empty), a
// split item "H(a,b)" or "V(a,b)" by its splitter's orientation.
inline QString shape(zebViewLayoutItem *item)
{
    if (!item)
        return QStringLiteral("null");
    if (!item->first()) {
        zebAbstractView *view = item->view();
        return view ? view->objectName() : QStringLiteral("-");
    }
    const QSplitter *splitter = item->findChild<QSplitter *>(QString(), Qt::FindDirectChildrenOnly);
    const QString o = splitter && splitter->orientation() == Qt::Vertical ? QStringLiteral("V") : QStringLiteral("H");
    return QStringLiteral("%1(%2,%3)").arg(o, shape(item->first()), shape(item->second()));
}
