/*
 * Checks what the reader, writer, converter, serializer and deserializer base classes do for a
 * subclass that overrides little or nothing. Two file-backed subclasses log their single-file
 * calls, so the tests can tell whether the list overloads reach them, while the bare subclasses
 * show the inherited defaults. The converter tests follow a data object's reference count through
 * setData, copying and destruction. No event loop runs inside a test function, so objects with
 * deferred deletion stay alive until sendPostedEvents is called.
 */
#include <zebAbstractData.h>
#include <zebAbstractDataConverter.h>
#include <zebAbstractDataDeserializer.h>
#include <zebAbstractDataReader.h>
#include <zebAbstractDataSerializer.h>
#include <zebAbstractDataWriter.h>

#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// A reader that only knows single files: it reads a real file's text into
// the data object's metadata under "text".
class SingleFileReader : public zebAbstractDataReader
{
    Q_OBJECT

public:
    using zebAbstractDataReader::canRead;
    using zebAbstractDataReader::read;
    using zebAbstractDataReader::readInformation;
    bool read(const QString &file) override
    {
        // The base call stores the path that file() returns later. Its result is dropped because
        // the base version reports false even when nothing went wrong.
        zebAbstractDataReader::read(file);
        // Logged before anything can fail, so a missing file still counts as one call.
        calls << file;
        QFile f(file);
        // An unreadable file and an unset data object both end here, with the metadata left as it
        // was.
        if (!f.open(QIODevice::ReadOnly) || !data())
            return false;
        data()->setMetaData("text", QString::fromUtf8(f.readAll()));
        return true;
    }
    // Judges by the suffix alone: "missing.txt" is accepted without existing, and "a.dat" is
    // refused although read() would load it.
    bool canRead(const QString &file) override { return file.endsWith(".txt"); }
    bool readInformation(const QString &file) override { return QFile::exists(file); }
    QStringList calls;
};

// Overrides the single-file form only, so an entry in calls proves that the base class forwarded
// to it.
class SingleFileWriter : public zebAbstractDataWriter
{
    Q_OBJECT

public:
    using zebAbstractDataWriter::write;
    bool write(const QString &file) override
    {
        calls << file;
        QFile f(file);
        // data() is tested before the open, so a writer without data neither creates nor truncates
        // the file. Writing empty text returns 0 and counts as success; only -1 is a failure.
        return data() && f.open(QIODevice::WriteOnly) && f.write(data()->metadata("text").toUtf8()) >= 0;
    }
    QStringList calls;
};

class BareReader : public zebAbstractDataReader { Q_OBJECT };
class BareWriter : public zebAbstractDataWriter { Q_OBJECT };
class BareSerializer : public zebAbstractDataSerializer { Q_OBJECT };
class BareDeserializer : public zebAbstractDataDeserializer { Q_OBJECT };
class BareConverter : public zebAbstractDataConverter
{
    Q_OBJECT

public:
    QString targetType() const override { return QStringLiteral("ImageData"); }
};

// The caller owns the result. A kind that matches none of the comparisons yields a deserializer,
// so a misspelt row name would go unnoticed.
static zebAbstractObject *makeHandler(const QString &kind)
{
    if (kind == "reader")
        return new BareReader;
    if (kind == "writer")
        return new BareWriter;
    if (kind == "converter")
        return new BareConverter;
    if (kind == "serializer")
        return new BareSerializer;
    return new BareDeserializer;
}

// The five classes share these members without a common base of their own.
template <class F>
static void onHandler(zebAbstractObject *handler, F f)
{
    // Each cast hands f the handler's own static type, so a generic lambda is instantiated for
    // five classes and must compile for all of them.
    if (auto *h = qobject_cast<zebAbstractDataReader *>(handler)) f(h);
    else if (auto *h = qobject_cast<zebAbstractDataWriter *>(handler)) f(h);
    else if (auto *h = qobject_cast<zebAbstractDataConverter *>(handler)) f(h);
    else if (auto *h = qobject_cast<zebAbstractDataSerializer *>(handler)) f(h);
    else if (auto *h = qobject_cast<zebAbstractDataDeserializer *>(handler)) f(h);
}

class tst_zebAbstractDataHandlers : public QObject
{
    Q_OBJECT

private slots:
    // Runs after each data row and carries out pending deletions, so none are left over for the
    // next one.
    void cleanup() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    void common_data()
    {
        QTest::addColumn<QString>("kind");
        for (const char *kind : {"reader", "writer", "converter", "serializer", "deserializer"})
            QTest::newRow(kind) << kind;
    }
    void common()
    {
        QFETCH(QString, kind);
        std::unique_ptr<zebAbstractObject> handler(makeHandler(kind));
        QVERIFY(handler->parent() == nullptr);
        QCOMPARE(handler->count(), 0);
        QVERIFY(handler->isDeferredDeletionEnabled());
        // A failing QVERIFY returns from the lambda only. Nothing follows this call in common(),
        // so the row still ends there.
        onHandler(handler.get(), [](auto *h) {
            QVERIFY(!h->enabled());
            QVERIFY(!h->data());
            h->enable();
            QVERIFY(h->enabled());
            h->disable();
            QVERIFY(!h->enabled());
            h->enable();

            QSignalSpy progressed(h, SIGNAL(progressed(int)));
            h->setProgress(42);
            QCOMPARE(progressed.size(), 1);
            QCOMPARE(progressed.at(0).at(0).toInt(), 42);

            // A copy starts disabled, with the parent and tables of the original.
            QObject parent;
            h->setParent(&parent);
            // Declares "k" and then gives it a value, so the copy can be checked for the value as
            // well as the declaration.
            h->addProperty("k", QStringList{"v"});
            h->setProperty("k", "v");
            using Handler = std::remove_pointer_t<decltype(h)>;
            struct Copy : Handler
            {
                explicit Copy(const Handler &other) : Handler(other) {}
                // Handler is the library class here, not BareConverter, so the copy of a converter
                // needs its own targetType(). For the other four kinds this is just an extra
                // member.
                QString targetType() const { return QString(); }
            };
            const Copy copy(*h);
            QVERIFY(!copy.enabled());
            QCOMPARE(copy.parent(), &parent);
            QCOMPARE(copy.property("k"), QString("v"));
            const_cast<Copy &>(copy).setParent(nullptr);
            // The handler belongs to the unique_ptr in common(). If it were still a child when
            // parent is destroyed, it would be deleted twice.
            h->setParent(nullptr);
        });
    }

    void readerForwarding_data()
    {
        QTest::addColumn<QStringList>("names"); // files inside the temporary folder
        QTest::addColumn<bool>("read");
        QTest::addColumn<int>("singleCalls");
        QTest::addColumn<bool>("canRead");
        QTest::newRow("one entry reads it") << QStringList{"a.txt"} << true << 1 << true;
        // canRead looks at the suffix only and says true, while the forwarded read fails on
        // opening the file.
        QTest::newRow("one entry, missing file") << QStringList{"missing.txt"} << false << 1 << true;
        QTest::newRow("two entries: no single-file call") << QStringList{"a.txt", "b.txt"} << false << 0 << false;
        QTest::newRow("empty list") << QStringList() << false << 0 << false;
        // The list form of read does not ask canRead first: "a.dat" is refused by one and loaded
        // by the other.
        QTest::newRow("one entry the single form refuses") << QStringList{"a.dat"} << true << 1 << false;
    }
    void readerForwarding()
    {
        QFETCH(QStringList, names);
        QFETCH(bool, read);
        QFETCH(int, singleCalls);
        QFETCH(bool, canRead);
        QTemporaryDir dir;
        QStringList files;
        for (const QString &name : names) {
            files << dir.filePath(name);
            if (name != "missing.txt") {
                QFile f(files.last());
                QVERIFY(f.open(QIODevice::WriteOnly));
                f.write("contents of " + name.toUtf8());
            }
        }
        zebAbstractData data;
        SingleFileReader reader;
        reader.setData(&data);
        QCOMPARE(reader.data(), &data);
        QCOMPARE(reader.canRead(files), canRead);
        // The expectation follows from the row: true for "a.txt" and "a.dat", false for
        // "missing.txt" and for lists that are not forwarded.
        QCOMPARE(reader.readInformation(files), singleCalls == 1 && QFile::exists(files.value(0)));
        QCOMPARE(reader.read(files), read);
        // canRead and readInformation do not log, so the count comes from read(files) alone.
        QCOMPARE(reader.calls.size(), singleCalls);
        QCOMPARE(reader.files(), files);
        // files() keeps any list, but file() is set only through the forwarded single call. Two
        // entries therefore leave it empty.
        QCOMPARE(reader.file(), singleCalls ? files.first() : QString());
        if (read)
            QCOMPARE(data.metadata("text"), "contents of " + names.first());
    }

    void readerDefaults()
    {
        BareReader reader;
        QVERIFY(!reader.canRead(QString("x")));
        QVERIFY(!reader.canRead(QStringList{"x"}));
        QVERIFY(!reader.readInformation(QStringList{"x"}));
        QVERIFY(!reader.read(QString("one")));
        QCOMPARE(reader.file(), QString("one"));
        QVERIFY(!reader.read(QStringList{"two", "three"}));
        QCOMPARE(reader.files(), (QStringList{"two", "three"}));
        // The list of two replaced files() but not file(), which still holds the path from the
        // earlier single read.
        QCOMPARE(reader.file(), QString("one"));
    }

    void writerListDoesNotForward()
    {
        QTemporaryDir dir;
        zebAbstractData data;
        data.setMetaData("text", "written");
        SingleFileWriter writer;
        writer.setData(&data);
        // Unlike the reader, the writer does not pass a list of one entry on to its single-file
        // form.
        QVERIFY(!writer.write(QStringList{dir.filePath("list.txt")}));
        QVERIFY(writer.calls.isEmpty());
        QVERIFY(!QFile::exists(dir.filePath("list.txt")));
        QVERIFY(writer.write(dir.filePath("one.txt")));
        QFile f(dir.filePath("one.txt"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("written"));

        BareWriter bare;
        QVERIFY(!bare.canWrite(QString("x")));
        QVERIFY(!bare.canWrite(QStringList{"x"}));
        QVERIFY(!bare.write(QString("x")));
        QVERIFY(bare.supportedFileExtensions().isEmpty());
    }

    void serializerDefaults()
    {
        zebAbstractData data;
        BareSerializer serializer;
        QByteArray array;
        serializer.setData(&array);
        // A serializer's data() is a byte array, a deserializer's is a data object. Having it set
        // does not make the default actions succeed.
        QCOMPARE(serializer.data(), &array);
        QVERIFY(serializer.serialize(&data) == nullptr);
        QVERIFY(!serializer.serialize());
        BareDeserializer deserializer;
        deserializer.setData(&data);
        QCOMPARE(deserializer.data(), &data);
        QVERIFY(!deserializer.deserialize(QByteArray("x")));
    }

    void canConvert_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("target type") << "ImageData" << true;
        QTest::newRow("other letter case") << "imagedata" << false;
        QTest::newRow("other type") << "MeshData" << false;
        QTest::newRow("empty") << "" << false;
    }
    void canConvert()
    {
        QFETCH(QString, type);
        QFETCH(bool, accepted);
        BareConverter converter;
        QCOMPARE(converter.canConvert(type), accepted);
        // Accepting a type and producing a result are separate: the default convert() returns null
        // even in the row where canConvert says true.
        QVERIFY(converter.convert() == nullptr);
    }

    void converterHoldsItsData()
    {
        QPointer<zebAbstractData> first = new zebAbstractData;
        QPointer<zebAbstractData> second = new zebAbstractData;
        // Makes the last release delete this object at once, so the check after the block needs no
        // event processing. The first object keeps deferred deletion.
        second->enableDeferredDeletion(false);
        {
            BareConverter converter;
            converter.setData(first);
            QCOMPARE(first->count(), 1);
            // Setting the same object again must neither count it twice nor drop it to 0 on the
            // way, which would schedule its deletion.
            converter.setData(first);
            QCOMPARE(first->count(), 1);
            QCOMPARE(converter.data(), first.data());

            // A copy takes one more reference.
            {
                struct Copy : BareConverter
                {
                    explicit Copy(const BareConverter &o) : BareConverter(o) {}
                } copy(converter);
                QCOMPARE(copy.data(), first.data());
                QCOMPARE(first->count(), 2);
            }
            QCOMPARE(first->count(), 1);

            // Another object: the old one is released to 0 and goes through the event loop.
            converter.setData(second);
            QCOMPARE(second->count(), 1);
            QCOMPARE(first->count(), 0);
            QVERIFY(first);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(!first);
        }
        // The converter's destruction released the last reference; deletion was immediate.
        QVERIFY(!second);

        QPointer<zebAbstractData> third = new zebAbstractData;
        // The test holds a reference of its own, so the count goes from 1 to 2 with the converter
        // and back to 1 when its data is set to null.
        third->retain();
        {
            BareConverter converter;
            converter.setData(third);
            QCOMPARE(third->count(), 2);
            converter.setData(nullptr);
            QCOMPARE(third->count(), 1);
            QVERIFY(!converter.data());
        }
        // Still 1: a converter whose data was already cleared must not release again when it is
        // destroyed.
        QCOMPARE(third->count(), 1);
        third->release();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!third);
    }
};

// Supplies a QCoreApplication, which the posted deletions need, without any GUI.
QTEST_GUILESS_MAIN(tst_zebAbstractDataHandlers)
#include "tst_zebAbstractDataHandlers.moc"
