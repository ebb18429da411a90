#pragma once

#include "zebModelExport.h"

#include <zebAbstractObject.h>

#include <QByteArray>
#include <QString>
#include <QStringList>

class zebAbstractData;

// What a plug-in supplies to turn a data object into a byte array.
class ZEBMODEL_EXPORT zebAbstractDataSerializer : public zebAbstractObject
{
    Q_OBJECT

public:
    ~zebAbstractDataSerializer() override;

    virtual void setData(QByteArray *array);
    // A byte array owned by the caller, or null.
    virtual QByteArray *serialize(zebAbstractData *data);
    // Whatever a subclass makes of the array given by setData(); false by default.
    virtual bool serialize();

    bool enabled() const;
    void enable();
    void disable();
    QByteArray *data() const;

public slots:
    void setProgress(int value);

signals:
    void progressed(int value);

protected:
    // Only subclasses are made. A copy starts disabled, whatever the original.
    zebAbstractDataSerializer();
    zebAbstractDataSerializer(const zebAbstractDataSerializer &other);
};
