/*
 * Gives tests handlers and a view whose identifiers they choose. The handlers share one template,
 * whose setData() notes the identifier in a single journal before handing the data to the real
 * base class, so a test can read back the order in which handlers were given data. Nothing here
 * empties the journal between tests.
 */
#pragma once

// Concrete views and handlers for the tests: identifiers chosen per object,
// and a shared journal of the data each handler was given.

#include <zebAbstractData.h>
#include <zebAbstractView.h>
#include <zebAbstractViewAnimator.h>
#include <zebAbstractViewInteractor.h>
#include <zebAbstractViewNavigator.h>

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <memory>

inline QStringList &handlerJournal()
{
    static QStringList journal;
    return journal;
}

template <class Base>
class testHandler : public Base
{
public:
    using Base::setData;
    explicit testHandler(const QString &identifier = QString()) : m_identifier(identifier) {}
    QString identifier() const override { return m_identifier; }
    void setData(zebAbstractData *data) override
    {
        // Noted for a null pointer too, and ahead of whatever the base class does with the data.
        handlerJournal() << m_identifier;
        Base::setData(data);
    }
    QString m_identifier;
};

class testAnimator : public testHandler<zebAbstractViewAnimator>
{
public:
    using testHandler::testHandler;
    void animate() override {}
};

class testNavigator : public testHandler<zebAbstractViewNavigator>
{
public:
    using testHandler::testHandler;
    void navigate() override {}
};

class testInteractor : public testHandler<zebAbstractViewInteractor>
{
public:
    using testHandler::testHandler;
    void interact() override {}
};

// A view with a real widget of its own.
class testView : public zebAbstractView
{
    Q_OBJECT
public:
    explicit testView(const QString &identifier = QStringLiteral("testView"), zebAbstractView *parent = nullptr)
        : zebAbstractView(parent), m_identifier(identifier)
    {
    }
    // Leaves m_widget null, so a copy or clone makes its own widget when widget() is first called
    // on it.
    testView(const testView &other) : zebAbstractView(other), m_identifier(other.m_identifier) {}
    // As the copy: the widget stays this view's own.
    testView &operator=(const testView &other)
    {
        zebAbstractView::operator=(other);
        m_identifier = other.m_identifier;
        return *this;
    }
    ~testView() override { delete m_widget; }
    QString identifier() const override { return m_identifier; }
    QWidget *widget() override
    {
        if (!m_widget)
            m_widget = new QWidget;
        return m_widget;
    }
    testView *clone() override { return new testView(*this); }

    QString m_identifier;
    // Turns null if the widget is destroyed elsewhere, as by a parent widget: the destructor then
    // deletes nothing, and widget() makes a new one.
    QPointer<QWidget> m_widget;
};
