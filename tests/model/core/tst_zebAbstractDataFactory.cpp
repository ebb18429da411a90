/*
 * Tests zebAbstractDataFactory, the shared registry that maps names to creators of data objects
 * and of the five kinds of handler. create() runs the creator, records the handlers registered for
 * that type name in the new object and emits created; the smart pointer variants return the same
 * objects with one reference held. Registrations accumulate in the single instance and clear()
 * keeps them, so the tests use name prefixes of their own, and checks on totals compare two
 * answers of the factory instead of fixed numbers.
 */
#include "modelFixtures.h"
#include "modelLogCapture.h"

#include <zebSmartPointer.h>

#include <QSignalSpy>
#include <QtTest>

#include <memory>

// A creator that yields nothing, for the failure path of create().
static zebAbstractData *noData()
{
    return nullptr;
}

// A second creator for a known name: must never be used.
static zebAbstractData *otherData()
{
    // A different class from the first creator's TextData, so that a cast of the created object
    // shows which creator ran.
    return new UpperData;
}
// The reader carries a foreign identifier, so using this creator would show up in the comparison
// with the registered name.
static zebAbstractDataReader *otherReader()
{
    return new RecordingReader("impostor");
}

// Drops order and duplicates, for lists whose order is not part of what is being tested.
static QSet<QString> setOf(const QStringList &list)
{
    return QSet<QString>(list.begin(), list.end());
}

class tst_zebAbstractDataFactory : public QObject
{
    Q_OBJECT

    zebAbstractDataFactory *factory = nullptr;

private slots:
    void initTestCase()
    {
        factory = zebAbstractDataFactory::instance();
        QVERIFY(factory);
        // Repeated calls return the same object, so the pointer stored here serves the other
        // tests.
        QCOMPARE(zebAbstractDataFactory::instance(), factory);
        QVERIFY(factory->parent() == nullptr);
    }
    // Objects let go by a smart pointer wait for a deferred delete event. No event loop runs
    // between the tests, so the events are delivered by hand.
    void cleanup() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Follows one create() call from the registrations to the finished object: which handlers are
    // attached, in which state, and what is announced.
    void createAttachesHandlers()
    {
        QVERIFY(factory->registerDataType("att-a", &TextData::create));
        // Serves two types, so being listed for "att-b" as well must not keep it from being
        // attached to "att-a".
        QVERIFY(registerReader("att-reader-ab", {"att-a", "att-b"}));
        // Differs from "att-a" by case alone. The log check at the end shows that type names are
        // compared with regard to case.
        QVERIFY(registerReader("att-reader-A", {"att-A"}));
        QVERIFY(registerWriter("att-writer", {"att-a"}));
        // The matching source type is second in the list, so looking at the first entry would not
        // be enough.
        QVERIFY(registerConverter("att-conv-a->UpperData", {"att-x", "att-a"}));
        QVERIFY(registerConverter("att-conv-b->UpperData", {"att-b"}));
        QVERIFY(registerSerializer("att-ser", {"att-a"}));
        QVERIFY(registerDeserializer("att-deser", {"att-a"}));

        // The signal carries the new object and the type name it was asked for, in that order.
        QSignalSpy created(factory, &zebAbstractDataFactory::created);
        std::unique_ptr<zebAbstractData> data(factory->create("att-a"));
        QVERIFY(data);
        // The raw pointer comes without a reference and without a parent: the caller owns it,
        // hence the unique_ptr.
        QCOMPARE(data->count(), 0);
        QVERIFY(data->parent() == nullptr);
        QCOMPARE(created.size(), 1);
        QCOMPARE(created.at(0).at(0).value<zebAbstractData *>(), data.get());
        QCOMPARE(created.at(0).at(1).toString(), QString("att-a"));
        // The object name starts with the identifier of the class, not with "att-a", the name it
        // was registered under.
        QVERIFY(data->objectName().startsWith("TextData"));

        // Readers and writers come disabled: no handler until enabled.
        QVERIFY(!std::unique_ptr<zebAbstractDataReader>(data->reader("att-reader-ab")));
        // Each look-up returns a new handler that belongs to the caller; the temporary unique_ptr
        // deletes it at the end of the statement.
        QVERIFY(!std::unique_ptr<zebAbstractDataWriter>(data->writer("att-writer")));
        // Converters, serializers and deserializers come enabled.
        QVERIFY(std::unique_ptr<zebAbstractDataConverter>(data->converter("att-conv-a->UpperData")));
        QVERIFY(std::unique_ptr<zebAbstractDataSerializer>(data->serializer("att-ser")));
        QVERIFY(std::unique_ptr<zebAbstractDataDeserializer>(data->deserializer("att-deser")));

        LogCapture capture;
        // Enabling without any add call works, and logs nothing, because create() has already
        // recorded the identifiers.
        data->enableReader("att-reader-ab");
        data->enableWriter("att-writer");
        QVERIFY(std::unique_ptr<zebAbstractDataReader>(data->reader("att-reader-ab")));
        QVERIFY(std::unique_ptr<zebAbstractDataWriter>(data->writer("att-writer")));
        QCOMPARE(capture.lines(), QStringList());
        // Not attached: a converter for another source type, a reader for "att-A".
        data->enableConverter("att-conv-b->UpperData");
        data->enableReader("att-reader-A");
        // Both handlers are registered in the factory, yet the object reports them as missing:
        // create() attached just those whose source types include the requested name.
        QCOMPARE(capture.lines(), (QStringList{"\"TextData\"  has no such converter:  \"att-conv-b->UpperData\" ",
                                               "\"TextData\"  has no such reader:  \"att-reader-A\" "}));
    }

    // An unregistered name is an ordinary answer, not an error: null pointers from the raw and the
    // smart variants, no signal and no message.
    void unknownNames()
    {
        QSignalSpy created(factory, &zebAbstractDataFactory::created);
        QtMessageCapture messages;
        QVERIFY(!factory->create("never-registered"));
        QVERIFY(factory->createSmartPointer("never-registered").isNull());
        QVERIFY(!factory->reader("never-registered"));
        QVERIFY(!factory->writer("never-registered"));
        QVERIFY(!factory->converter("never-registered"));
        QVERIFY(!factory->serializer("never-registered"));
        QVERIFY(!factory->deserializer("never-registered"));
        QVERIFY(factory->readerSmartPointer("never-registered").isNull());
        QVERIFY(factory->writerSmartPointer("never-registered").isNull());
        QVERIFY(factory->converterSmartPointer("never-registered").isNull());
        QVERIFY(factory->serializerSmartPointer("never-registered").isNull());
        QVERIFY(factory->deserializerSmartPointer("never-registered").isNull());
        QCOMPARE(created.size(), 0);
        QVERIFY(messages.messages().isEmpty());
    }

    // A registered creator that returns null is reported, unlike an unknown name, and must leave
    // no trace in the signal or in the numbering of object names.
    void creatorReturningNull()
    {
        QVERIFY(factory->registerDataType("null-a", &TextData::create));
        QVERIFY(factory->registerDataType("null-empty", &noData));
        // Gives the failing type a handler, so that create() would have something to attach if it
        // did not stop at the null object.
        QVERIFY(registerReader("null-reader", {"null-empty"}));
        QSignalSpy created(factory, &zebAbstractDataFactory::created);

        std::unique_ptr<zebAbstractData> before(factory->create("null-a"));
        QtMessageCapture messages;
        QVERIFY(!factory->create("null-empty"));
        QVERIFY(factory->createSmartPointer("null-empty").isNull());
        std::unique_ptr<zebAbstractData> after(factory->create("null-a"));

        const QString line = "zebAbstractData *zebAbstractDataFactory::create(const QString &) The creator of type "
                             "\"null-empty\" returned no data object.";
        // Two identical lines, one for each failed attempt. The smart pointer variant reports
        // through create() and adds nothing of its own.
        QCOMPARE(messages.messages(), (QStringList{line, line}));
        // Nothing announced, nothing counted: the next name follows at once.
        QCOMPARE(created.size(), 2);
        // Cuts off the eight letters of "TextData" and keeps the number. If the first object is
        // TextData5, the next one has to be TextData6, as failed attempts use up no number.
        const int first = before->objectName().mid(8).toInt();
        QCOMPARE(after->objectName(), QStringLiteral("TextData%1").arg(first + 1));
    }

    void registrationRefusals_data()
    {
        QTest::addColumn<QString>("kind");
        for (const char *kind : {"type", "type with interface", "reader", "writer", "converter", "serializer", "deserializer"})
            QTest::newRow(kind) << kind;
    }
    // Registers a name, tries to register it again with other arguments and expects false. The
    // first registration has to stay in force, and the refused one must not leave parts of itself
    // behind.
    void registrationRefusals()
    {
        QFETCH(QString, kind);
        // Turns "type with interface" into "refused-type-with-interface", so that each row has a
        // name of its own in the shared registry.
        const QString name = "refused-" + QString(kind).replace(' ', '-');
        const QStringList types{"refused-handled"};
        if (kind == "type") {
            QVERIFY(factory->registerDataType(name, &TextData::create));
            QVERIFY(!factory->registerDataType(name, &otherData));
            // The refusal has to come before the interface is noted, or an interface without an
            // implementation would be listed.
            QVERIFY(!factory->registerDataType(name, &otherData, "refused-interface"));
            std::unique_ptr<zebAbstractData> data(factory->create(name));
            QVERIFY(qobject_cast<TextData *>(data.get()));
            QVERIFY(!factory->interfaces().contains("refused-interface"));
        } else if (kind == "type with interface") {
            QVERIFY(factory->registerDataType(name, &TextData::create, "refused-I"));
            QVERIFY(!factory->registerDataType(name, &otherData, "refused-I"));
            // Counted once: the refused attempt named the same interface and would have made it
            // two.
            QCOMPARE(factory->interfaces().count("refused-I"), 1);
            QCOMPARE(factory->implementations("refused-I"), QStringList{name});
        } else if (kind == "reader") {
            QVERIFY(registerReader(name, types));
            // The second attempt brings a new source type and a new creator. Neither may take
            // effect: the count for "other" stays 0 and the reader found keeps its own identifier.
            QVERIFY(!factory->registerDataReaderType(name, {"other"}, &otherReader));
            QVERIFY(!registerReader(name, {"other"}));
            std::unique_ptr<zebAbstractDataReader> reader(factory->reader(name));
            QCOMPARE(reader->identifier(), name);
            QCOMPARE(factory->countReaders("other"), 0);
            QCOMPARE(factory->countReaders("refused-handled"), 1);
        } else if (kind == "writer") {
            QVERIFY(registerWriter(name, types));
            QVERIFY(!registerWriter(name, {"other"}));
            QCOMPARE(std::unique_ptr<zebAbstractDataWriter>(factory->writer(name))->identifier(), name);
            QCOMPARE(factory->countWriters("other"), 0);
        } else if (kind == "converter") {
            // The part after the arrow belongs to the identifier, so the repeated name has to
            // include it.
            QVERIFY(registerConverter(name + "->UpperData", types));
            QVERIFY(!registerConverter(name + "->UpperData", {"other"}));
            QCOMPARE(std::unique_ptr<zebAbstractDataConverter>(factory->converter(name + "->UpperData"))->identifier(),
                     name + "->UpperData");
            QCOMPARE(factory->countConverters("other"), 0);
        } else if (kind == "serializer") {
            QVERIFY(registerSerializer(name, types));
            QVERIFY(!registerSerializer(name, {"other"}));
            QCOMPARE(std::unique_ptr<zebAbstractDataSerializer>(factory->serializer(name))->identifier(), name);
            QCOMPARE(factory->countSerializers("other"), 0);
        } else {
            QVERIFY(registerDeserializer(name, types));
            QVERIFY(!registerDeserializer(name, {"other"}));
            QCOMPARE(std::unique_ptr<zebAbstractDataDeserializer>(factory->deserializer(name))->identifier(), name);
            QCOMPARE(factory->countDeserializers("other"), 0);
        }
    }

    // Two types share some handlers and not others, so each count shows whether it was narrowed to
    // the type asked for.
    void narrowedCounts()
    {
        QVERIFY(factory->registerDataType("cnt-a", &TextData::create));
        QVERIFY(factory->registerDataType("cnt-b", &TextData::create));
        QVERIFY(registerReader("cnt-r1", {"cnt-a", "cnt-b"}));
        QVERIFY(registerReader("cnt-r2", {"cnt-a"}));
        QVERIFY(registerWriter("cnt-w", {"cnt-b"}));
        // The two converters point in opposite directions. Counting both ends of a converter would
        // give 2 per type instead of 1.
        QVERIFY(registerConverter("cnt-c1->cnt-b", {"cnt-a"}));
        QVERIFY(registerConverter("cnt-c2->cnt-a", {"cnt-b"}));
        QVERIFY(registerSerializer("cnt-s", {"cnt-a"}));
        QVERIFY(registerDeserializer("cnt-d", {"cnt-a", "cnt-b"}));

        QCOMPARE(factory->count("cnt-a"), 1);
        QCOMPARE(factory->count("cnt-missing"), 0);
        // An empty name asks for the total, which includes the types registered by other tests and
        // so has no fixed value.
        QCOMPARE(factory->count(QString()), factory->creators().size());
        QVERIFY(factory->count(QString()) >= 2);
        // Both readers handle "cnt-a" and only the first handles "cnt-b", which gives 2 and 1.
        QCOMPARE(factory->countReaders("cnt-a"), 2);
        QCOMPARE(factory->countReaders("cnt-b"), 1);
        QCOMPARE(factory->countReaders("cnt-missing"), 0);
        QCOMPARE(factory->countWriters("cnt-a"), 0);
        QCOMPARE(factory->countWriters("cnt-b"), 1);
        // Converters count by source type, not by target type.
        QCOMPARE(factory->countConverters("cnt-a"), 1);
        QCOMPARE(factory->countConverters("cnt-b"), 1);
        QCOMPARE(factory->countSerializers("cnt-a"), 1);
        QCOMPARE(factory->countSerializers("cnt-b"), 0);
        QCOMPARE(factory->countDeserializers("cnt-b"), 1);
        // An empty argument keeps the registry's total.
        QCOMPARE(factory->countReaders(""), factory->readers().size() + 0 * factory->readerPriorities().size());
        // The name list is complete as long as no priorities are set; a map left over from another
        // test would shorten it and break this comparison.
        QCOMPARE(factory->countWriters(""), setOf(factory->writers()).size());
        QCOMPARE(factory->countSerializers(""), factory->serializers().size());
        QCOMPARE(factory->countDeserializers(""), factory->deserializers().size());
        QVERIFY(setOf(factory->creators()).contains({"cnt-a", "cnt-b"}));
    }

    // Each row pairs priorities with names at the same position. Lower numbers come first, and
    // names missing from a map that is not empty are left out.
    void priorities_data()
    {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QStringList>("expected"); // null: every registered reader
        QTest::newRow("ordered and filtered") << QList<int>{2, 5} << QStringList{"pri-r3", "pri-r1"}
                                              << QStringList{"pri-r3", "pri-r1"};
        // The map orders by key, not by insertion: 7 for r3 and 1 for r1 puts r1 first.
        QTest::newRow("reversed keys") << QList<int>{7, 1} << QStringList{"pri-r3", "pri-r1"}
                                       << QStringList{"pri-r1", "pri-r3"};
        // r1 is given at 1 and at 9. It appears once, at the place of the lower number, so it
        // stays ahead of r2 at 4.
        QTest::newRow("lowest priority of a repeated name") << QList<int>{1, 4, 9} << QStringList{"pri-r1", "pri-r2", "pri-r1"}
                                                            << QStringList{"pri-r1", "pri-r2"};
        // The unknown name remains in the stored map and is skipped when the list is built.
        QTest::newRow("unregistered names left out") << QList<int>{1, 2} << QStringList{"pri-ghost", "pri-r2"}
                                                     << QStringList{"pri-r2"};
        QTest::newRow("negative priorities first") << QList<int>{-3, 0} << QStringList{"pri-r2", "pri-r3"}
                                                   << QStringList{"pri-r2", "pri-r3"};
        QTest::newRow("empty map: all") << QList<int>() << QStringList() << QStringList();
    }
    // Applies the same priorities to readers, writers and converters, since the three are expected
    // to follow the same rules.
    void priorities()
    {
        QFETCH(QList<int>, keys);
        QFETCH(QStringList, values);
        QFETCH(QStringList, expected);
        for (const char *id : {"pri-r1", "pri-r2", "pri-r3"}) {
            // The handlers outlive the row and a second registration would be refused. In the
            // first row the count runs 0, 1, 2 and the three are added; in later rows it is 3 and
            // the block is skipped.
            if (factory->countReaders("pri-type") < 3) {
                QVERIFY(registerReader(id, {"pri-type"}));
                QVERIFY(registerWriter(id, {"pri-type"}));
                QVERIFY(registerConverter(QString(id) + "->x", {"pri-type"}));
            }
        }
        QMap<int, QString> map;
        QMap<int, QString> converterMap;
        for (int i = 0; i < keys.size(); ++i) {
            map.insert(keys[i], values[i]);
            // Converter identifiers need their target suffix, so they get a map of their own with
            // the same keys.
            converterMap.insert(keys[i], values[i] + "->x");
        }
        factory->setReaderPriorities(map);
        factory->setWriterPriorities(map);
        factory->setConverterPriorities(converterMap);
        // The getters return the map as it was set, without filtering or sorting out repeated
        // names.
        QCOMPARE(factory->readerPriorities(), map);
        QCOMPARE(factory->writerPriorities(), map);
        QCOMPARE(factory->converterPriorities(), converterMap);
        if (keys.isEmpty()) {
            // Handlers from other tests are listed as well, so this branch compares sizes and
            // membership instead of a fixed list.
            QCOMPARE(factory->readers().size(), factory->countReaders(""));
            QVERIFY(setOf(factory->readers()).contains({"pri-r1", "pri-r2", "pri-r3"}));
            QVERIFY(setOf(factory->writers()).contains({"pri-r1", "pri-r2", "pri-r3"}));
            QVERIFY(setOf(factory->converters()).contains({"pri-r1->x", "pri-r2->x", "pri-r3->x"}));
        } else {
            QCOMPARE(factory->readers(), expected);
            QCOMPARE(factory->writers(), expected);
            QStringList converters;
            for (const QString &id : expected)
                converters << id + "->x";
            QCOMPARE(factory->converters(), converters);
        }
        // An empty map lifts the filter. Left in place, it would hide the handlers of other tests
        // from the factory's lists.
        factory->setReaderPriorities({});
        factory->setWriterPriorities({});
        factory->setConverterPriorities({});
    }

    void interfaces()
    {
        QVERIFY(factory->registerDataType("if-t1", &TextData::create, "if-I"));
        QVERIFY(factory->registerDataType("if-t2", &TextData::create, "if-I"));
        QVERIFY(factory->registerDataType("if-t3", &TextData::create, "if-K"));
        // An interface is listed once for each type registered under it, so two types make two
        // entries.
        QCOMPARE(factory->interfaces().count("if-I"), 2);
        QCOMPARE(factory->interfaces().count("if-K"), 1);
        // The type registered last comes first, so the order is part of the result.
        QCOMPARE(factory->implementations("if-I"), (QStringList{"if-t2", "if-t1"}));
        QVERIFY(setOf(factory->implementations()).contains({"if-t1", "if-t2", "if-t3"}));
        // Both lists have one entry per registration that named an interface, so their lengths
        // agree.
        QCOMPARE(factory->implementations().size(), factory->interfaces().size());

        QtMessageCapture messages;
        // Asking for an unknown interface gives an empty list and, in contrast to an unknown type
        // name, a message.
        QCOMPARE(factory->implementations("if-J"), QStringList());
        QCOMPARE(messages.messages(), QStringList{"There is no available implementation of  \"if-J\""});
    }

    // Follows the reference count from creation to deletion: one while the smart pointer lives,
    // then a deferred delete.
    void smartPointers()
    {
        QVERIFY(factory->registerDataType("sp-a", &TextData::create));
        QVERIFY(registerReader("sp-h", {"sp-a"}));
        // The same name serves four handler kinds. This works because a name has to be unique
        // within its kind only.
        QVERIFY(registerWriter("sp-h", {"sp-a"}));
        QVERIFY(registerConverter("sp-h->UpperData", {"sp-a"}));
        QVERIFY(registerSerializer("sp-h", {"sp-a"}));
        QVERIFY(registerDeserializer("sp-h", {"sp-a"}));
        QPointer<zebAbstractObject> watch;
        {
            zebSmartPointer<zebAbstractData> data = factory->createSmartPointer("sp-a");
            QVERIFY(data);
            // Exactly one reference, the one held by the smart pointer. An extra one taken by the
            // factory would keep the object alive for good.
            QCOMPARE(data->count(), 1);
            watch = data.data();
            QCOMPARE(factory->readerSmartPointer("sp-h")->count(), 1);
            QCOMPARE(factory->writerSmartPointer("sp-h")->count(), 1);
            QCOMPARE(factory->converterSmartPointer("sp-h->UpperData")->count(), 1);
            QCOMPARE(factory->serializerSmartPointer("sp-h")->count(), 1);
            QCOMPARE(factory->deserializerSmartPointer("sp-h")->count(), 1);
        }
        // Letting go of the last reference does not delete at once: the object survives the block
        // until the delete event is delivered.
        QVERIFY(watch);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!watch);
        // The temporaries above were deleted the same way.
        QCOMPARE(fixture::alive(), 0);
    }

    // clear() must not make the factory forget its types. The other tests depend on that too, as
    // they may run after it on the same instance.
    void clearKeepsRegistrations()
    {
        QVERIFY(factory->registerDataType("clear-a", &TextData::create));
        factory->clear();
        QCOMPARE(factory->count("clear-a"), 1);
        std::unique_ptr<zebAbstractData> data(factory->create("clear-a"));
        QVERIFY(data);
    }
};

QTEST_GUILESS_MAIN(tst_zebAbstractDataFactory)
#include "tst_zebAbstractDataFactory.moc"
