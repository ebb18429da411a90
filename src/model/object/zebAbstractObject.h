#pragma once

#include "zebModelExport.h"

#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>

class zebAbstractObjectPrivate;

// The reference-counted base of every object of the abstract model: data,
// processes, views and their handlers. Besides QObject it carries an
// intrusive count (retain/release, deletion at zero at once or through the
// event loop), declared string properties with the values they may take,
// free key -> strings metadata, and the virtual protocol (clone, copy,
// isEqual, identity) that subclasses refine.
class ZEBMODEL_EXPORT zebAbstractObject : public QObject
{
    Q_OBJECT

public:
    explicit zebAbstractObject(zebAbstractObject *parent = nullptr);
    zebAbstractObject(const zebAbstractObject &other);
    ~zebAbstractObject() override;

    zebAbstractObject &operator=(const zebAbstractObject &other);
    bool operator==(const zebAbstractObject &other) const;

    virtual zebAbstractObject *clone();
    virtual void copy(const zebAbstractObject &other);
    virtual bool isEqual(const zebAbstractObject &other) const;
    virtual QString description() const;
    virtual QString identifier() const;
    virtual QString name() const;

protected:
    // Called after a property value or a metadata value was stored, before
    // the matching signal goes out.
    virtual void onPropertySet(const QString &key, const QString &value);
    virtual void onMetaDataSet(const QString &key, const QString &value);

public:
    int retain() const;
    int release() const;
    int count() const;

    void enableDeferredDeletion(bool enable);
    bool isDeferredDeletionEnabled() const;

    // The model's properties are plain string pairs, not Qt dynamic
    // properties: these hide QObject's property() and setProperty().
    void addProperty(const QString &key, const QStringList &values);
    void addProperty(const QString &key, const QString &value);
    void setProperty(const QString &key, const QString &value);
    QString property(const QString &key) const;
    QStringList propertyList() const;
    QStringList propertyValues(const QString &key) const;
    bool hasProperty(const QString &key) const;

    void addMetaData(const QString &key, const QStringList &values);
    void addMetaData(const QString &key, const QString &value);
    void setMetaData(const QString &key, const QStringList &values);
    void setMetaData(const QString &key, const QString &value);
    QStringList metaDataList() const;
    QStringList metaDataValues(const QString &key) const;
    bool hasMetaData(const QString &key) const;
    QString metadata(const QString &key) const;
    QStringList metadatas(const QString &key) const;
    void copyMetaDataFrom(const zebAbstractObject *other);

    // The meta-type id of the by-value type "zebAbstractObject"; registered
    // on the first call (qRegisterMetaType<zebAbstractObject>() calls it).
    static int metaTypeId();

signals:
    void propertySet(const QString &key, const QString &value);
    void metaDataSet(const QString &key, const QString &value);

protected:
    // A deferred deletion scheduled by release() spares an object that was
    // retained again in the meantime; other deferred deletions go ahead.
    bool event(QEvent *event) override;

    // For subclasses: dd is their own private object (derived from
    // zebAbstractObjectPrivate), made with new; the object owns it.
    zebAbstractObject(zebAbstractObjectPrivate &dd, QObject *parent);

    // The one private object of the whole class chain. Subclasses reach
    // their own part of it with ZEB_D(Class) from zebAbstractObject_p.h.
    zebAbstractObjectPrivate *d;
};

// By value in a QVariant, registered with construction and destruction of its
// own: the held copy never has a QObject parent, whose death would delete
// what the variant still owns.
template <>
struct QMetaTypeId<zebAbstractObject>
{
    enum { Defined = 1 };
    static int qt_metatype_id() { return zebAbstractObject::metaTypeId(); }
};
