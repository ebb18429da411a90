#pragma once

#include "zebModelExport.h"

#include <zebAbstractObject.h>

#include <QString>
#include <QStringList>

class zebAbstractData;

// What a plug-in supplies to fill a data object from one file or a list of
// files. The defaults report failure, so a subclass overrides what it reads.
class ZEBMODEL_EXPORT zebAbstractDataReader : public zebAbstractObject
{
    Q_OBJECT

public:
    ~zebAbstractDataReader() override;

    virtual void setData(zebAbstractData *data);
    virtual bool canRead(const QString &file);
    // One entry: the single-file answer; any other length: false.
    virtual bool canRead(const QStringList &files);
    // Records file (see file()) and fails.
    virtual bool read(const QString &file);
    // Records files (see files()); one entry: the single-file read.
    virtual bool read(const QStringList &files);
    virtual bool readInformation(const QString &file);
    virtual bool readInformation(const QStringList &files);

    bool enabled() const;
    void enable();
    void disable();
    zebAbstractData *data() const;
    // What the base read() forms recorded.
    QString file() const;
    QStringList files() const;

public slots:
    void setProgress(int value);

signals:
    void progressed(int value);

protected:
    // Only subclasses are made. A copy starts disabled, whatever the original.
    zebAbstractDataReader();
    zebAbstractDataReader(const zebAbstractDataReader &other);
};
