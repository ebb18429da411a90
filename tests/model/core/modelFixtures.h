/*
 * Lets tests watch how the data factory picks and runs its handlers. A register function stores an
 * identifier in a HandlerSlots table and passes the matching creator to the factory; a handler
 * built by that creator carries the identifier, logs what it is asked to do and succeeds only if
 * the identifier is in succeeding(). Tests therefore fill succeeding() before they start an
 * operation and read attempts() afterwards. The log, the set and the counter are shared by the
 * whole process, so reset() belongs between tests.
 */
#pragma once

// Data types and recording handlers of all five kinds for the data tests.
// Handlers work on real files and byte arrays; every attempt is logged in
// order, and a live-instance counter shows that each handler is deleted.

#include <zebAbstractData.h>
#include <zebAbstractDataConverter.h>
#include <zebAbstractDataDeserializer.h>
#include <zebAbstractDataFactory.h>
#include <zebAbstractDataReader.h>
#include <zebAbstractDataSerializer.h>
#include <zebAbstractDataWriter.h>

#include <QFile>
#include <QSet>
#include <QStringList>

#include <utility>

namespace fixture {
// A static inside an inline function is one object for the whole program, created on first use, so
// the source files that include this header share it.
inline QStringList &attempts()
{
    static QStringList log;
    return log;
}
inline int &alive()
{
    static int count = 0;
    return count;
}
// Identifiers whose attempts succeed; the others fail.
inline QSet<QString> &succeeding()
{
    static QSet<QString> ids;
    return ids;
}
// Leaves alive() alone: handlers that still exist lower it when they are deleted, and zeroing it
// now would drive it below zero. Used slots in HandlerSlots stay used as well.
inline void reset()
{
    attempts().clear();
    succeeding().clear();
}
}

// A data type that keeps a text.
class TextData : public zebAbstractData
{
    Q_OBJECT

public:
    TextData() = default;
    TextData(const TextData &other) : zebAbstractData(other), text(other.text) {}
    QString identifier() const override { return QStringLiteral("TextData"); }
    zebAbstractData *clone() override { return new TextData(*this); }
    static zebAbstractData *create() { return new TextData; }
    QString text;
};

// The type TextData converts into.
class UpperData : public zebAbstractData
{
    Q_OBJECT

public:
    QString identifier() const override { return QStringLiteral("UpperData"); }
    static zebAbstractData *create() { return new UpperData; }
    QString text;
};

// Gives an empty string for null or another data type, as both casts then return null.
inline QString textOf(zebAbstractData *data)
{
    if (auto *t = qobject_cast<TextData *>(data))
        return t->text;
    if (auto *u = qobject_cast<UpperData *>(data))
        return u->text;
    return QString();
}

inline void setTextOf(zebAbstractData *data, const QString &text)
{
    if (auto *t = qobject_cast<TextData *>(data))
        t->text = text;
    else if (auto *u = qobject_cast<UpperData *>(data))
        u->text = text;
}

// The names the creators of one handler class give their objects: a plain
// creator function takes no argument, so each registration gets a creator
// of its own, bound to one slot of this table.
template <class Handler>
struct HandlerSlots
{
    // Limits the registrations per handler class in one process to slots 0 to 23. Being a
    // template, HandlerSlots keeps a separate table for each handler class.
    static constexpr int size = 24;
    static QString *names()
    {
        static QString table[size];
        return table;
    }
    static int &used()
    {
        static int n = 0;
        return n;
    }
    // N is fixed at compile time, which makes this a plain function without arguments. The name is
    // read from the table only when the creator runs.
    template <int N>
    static typename Handler::Base *create()
    {
        return new Handler(names()[N]);
    }
    // Turns a run-time slot into a compile-time N: the sequence expands to the addresses of
    // create<0> to create<23>, so slot 2 picks create<2>, whose handlers are named names()[2].
    template <int... N>
    static typename Handler::Creator creatorAt(int slot, std::integer_sequence<int, N...>)
    {
        static const typename Handler::Creator table[] = {&create<N>...};
        return table[slot];
    }
    // A fresh creator whose objects carry the given identifier.
    static typename Handler::Creator creatorFor(const QString &identifier)
    {
        // Slots are never given back, so registering the same identifier twice takes two of them.
        const int slot = used()++;
        Q_ASSERT(slot < size);
        names()[slot] = identifier;
        return creatorAt(slot, std::make_integer_sequence<int, size>());
    }
};

class RecordingReader : public zebAbstractDataReader
{
    Q_OBJECT

public:
    using Base = zebAbstractDataReader;
    using Creator = zebAbstractDataFactory::zebAbstractDataReaderCreator;
    explicit RecordingReader(const QString &id) : m_id(id) { ++fixture::alive(); }
    ~RecordingReader() override { --fixture::alive(); }
    QString identifier() const override { return m_id; }

    bool read(const QString &file) override
    {
        // The result of the base call is dropped; success depends on succeeding() and on the file.
        zebAbstractDataReader::read(file);
        // Logs just the last part of the path, "a.txt" for "/tmp/x/a.txt", so an expected log does
        // not depend on the directory.
        fixture::attempts() << QStringLiteral("%1 read %2").arg(m_id, file.section('/', -1));
        // For an identifier that is not listed, && stops before load() and no file is opened. A
        // listed one still fails if the file cannot be opened.
        return fixture::succeeding().contains(m_id) && load(QStringList{file});
    }
    bool read(const QStringList &files) override
    {
        fixture::attempts() << QStringLiteral("%1 read %2 files").arg(m_id).arg(files.size());
        return fixture::succeeding().contains(m_id) && load(files);
    }

private:
    // Joins the files in list order, so "ab" and "cd" give "abcd". The data is set after the last
    // file, and a failure part way leaves it unchanged.
    bool load(const QStringList &files)
    {
        QString text;
        for (const QString &name : files) {
            QFile file(name);
            if (!file.open(QIODevice::ReadOnly))
                return false;
            text += QString::fromUtf8(file.readAll());
        }
        setTextOf(data(), text);
        return true;
    }
    QString m_id;
};

class RecordingWriter : public zebAbstractDataWriter
{
    Q_OBJECT

public:
    using Base = zebAbstractDataWriter;
    using Creator = zebAbstractDataFactory::zebAbstractDataWriterCreator;
    explicit RecordingWriter(const QString &id) : m_id(id) { ++fixture::alive(); }
    ~RecordingWriter() override { --fixture::alive(); }
    QString identifier() const override { return m_id; }

    bool write(const QString &file) override
    {
        fixture::attempts() << QStringLiteral("%1 write %2").arg(m_id, file.section('/', -1));
        return fixture::succeeding().contains(m_id) && store(QStringList{file});
    }
    bool write(const QStringList &files) override
    {
        fixture::attempts() << QStringLiteral("%1 write %2 files").arg(m_id).arg(files.size());
        return fixture::succeeding().contains(m_id) && store(files);
    }

private:
    // Writes the full text to each file in turn, replacing old content. It stops at the first file
    // that cannot be opened, with the earlier ones already written.
    bool store(const QStringList &files)
    {
        for (const QString &name : files) {
            QFile file(name);
            if (!file.open(QIODevice::WriteOnly))
                return false;
            file.write(textOf(data()).toUtf8());
        }
        return true;
    }
    QString m_id;
};

// Converts to the type named after the identifier's "->": "c->UpperData".
class RecordingConverter : public zebAbstractDataConverter
{
    Q_OBJECT

public:
    using Base = zebAbstractDataConverter;
    using Creator = zebAbstractDataFactory::zebAbstractDataConverterCreator;
    explicit RecordingConverter(const QString &id) : m_id(id) { ++fixture::alive(); }
    ~RecordingConverter() override { --fixture::alive(); }
    QString identifier() const override { return m_id; }
    // Takes what follows the first "->", so "c->UpperData" gives "UpperData"; without an arrow the
    // result is empty.
    QString targetType() const override { return m_id.section("->", 1); }

    bool canConvert(const QString &type) override
    {
        fixture::attempts() << QStringLiteral("%1 canConvert %2").arg(m_id, type);
        return zebAbstractDataConverter::canConvert(type);
    }
    // Logs first, so refused attempts are recorded too. Returns null if the identifier is not
    // listed or no data is set, otherwise a new UpperData, whatever type the identifier names,
    // with "abc" turned into "ABC".
    zebAbstractData *convert() override
    {
        fixture::attempts() << QStringLiteral("%1 convert").arg(m_id);
        if (!fixture::succeeding().contains(m_id) || !data())
            return nullptr;
        auto *result = new UpperData;
        result->text = textOf(data()).toUpper();
        result->setMetaData("m", "own");
        return result;
    }

private:
    QString m_id;
};

class RecordingSerializer : public zebAbstractDataSerializer
{
    Q_OBJECT

public:
    using Base = zebAbstractDataSerializer;
    using Creator = zebAbstractDataFactory::zebAbstractDataSerializerCreator;
    explicit RecordingSerializer(const QString &id) : m_id(id) { ++fixture::alive(); }
    ~RecordingSerializer() override { --fixture::alive(); }
    QString identifier() const override { return m_id; }

    // The prefix shows which serializer did the work: "s" turns the text "abc" into "s:abc". The
    // array is new and no pointer to it is kept here, so the receiver has to delete it.
    QByteArray *serialize(zebAbstractData *data) override
    {
        fixture::attempts() << QStringLiteral("%1 serialize").arg(m_id);
        if (!fixture::succeeding().contains(m_id))
            return nullptr;
        return new QByteArray(m_id.toUtf8() + ':' + textOf(data).toUtf8());
    }

private:
    QString m_id;
};

class RecordingDeserializer : public zebAbstractDataDeserializer
{
    Q_OBJECT

public:
    using Base = zebAbstractDataDeserializer;
    using Creator = zebAbstractDataFactory::zebAbstractDataDeserializerCreator;
    explicit RecordingDeserializer(const QString &id) : m_id(id) { ++fixture::alive(); }
    ~RecordingDeserializer() override { --fixture::alive(); }
    QString identifier() const override { return m_id; }

    // Takes the whole array as text and strips nothing: "s:abc" from a RecordingSerializer stays
    // "s:abc".
    bool deserialize(const QByteArray &array) override
    {
        fixture::attempts() << QStringLiteral("%1 deserialize").arg(m_id);
        if (!fixture::succeeding().contains(m_id))
            return false;
        setTextOf(data(), QString::fromUtf8(array));
        return true;
    }

private:
    QString m_id;
};

// Registration in the process-wide factory, with a fresh creator each.
inline bool registerReader(const QString &id, const QStringList &types)
{
    // creatorFor() runs before the factory is called, so a slot is used up even when the
    // registration returns false.
    return zebAbstractDataFactory::instance()->registerDataReaderType(id, types, HandlerSlots<RecordingReader>::creatorFor(id));
}
inline bool registerWriter(const QString &id, const QStringList &types)
{
    return zebAbstractDataFactory::instance()->registerDataWriterType(id, types, HandlerSlots<RecordingWriter>::creatorFor(id));
}
// Takes the target type from the same part of the identifier as targetType(), so the factory and
// the handler agree on it.
inline bool registerConverter(const QString &id, const QStringList &from)
{
    return zebAbstractDataFactory::instance()->registerDataConverterType(id, from, id.section("->", 1),
                                                                         HandlerSlots<RecordingConverter>::creatorFor(id));
}
inline bool registerSerializer(const QString &id, const QStringList &types)
{
    return zebAbstractDataFactory::instance()->registerDataSerializerType(id, types,
                                                                          HandlerSlots<RecordingSerializer>::creatorFor(id));
}
inline bool registerDeserializer(const QString &id, const QStringList &types)
{
    return zebAbstractDataFactory::instance()->registerDataDeserializerType(
        id, types, HandlerSlots<RecordingDeserializer>::creatorFor(id));
}
