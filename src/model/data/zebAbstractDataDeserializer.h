#pragma once

#include "zebModelExport.h"

#include <zebAbstractObject.h>

#include <QByteArray>
#include <QString>
#include <QStringList>

class zebAbstractData;

// What a plug-in supplies to fill a data object from a byte array.
class ZEBMODEL_EXPORT zebAbstractDataDeserializer : public zebAbstractObject
{
    Q_OBJECT

public:
    ~zebAbstractDataDeserializer() override;

    virtual void setData(zebAbstractData *data);
    virtual bool deserialize(const QByteArray &array);

    bool enabled() const;
    void enable();
    void disable();
    zebAbstractData *data() const;

public slots:
    void setProgress(int value);

signals:
    void progressed(int value);

protected:
    // Only subclasses are made. A copy starts disabled, whatever the original.
    zebAbstractDataDeserializer();
    zebAbstractDataDeserializer(const zebAbstractDataDeserializer &other);
};
