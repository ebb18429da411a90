/*
 * Checks how a data object picks among its recorded handlers when it reads, writes, serializes,
 * deserializes or converts. A test records and enables identifiers, tells the shared fixture which
 * of them are to succeed, runs the operation and compares the fixture's attempt log with the
 * expected sequence. The log, the succeeding set and the count of living handlers are shared by
 * all tests, so init() resets the fixture and cleanup() checks that no handler is left.
 * Registration with the factory happens once, before the first test.
 */
#include "modelFixtures.h"
#include "modelLogCapture.h"

#include <zebSmartPointer.h>

#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Handlers of each kind, registered once for the whole program. The
// uppercase identifiers sort before the lowercase ones.
static const QStringList readerIds{"io-B", "io-a", "io-b", "io-c"};
// The part after the arrow is the type a converter accepts. Two compete for "UpperData" and the
// third refuses it, which lets the rows tell refusal from failure.
static const QStringList converterIds{"io-c1->UpperData", "io-c2->UpperData", "io-c3->OtherData"};

static void writeFile(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    // On failure this returns from the helper only; the calling test goes on.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(contents);
}

// A file that is missing or cannot be opened gives an empty array, so the failure rows can compare
// with QByteArray() whether or not a file was created.
static QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class tst_zebAbstractDataIO : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        QVERIFY(zebAbstractDataFactory::instance()->registerDataType("io-text", &TextData::create));
        // The same identifier is registered once per kind of handler, so one set of names serves
        // the four kinds.
        for (const QString &id : readerIds) {
            QVERIFY(registerReader(id, {"io-text"}));
            QVERIFY(registerWriter(id, {"io-text"}));
            QVERIFY(registerSerializer(id, {"io-text"}));
            QVERIFY(registerDeserializer(id, {"io-text"}));
        }
        for (const QString &id : converterIds)
            QVERIFY(registerConverter(id, {"io-text"}));
        writeFile(dir.filePath("one.txt"), "first file");
        writeFile(dir.filePath("two.txt"), "second file");
    }
    void init() { fixture::reset(); }
    void cleanup()
    {
        // Pending deletions run first, so that a handler merely waiting for its deferred deletion
        // is not counted as left over.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Every handler made for an attempt was deleted right after it.
        QCOMPARE(fixture::alive(), 0);
    }

    void handlerOrder_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QStringList>("added");     // in this order
        QTest::addColumn<QStringList>("enabled");
        QTest::addColumn<QStringList>("succeeding");
        QTest::addColumn<QStringList>("attempts"); // identifiers, in order
        QTest::addColumn<bool>("ok");

        // Seven rows for each of six operations make 42. The operation name is part of the tag,
        // which also keeps the output file names apart.
        for (const char *op : {"read", "read list", "write", "write list", "serialize", "deserialize"}) {
            // "io-b" is added first, yet "io-a" is tried first, so the order comes from sorting
            // and not from insertion. Both could succeed, and the single attempt shows that the
            // search stops.
            QTest::addRow("%s: ascending, stops at first success", op)
                << op << QStringList{"io-b", "io-a"} << QStringList{"io-b", "io-a"} << QStringList{"io-a", "io-b"}
                << QStringList{"io-a"} << true;
            QTest::addRow("%s: failure, then success", op)
                << op << QStringList{"io-b", "io-a"} << QStringList{"io-b", "io-a"} << QStringList{"io-b"}
                << QStringList{"io-a", "io-b"} << true;
            // Uppercase "B" sorts before lowercase "a" by character code, so "io-B" is tried first
            // and fails. An order that ignored case would start with "io-a" and stop there.
            QTest::addRow("%s: case-sensitive order", op)
                << op << QStringList{"io-a", "io-B"} << QStringList{"io-a", "io-B"} << QStringList{"io-a"}
                << QStringList{"io-B", "io-a"} << true;
            QTest::addRow("%s: disabled skipped", op)
                << op << QStringList{"io-a", "io-b"} << QStringList{"io-b"} << QStringList{"io-a", "io-b"}
                << QStringList{"io-b"} << true;
            // "io-0ghost" is recorded and enabled but was never registered. It sorts ahead of
            // "io-c", so it is met first, and it must be passed over without ending the search.
            QTest::addRow("%s: unknown to the factory skipped", op)
                << op << QStringList{"io-0ghost", "io-c"} << QStringList{"io-0ghost", "io-c"} << QStringList{"io-c"}
                << QStringList{"io-c"} << true;
            QTest::addRow("%s: every attempt fails", op)
                << op << QStringList{"io-a", "io-b", "io-c"} << QStringList{"io-a", "io-c"} << QStringList()
                << QStringList{"io-a", "io-c"} << false;
            // "io-a" would succeed if asked, so the empty attempt list shows that enabling is what
            // counts.
            QTest::addRow("%s: nothing enabled", op)
                << op << QStringList{"io-a"} << QStringList() << QStringList{"io-a"} << QStringList() << false;
        }
    }
    void handlerOrder()
    {
        QFETCH(QString, operation);
        QFETCH(QStringList, added);
        QFETCH(QStringList, enabled);
        QFETCH(QStringList, succeeding);
        QFETCH(QStringList, attempts);
        QFETCH(bool, ok);

        const QString one = dir.filePath("one.txt"), two = dir.filePath("two.txt");
        // Each row writes to a file of its own, so output from an earlier row cannot satisfy a
        // later check. The colon is replaced because Windows does not allow it in file names:
        // "write: nothing enabled" becomes "out-write_ nothing enabled.txt". The directory part is
        // added afterwards and keeps any drive colon.
        const QString out = dir.filePath(QStringLiteral("out-%1.txt").arg(QTest::currentDataTag()).replace(':', '_'));
        TextData data;
        data.text = "to write";
        for (const QString &id : added) {
            // The prefix test covers both the single and the list form, which share the same
            // recorded handlers.
            if (operation.startsWith("read")) data.addReader(id);
            else if (operation.startsWith("write")) data.addWriter(id);
            else if (operation == "serialize") data.addSerializer(id);
            else data.addDeserializer(id);
        }
        for (const QString &id : enabled) {
            if (operation.startsWith("read")) data.enableReader(id);
            else if (operation.startsWith("write")) data.enableWriter(id);
            else if (operation == "serialize") data.enableSerializer(id);
            else data.enableDeserializer(id);
        }
        for (const QString &id : succeeding)
            fixture::succeeding().insert(id);

        LogCapture capture;
        bool result = false;
        QString suffix;
        if (operation == "read") {
            result = data.read(one);
            suffix = " read one.txt";
            // A failed read must leave the earlier text in place.
            QCOMPARE(data.text, ok ? QString("first file") : QString("to write"));
        } else if (operation == "read list") {
            result = data.read(QStringList{one, two});
            suffix = " read 2 files";
            // The texts of both files are joined in list order.
            QCOMPARE(data.text, ok ? QString("first filesecond file") : QString("to write"));
        } else if (operation == "write") {
            result = data.write(out);
            suffix = " write " + out.section('/', -1);
            QCOMPARE(readFile(out), ok ? QByteArray("to write") : QByteArray());
        } else if (operation == "write list") {
            result = data.write(QStringList{out, out + ".2"});
            suffix = " write 2 files";
            QCOMPARE(readFile(out + ".2"), ok ? QByteArray("to write") : QByteArray());
        } else if (operation == "serialize") {
            // The caller owns the returned array, and null stands for failure.
            std::unique_ptr<QByteArray> array(data.serialize());
            result = array != nullptr;
            suffix = " serialize";
            // The output starts with the identifier of the serializer that made it. That must be
            // the last one attempted, as in "io-b:to write" when "io-a" failed first.
            if (array)
                QCOMPARE(*array, attempts.last().toUtf8() + ":to write");
        } else {
            result = data.deserialize("from bytes");
            suffix = " deserialize";
            QCOMPARE(data.text, ok ? QString("from bytes") : QString("to write"));
        }
        QCOMPARE(result, ok);
        QStringList expected;
        // For "read: failure, then success" this gives "io-a read one.txt" and "io-b read
        // one.txt".
        for (const QString &id : attempts)
            expected << id + suffix;
        QCOMPARE(fixture::attempts(), expected);
        // Posted events have not been sent by this test, so a handler left to deferred deletion
        // would still be counted here.
        QCOMPARE(fixture::alive(), 0);

        // Only the deserializer reports its failed attempts.
        const int failed = attempts.size() - (ok ? 1 : 0);
        // One message is expected per failed attempt: two attempts ending in success give 1, two
        // that both fail give 2, and no attempts give 0.
        const QStringList failures = operation == "deserialize"
            ? QVector<QString>(failed, "deserializer failed, try another one ... ").toList()
            : QStringList();
        QCOMPARE(capture.lines(), failures);
    }

    void pathRules()
    {
        const QString one = dir.filePath("one.txt"), two = dir.filePath("two.txt");
        fixture::succeeding().insert("io-a");
        TextData data;
        data.addReader("io-a");
        data.enableReader("io-a");

        QVERIFY(data.read(QStringList{two}));
        // A list read adds to paths() but does not set path(), even when the list has one entry.
        QVERIFY(data.path().isEmpty());
        QCOMPARE(data.paths(), QStringList{two});

        QVERIFY(data.read(one));
        QCOMPARE(data.path(), one);
        QCOMPARE(data.paths(), (QStringList{two, one}));
        QVERIFY(data.read(two));
        // The first path from a single-file read stays; later reads do not replace it.
        QCOMPARE(data.path(), one);
        QCOMPARE(data.paths(), (QStringList{two, one}));
        QVERIFY(data.read(QStringList{one, two, one}));
        // Repeats are dropped, whether the path was recorded earlier or occurs twice in the same
        // list.
        QCOMPARE(data.paths(), (QStringList{two, one}));

        // A failed read records nothing.
        QVERIFY(!data.read(dir.filePath("missing.txt")));
        QVERIFY(!data.read(QStringList{dir.filePath("missing.txt")}));
        QCOMPARE(data.paths(), (QStringList{two, one}));
        QCOMPARE(data.path(), one);

        // Paths are compared case-sensitively.
        const QString upper = dir.filePath("ONE.txt");
        writeFile(upper, "upper");
        QVERIFY(data.read(upper));
        QCOMPARE(data.paths(), (QStringList{two, one, upper}));
    }

    void readThroughCreatedObject()
    {
        // Made by the factory: every reader attached, none enabled.
        fixture::succeeding().insert("io-a");
        std::unique_ptr<zebAbstractData> data(zebAbstractDataFactory::instance()->create("io-text"));
        // "io-a" would succeed, but it is not enabled yet, so the read fails without a single
        // attempt.
        QVERIFY(!data->read(dir.filePath("one.txt")));
        QVERIFY(fixture::attempts().isEmpty());
        data->enableReader("io-a");
        QVERIFY(data->read(dir.filePath("one.txt")));
        QCOMPARE(textOf(data.get()), QString("first file"));
        // Serializers come enabled: the first in order that succeeds serializes.
        fixture::succeeding().insert("io-b");
        std::unique_ptr<QByteArray> array(data->serialize());
        QVERIFY(array);
        // "io-B" sorts first but is not in the succeeding set, so "io-a" does the work and "io-b"
        // is not needed.
        QCOMPARE(*array, QByteArray("io-a:first file"));
    }

    void lookups()
    {
        TextData data;
        data.addReader("io-a");
        data.addReader("io-0ghost");
        // Enabling a recorded identifier does not require the factory to know it; the lookup below
        // still finds nothing.
        data.enableReader("io-0ghost");
        QVERIFY(!data.reader("io-a"));      // disabled
        QVERIFY(!data.reader("io-b"));      // not recorded
        QVERIFY(!data.reader("io-0ghost")); // unknown to the factory
        data.enableReader("io-a");
        std::unique_ptr<zebAbstractDataReader> reader(data.reader("io-a"));
        QVERIFY(reader);
        QCOMPARE(reader->identifier(), QString("io-a"));
        // The three refused lookups left no handler behind, so the one just returned is the only
        // one alive.
        QCOMPARE(fixture::alive(), 1);
        std::unique_ptr<zebAbstractDataReader> second(data.reader("io-a"));
        // Each lookup makes a new handler that the caller owns, which is why the results go into
        // unique_ptr.
        QVERIFY(second.get() != reader.get());
        data.addWriter("io-a");
        data.enableWriter("io-a");
        data.addConverter("io-c1->UpperData");
        data.enableConverter("io-c1->UpperData");
        data.addSerializer("io-a");
        data.enableSerializer("io-a");
        data.addDeserializer("io-a");
        data.enableDeserializer("io-a");
        // The temporary unique_ptr deletes the handler at the end of the statement, as cleanup()
        // expects none alive.
        QVERIFY(std::unique_ptr<zebAbstractDataWriter>(data.writer("io-a")));
        QVERIFY(std::unique_ptr<zebAbstractDataConverter>(data.converter("io-c1->UpperData")));
        QVERIFY(std::unique_ptr<zebAbstractDataSerializer>(data.serializer("io-a")));
        QVERIFY(std::unique_ptr<zebAbstractDataDeserializer>(data.deserializer("io-a")));
        // These identifiers are registered with the factory but not recorded on this object, and
        // that alone makes the lookup fail.
        QVERIFY(!data.writer("io-b"));
        QVERIFY(!data.converter("io-c2->UpperData"));
        QVERIFY(!data.serializer("io-b"));
        QVERIFY(!data.deserializer("io-b"));
    }

    void convert_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QStringList>("enabled");
        QTest::addColumn<QStringList>("succeeding");
        QTest::addColumn<QStringList>("attempts");
        QTest::addColumn<bool>("converted");
        // The second converter could also succeed, but after the first result it is not even asked
        // whether it accepts the type.
        QTest::newRow("first accepting converter")
            << "UpperData" << converterIds << QStringList{"io-c1->UpperData", "io-c2->UpperData"}
            << QStringList{"io-c1->UpperData canConvert UpperData", "io-c1->UpperData convert"} << true;
        // Accepting the type does not settle the choice: the first converter returns nothing, so
        // the search moves on to the second.
        QTest::newRow("accepted but no result: next one")
            << "UpperData" << converterIds << QStringList{"io-c2->UpperData"}
            << QStringList{"io-c1->UpperData canConvert UpperData", "io-c1->UpperData convert",
                           "io-c2->UpperData canConvert UpperData", "io-c2->UpperData convert"}
            << true;
        // All three are set to succeed, yet only canConvert is logged: convert is not called on a
        // converter that refuses the type.
        QTest::newRow("no converter for the type")
            << "MeshData" << converterIds << converterIds
            << QStringList{"io-c1->UpperData canConvert MeshData", "io-c2->UpperData canConvert MeshData",
                           "io-c3->OtherData canConvert MeshData"}
            << false;
        QTest::newRow("type compared exactly")
            << "upperdata" << QStringList{"io-c1->UpperData"} << converterIds
            << QStringList{"io-c1->UpperData canConvert upperdata"} << false;
        QTest::newRow("disabled converter not tried")
            << "UpperData" << QStringList{"io-c2->UpperData"} << converterIds
            << QStringList{"io-c2->UpperData canConvert UpperData", "io-c2->UpperData convert"} << true;
    }
    void convert()
    {
        QFETCH(QString, type);
        QFETCH(QStringList, enabled);
        QFETCH(QStringList, succeeding);
        QFETCH(QStringList, attempts);
        QFETCH(bool, converted);

        // Held by a plain pointer with a count of 0, the state in which a careless release inside
        // convert() would delete it. The QPointer shows whether that happened.
        auto *source = new TextData;
        QPointer<TextData> watch(source);
        source->text = "shout";
        source->addProperty("k", QStringList{"a", "b"});
        source->setProperty("k", "a");
        // Declared but given no value, so that the result can be checked for leaving it out.
        source->addProperty("unset", QStringList{"c"});
        source->setMetaData("m", QStringList{"x", "y"});
        source->setMetaData("n", "z");
        for (const QString &id : converterIds)
            source->addConverter(id);
        for (const QString &id : enabled)
            source->enableConverter(id);
        for (const QString &id : succeeding)
            fixture::succeeding().insert(id);

        std::unique_ptr<zebAbstractData> result(source->convert(type));
        QCOMPARE(fixture::attempts(), attempts);
        QCOMPARE(fixture::alive(), 0);
        QCOMPARE(result != nullptr, converted);
        // The source is untouched and still here after the loop turns.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(watch);
        // Every reference taken during the conversion has been given back.
        QCOMPARE(source->count(), 0);
        QCOMPARE(source->metaDataValues("m"), (QStringList{"x", "y"}));
        QCOMPARE(source->property("k"), QString("a"));
        if (converted) {
            QCOMPARE(textOf(result.get()), QString("SHOUT"));
            QCOMPARE(result->count(), 0);
            // Metadata appended to the result's own.
            QCOMPARE(result->metaDataValues("m"), (QStringList{"own", "x", "y"}));
            // Compare with "m", where the result had a value of its own: here only the copied one
            // appears.
            QCOMPARE(result->metaDataValues("n"), QStringList{"z"});
            // Declarations of the properties that have a value, without the value.
            QVERIFY(result->hasProperty("k"));
            QCOMPARE(result->propertyValues("k"), (QStringList{"a", "b"}));
            QVERIFY(result->property("k").isNull());
            QVERIFY(!result->hasProperty("unset"));
        }
        // Nobody holds a reference, so no release will ever delete the source and the test has to.
        delete source;
    }

    // A converter retains its data and releases it when destroyed. For an unheld source the count
    // goes from 0 to 1 and back to 0, which would normally delete it. The rows cover this with
    // deferred and immediate deletion, with failing attempts, and with holders that keep the count
    // above 0.
    void unheldSourceSurvivesConvert_data()
    {
        QTest::addColumn<bool>("deferred");
        QTest::addColumn<int>("holders");
        QTest::addColumn<bool>("succeeds");
        QTest::newRow("unheld, deferred deletion") << true << 0 << true;
        QTest::newRow("unheld, immediate deletion") << false << 0 << true;
        QTest::newRow("unheld, immediate deletion, every attempt fails") << false << 0 << false;
        QTest::newRow("held twice, deferred deletion") << true << 2 << true;
        QTest::newRow("held once, immediate deletion") << false << 1 << true;
    }
    void unheldSourceSurvivesConvert()
    {
        QFETCH(bool, deferred);
        QFETCH(int, holders);
        QFETCH(bool, succeeds);
        if (succeeds)
            fixture::succeeding().insert("io-c1->UpperData");
        // As an application gets it: from the factory, converters enabled.
        QPointer<zebAbstractData> source = zebAbstractDataFactory::instance()->create("io-text");
        source->enableDeferredDeletion(deferred);
        // Each smart pointer in the list adds one reference, so the count should equal the number
        // of holders before and after a conversion.
        QList<zebSmartPointer<zebAbstractData>> held;
        for (int i = 0; i < holders; ++i)
            held << zebSmartPointer<zebAbstractData>(source);

        std::unique_ptr<zebAbstractData> result(source->convert("UpperData"));
        QVERIFY(source);
        QCOMPARE(result != nullptr, succeeds);
        // The first converter is asked once, also in the row where it fails and the search goes
        // on.
        QCOMPARE(fixture::attempts().count("io-c1->UpperData convert"), 1);
        // Runs any deletion that convert() may have posted by mistake, which the check straight
        // after the call could not reveal.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(source);
        QCOMPARE(source->count(), holders);
        // Still usable: a second conversion works the same.
        std::unique_ptr<zebAbstractData> again(source->convert("UpperData"));
        QCOMPARE(again != nullptr, succeeds);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(source);
        // Without holders the test must delete the source itself. With holders, clearing the list
        // drops the last reference and the object goes by its own rule, at once or through the
        // posted event sent below.
        if (holders == 0) {
            delete source.data();
        } else {
            held.clear();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(!source);
        }
    }
};

QTEST_GUILESS_MAIN(tst_zebAbstractDataIO)
#include "tst_zebAbstractDataIO.moc"
