#pragma once

#include "zebModelExport.h"

#include <zebAbstractObject.h>
#include <zebDeprecatedMatrix.h>

#include <QDebug>
#include <QImage>
#include <QList>
#include <QMetaType>
#include <QStringList>
#include <QVariant>

class zebAbstractDataPrivate;
class zebAbstractDataReader;
class zebAbstractDataWriter;
class zebAbstractDataConverter;
class zebAbstractDataSerializer;
class zebAbstractDataDeserializer;

// The base of the model's data objects (an image, a mesh, a table, ...
// supplied by a plug-in). It holds no dataset itself: it records which
// readers, writers, converters, serializers and deserializers may be used on
// it, each by identifier and enabled or not, the files it was read from, a
// number of channels and thumbnails. Reading, writing, converting and
// (de)serializing ask the data factory for a fresh handler of each enabled
// identifier in ascending order until one succeeds.
class ZEBMODEL_EXPORT zebAbstractData : public zebAbstractObject
{
    Q_OBJECT

public:
    explicit zebAbstractData(zebAbstractData *parent = nullptr);
    zebAbstractData(const zebAbstractData &other);
    ~zebAbstractData() override;

    zebAbstractData &operator=(const zebAbstractData &other);
    bool operator==(const zebAbstractData &other) const;

    zebAbstractData *clone() override;
    void copy(const zebAbstractObject &other) override;
    bool isEqual(const zebAbstractObject &other) const override;

    // Hooks that concrete data types replace; the base versions do nothing.
    virtual void update();
    virtual void *output();
    virtual void *output(int channel);
    virtual void *data();
    virtual void *data(int channel);
    virtual double parameter(int channel);
    virtual void setParameter(int parameter);
    virtual void setParameter(int parameter, int channel);
    virtual void setParameter(qlonglong parameter);
    virtual void setParameter(qlonglong parameter, int channel);
    virtual void setParameter(float parameter);
    virtual void setParameter(float parameter, int channel);
    virtual void setParameter(double parameter);
    virtual void setParameter(double parameter, int channel);
    virtual void setParameter(const QString &parameter);
    virtual void setParameter(const QString &parameter, int channel);
    virtual void setParameter(zebAbstractData *parameter);
    virtual void setParameter(zebAbstractData *parameter, int channel);
    virtual void setParameter(zebDeprecated::zebVector<double> parameter);
    virtual void setParameter(zebDeprecated::zebVector<double> parameter, int channel);
    virtual void setData(void *data);
    virtual void setData(void *data, int channel);

    // Handler tables: an added identifier starts disabled.
    void addReader(const QString &identifier);
    void enableReader(const QString &identifier);
    void disableReader(const QString &identifier);
    void addWriter(const QString &identifier);
    void enableWriter(const QString &identifier);
    void disableWriter(const QString &identifier);
    void addConverter(const QString &identifier);
    void enableConverter(const QString &identifier);
    void disableConverter(const QString &identifier);
    void addSerializer(const QString &identifier);
    void enableSerializer(const QString &identifier);
    void disableSerializer(const QString &identifier);
    void addDeserializer(const QString &identifier);
    void enableDeserializer(const QString &identifier);
    void disableDeserializer(const QString &identifier);

    // A new handler for an enabled identifier, owned by the caller; null for
    // an identifier that is not recorded, disabled or unknown to the factory.
    zebAbstractDataReader *reader(const QString &identifier);
    zebAbstractDataWriter *writer(const QString &identifier);
    zebAbstractDataConverter *converter(const QString &identifier);
    zebAbstractDataSerializer *serializer(const QString &identifier);
    zebAbstractDataDeserializer *deserializer(const QString &identifier);

    virtual bool read(const QString &file);
    virtual bool read(const QStringList &files);
    virtual bool write(const QString &file);
    virtual bool write(const QStringList &files);
    // A new data object of the given type, owned by the caller, or null.
    virtual zebAbstractData *convert(const QString &type);
    // A byte array owned by the caller, or null.
    virtual QByteArray *serialize();
    virtual bool deserialize(const QByteArray &array);

    QString path() const;
    QStringList paths() const;
    int numberOfChannels() const;
    void setNumberOfChannels(int number);
    // A new black 128 x 128 image, also kept in thumbnails().
    virtual QImage thumbnail();
    QList<QImage> thumbnails() const;

    // A variant holding a parentless copy of *data; invalid for null.
    static QVariant toVariant(zebAbstractData *data);
    // Always null: a pointer into the variant would dangle once it goes.
    static zebAbstractData *fromVariant(const QVariant &variant);
    // The meta-type id of the by-value type "zebAbstractData".
    static int metaTypeId();

protected:
    zebAbstractData(zebAbstractDataPrivate &dd, QObject *parent);
};

ZEBMODEL_EXPORT QDebug operator<<(QDebug debug, const zebAbstractData &data);
ZEBMODEL_EXPORT QDebug operator<<(QDebug debug, zebAbstractData *data);

// By value in a QVariant, registered with construction and destruction of its
// own: the held copy never has a QObject parent, whose death would delete
// what the variant still owns.
template <>
struct QMetaTypeId<zebAbstractData>
{
    enum { Defined = 1 };
    static int qt_metatype_id() { return zebAbstractData::metaTypeId(); }
};
