#pragma once

#include "zebModelExport.h"

#include <zebAbstractObject.h>

#include <QString>
#include <QStringList>

class zebAbstractData;

// What a plug-in supplies to make a data object of another type from a data
// object. The converter holds one reference of the data it works on, so
// destroying it releases that data once.
class ZEBMODEL_EXPORT zebAbstractDataConverter : public zebAbstractObject
{
    Q_OBJECT

public:
    ~zebAbstractDataConverter() override;

    // The data type this converter produces.
    virtual QString targetType() const = 0;
    virtual void setData(zebAbstractData *data);
    // Exactly targetType(), case-sensitive.
    virtual bool canConvert(const QString &type);
    // A new data object owned by the caller, or null.
    virtual zebAbstractData *convert();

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
    zebAbstractDataConverter();
    zebAbstractDataConverter(const zebAbstractDataConverter &other);
};
