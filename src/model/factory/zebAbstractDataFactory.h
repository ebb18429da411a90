#pragma once

#include "zebModelExport.h"

#include <zebAbstractFactory.h>
#include <zebSmartPointer.h>

#include <QMap>
#include <QString>
#include <QStringList>

class zebAbstractData;
class zebAbstractDataReader;
class zebAbstractDataWriter;
class zebAbstractDataConverter;
class zebAbstractDataSerializer;
class zebAbstractDataDeserializer;
class zebAbstractDataFactoryPrivate;

// The process-wide registry in which plug-ins record, under names, the
// functions that create data objects and their readers, writers,
// converters, serializers and deserializers. create(type) makes a data
// object, attaches the handlers that declare its type, names it and
// announces it. The factory keeps no pointer to what it creates: a new
// object belongs to the caller, with count 0.
class ZEBMODEL_EXPORT zebAbstractDataFactory : public zebAbstractFactory
{
    Q_OBJECT

public:
    typedef zebAbstractData *(*zebAbstractDataCreator)();
    typedef zebAbstractDataReader *(*zebAbstractDataReaderCreator)();
    typedef zebAbstractDataWriter *(*zebAbstractDataWriterCreator)();
    typedef zebAbstractDataConverter *(*zebAbstractDataConverterCreator)();
    typedef zebAbstractDataSerializer *(*zebAbstractDataSerializerCreator)();
    typedef zebAbstractDataDeserializer *(*zebAbstractDataDeserializerCreator)();

    static zebAbstractDataFactory *instance();

    zebAbstractData *create(const QString &type);
    zebSmartPointer<zebAbstractData> createSmartPointer(const QString &type);

    zebAbstractDataReader *reader(const QString &identifier);
    zebAbstractDataWriter *writer(const QString &identifier);
    zebAbstractDataConverter *converter(const QString &identifier);
    zebAbstractDataSerializer *serializer(const QString &identifier);
    zebAbstractDataDeserializer *deserializer(const QString &identifier);

    zebSmartPointer<zebAbstractDataReader> readerSmartPointer(const QString &identifier);
    zebSmartPointer<zebAbstractDataWriter> writerSmartPointer(const QString &identifier);
    zebSmartPointer<zebAbstractDataConverter> converterSmartPointer(const QString &identifier);
    zebSmartPointer<zebAbstractDataSerializer> serializerSmartPointer(const QString &identifier);
    zebSmartPointer<zebAbstractDataDeserializer> deserializerSmartPointer(const QString &identifier);

    // Each refuses a name already recorded: the first registration stays.
    bool registerDataType(const QString &type, zebAbstractDataCreator creator);
    bool registerDataType(const QString &type, zebAbstractDataCreator creator, const QString &interface);
    bool registerDataReaderType(const QString &identifier, const QStringList &types, zebAbstractDataReaderCreator creator);
    bool registerDataWriterType(const QString &identifier, const QStringList &types, zebAbstractDataWriterCreator creator);
    bool registerDataConverterType(const QString &identifier, const QStringList &fromTypes, const QString &toType,
                                   zebAbstractDataConverterCreator creator);
    bool registerDataSerializerType(const QString &identifier, const QStringList &types,
                                    zebAbstractDataSerializerCreator creator);
    bool registerDataDeserializerType(const QString &identifier, const QStringList &types,
                                      zebAbstractDataDeserializerCreator creator);

    // With an empty argument, the size of the registry; otherwise count() is
    // 1 for a registered type and 0 for another, and the handler counts
    // give the entries that handle the type (converters: as a source type).
    int count(const QString &type) const;
    int countReaders(const QString &type) const;
    int countWriters(const QString &type) const;
    int countConverters(const QString &type) const;
    int countSerializers(const QString &type) const;
    int countDeserializers(const QString &type) const;

    QStringList creators() const;
    // Ordered and filtered by the matching priorities when any are set.
    QStringList readers() const;
    QStringList writers() const;
    QStringList converters() const;
    QStringList serializers() const;
    QStringList deserializers() const;
    QStringList implementations() const;
    // Most recently registered first.
    QStringList implementations(const QString &interface) const;
    QStringList interfaces() const;

    void setReaderPriorities(const QMap<int, QString> &priorities);
    void setWriterPriorities(const QMap<int, QString> &priorities);
    void setConverterPriorities(const QMap<int, QString> &priorities);
    const QMap<int, QString> &readerPriorities() const;
    const QMap<int, QString> &writerPriorities() const;
    const QMap<int, QString> &converterPriorities() const;

signals:
    void created(zebAbstractData *data, const QString &type);

protected:
    zebAbstractDataFactory();
    ~zebAbstractDataFactory() override;

private:
    Q_DISABLE_COPY(zebAbstractDataFactory)
    static zebAbstractDataFactory *s_instance;
    zebAbstractDataFactoryPrivate *d;
};
