#pragma once

// Private part of zebAbstractData, the base of the private classes of data
// types that need fields of their own (the data composite's, for one).

#include <zebAbstractObject_p.h>

#include <QImage>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

class zebAbstractData;

class ZEBMODEL_EXPORT zebAbstractDataPrivate : public zebAbstractObjectPrivate
{
public:
    explicit zebAbstractDataPrivate(zebAbstractData *owner);
    zebAbstractDataPrivate(const zebAbstractDataPrivate &other, zebAbstractData *owner);
    ~zebAbstractDataPrivate() override;

    // Ordered by identifier: handlers are tried in ascending order.
    QMap<QString, bool> readers;
    QMap<QString, bool> writers;
    QMap<QString, bool> converters;
    QMap<QString, bool> serializers;
    QMap<QString, bool> deserializers;
    QString path;
    QStringList paths;
    int numberOfChannels;
    QList<QImage> thumbnails;
};
