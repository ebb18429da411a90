#pragma once

#include "zebModelExport.h"

#include <zebAbstractObject.h>

#include <QString>
#include <QStringList>

class zebAbstractData;

// What a plug-in supplies to write a data object to one file or a list of
// files. The defaults report failure.
class ZEBMODEL_EXPORT zebAbstractDataWriter : public zebAbstractObject
{
    Q_OBJECT

public:
    ~zebAbstractDataWriter() override;

    virtual void setData(zebAbstractData *data);
    virtual bool canWrite(const QString &file);
    virtual bool canWrite(const QStringList &files);
    virtual bool write(const QString &file);
    // Unlike the reader's, the list form does not fall back on the single-file one.
    virtual bool write(const QStringList &files);

    bool enabled() const;
    void enable();
    void disable();
    zebAbstractData *data() const;
    virtual QStringList supportedFileExtensions() const;

public slots:
    void setProgress(int value);

signals:
    void progressed(int value);

protected:
    // Only subclasses are made. A copy starts disabled, whatever the original.
    zebAbstractDataWriter();
    zebAbstractDataWriter(const zebAbstractDataWriter &other);
};
