#pragma once

#include "zebCoreExport.h"

#include <QObject>
#include <QStringList>
#include <QVariant>

class zebObjectManagerPrivate;

// The registry of created objects: values filed by name as variants, the
// factories of a layer announcing every object they make under a generated name.
class ZEBCORE_EXPORT zebObjectManager : public QObject
{
    Q_OBJECT
public:
    explicit zebObjectManager(QObject *parent = nullptr);
    ~zebObjectManager() override;

    static zebObjectManager *instance();

    int count();
    void add(const QVariant &value, const QString &name);
    QVariant value(const QString &name) const;
    QStringList keys() const;
    bool remove(const QVariant &value);

public slots:
    // Files the value under "<type name> <number>", the number counting every unnamed value of the process.
    void add(const QVariant &value);

private:
    static zebObjectManager *s_instance;
    zebObjectManagerPrivate *d;
};
