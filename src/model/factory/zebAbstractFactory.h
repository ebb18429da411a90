#pragma once

#include "zebModelExport.h"

#include <QObject>

// The base of the model's factories (data, process, view): it ties a factory
// to the end of the application, whose aboutToQuit() reaches clear().
class ZEBMODEL_EXPORT zebAbstractFactory : public QObject
{
    Q_OBJECT

public:
    zebAbstractFactory();
    ~zebAbstractFactory() override;

public slots:
    // What a factory forgets when the application quits; the base forgets nothing.
    virtual void clear();
};
