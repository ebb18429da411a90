#pragma once

#include <QObject>
#include <QPointer>

class QLineEdit;
class zebSearchField;
class zebSearchFieldPrivate;

// Relays the edit notifications of the field to the widget; both hops are
// guarded, so a notification arriving after either is gone is dropped.
class zebSearchFieldDelegate : public QObject
{
    Q_OBJECT

public:
    explicit zebSearchFieldDelegate(QObject *parent = nullptr) : QObject(parent) {}
    QPointer<zebSearchFieldPrivate> d;

public slots:
    void controlTextDidChange(const QString &text);
    void controlTextDidEndEditing();
};

class zebSearchFieldPrivate : public QObject
{
    Q_OBJECT

public:
    explicit zebSearchFieldPrivate(zebSearchField *widget);

    QPointer<zebSearchField> q;
    QLineEdit *field = nullptr;
    zebSearchFieldDelegate *delegate = nullptr;
};
