/*
 * Puts zebAbstractData through its handler tables, assignment, comparison, copying, thumbnails,
 * overridable hooks, QVariant storage and QDebug output, using the TextData and UpperData fixtures
 * and plain base objects. Table and tableOf fold the five parallel families of add, enable,
 * disable and look-up methods into member pointers, so one data-driven slot can cover the five
 * handler kinds. initTestCase has to register the "h-" handlers first, because a look-up yields a
 * handler when its identifier is recorded in the data object, enabled there and known to the
 * factory. Most tests build their own objects, so the handler registrations are the state they
 * share.
 */
#include "modelFixtures.h"
#include "modelLogCapture.h"

#include <zebSmartPointer.h>

#include <QPointer>
#include <QtTest>

#include <memory>

// One kind of handler table, reached through the same five operations.
struct Table
{
    void (zebAbstractData::*add)(const QString &);
    void (zebAbstractData::*enable)(const QString &);
    void (zebAbstractData::*disable)(const QString &);
    // Whether the look-up gives a handler: the identifier is recorded and enabled.
    bool (*usable)(zebAbstractData &, const QString &);
    // The word for this kind as it appears in the log line written when an unrecorded identifier
    // is enabled.
    const char *missing;
};

// The look-up method is a template argument rather than a function parameter, so the five
// instantiations share one plain function signature and fit the usable pointer of Table although
// their handler types differ.
template <class Handler, Handler *(zebAbstractData::*lookup)(const QString &)>
bool usableBy(zebAbstractData &data, const QString &id)
{
    // The look-up passes ownership to its caller. The unique_ptr deletes the handler on return,
    // and only the fact that there was one is reported.
    std::unique_ptr<Handler> handler((data.*lookup)(id));
    return handler != nullptr;
}

// Builds the pointers for one kind. A name other than the first four falls through to the
// deserializer table, so a new kind needs its own branch before the final return.
static Table tableOf(const QString &kind)
{
    if (kind == "reader")
        return {&zebAbstractData::addReader, &zebAbstractData::enableReader, &zebAbstractData::disableReader,
                &usableBy<zebAbstractDataReader, &zebAbstractData::reader>, "reader"};
    if (kind == "writer")
        return {&zebAbstractData::addWriter, &zebAbstractData::enableWriter, &zebAbstractData::disableWriter,
                &usableBy<zebAbstractDataWriter, &zebAbstractData::writer>, "writer"};
    if (kind == "converter")
        return {&zebAbstractData::addConverter, &zebAbstractData::enableConverter, &zebAbstractData::disableConverter,
                &usableBy<zebAbstractDataConverter, &zebAbstractData::converter>, "converter"};
    if (kind == "serializer")
        return {&zebAbstractData::addSerializer, &zebAbstractData::enableSerializer, &zebAbstractData::disableSerializer,
                &usableBy<zebAbstractDataSerializer, &zebAbstractData::serializer>, "serializer"};
    return {&zebAbstractData::addDeserializer, &zebAbstractData::enableDeserializer,
            &zebAbstractData::disableDeserializer,
            &usableBy<zebAbstractDataDeserializer, &zebAbstractData::deserializer>, "deserializer"};
}

class tst_zebAbstractData : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // One registered handler of each kind, named "h-<kind>".
        QVERIFY(registerReader("h-reader", {"TextData"}));
        QVERIFY(registerWriter("h-writer", {"TextData"}));
        // A converter identifier carries its target type after the arrow. handlerTable has to use
        // this exact string, while the other kinds follow the plain "h-" pattern.
        QVERIFY(registerConverter("h-converter->UpperData", {"TextData"}));
        QVERIFY(registerSerializer("h-serializer", {"TextData"}));
        QVERIFY(registerDeserializer("h-deserializer", {"TextData"}));
    }
    // Runs after each test function and data row. The tests never return to an event loop, so
    // objects waiting for deferred deletion would otherwise pile up from one row to the next.
    void cleanup() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Six rows for each of the five kinds, thirty in total. The operations run in list order on a
    // fresh object, and the two flags describe the state after the last one.
    void handlerTable_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("operations");
        QTest::addColumn<bool>("usable");
        QTest::addColumn<bool>("logs");
        for (const char *kind : {"reader", "writer", "converter", "serializer", "deserializer"}) {
            QTest::addRow("%s: added starts disabled", kind) << kind << QStringList{"add"} << false << false;
            QTest::addRow("%s: added and enabled", kind) << kind << QStringList{"add", "enable"} << true << false;
            // Adding an identifier that is already recorded puts its flag back to disabled: add,
            // enable, add ends without a usable handler.
            QTest::addRow("%s: added again disables", kind) << kind << QStringList{"add", "enable", "add"} << false << false;
            QTest::addRow("%s: disabled", kind) << kind << QStringList{"add", "enable", "disable"} << false << false;
            // Enabling does not record the identifier as a side effect. It stays unusable and one
            // line is logged, whereas disabling in the same situation says nothing.
            QTest::addRow("%s: enable unrecorded logs", kind) << kind << QStringList{"enable"} << false << true;
            QTest::addRow("%s: disable unrecorded is silent", kind) << kind << QStringList{"disable"} << false << false;
        }
    }
    void handlerTable()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, operations);
        QFETCH(bool, usable);
        QFETCH(bool, logs);
        const Table table = tableOf(kind);
        // Must match the names registered in initTestCase: the factory then knows the handler, and
        // an unusable result can only come from the object's own table.
        const QString id = kind == "converter" ? "h-converter->UpperData" : "h-" + kind;
        TextData data;
        LogCapture capture;
        for (const QString &operation : operations) {
            // Picks the member pointer by name; a word other than "add" or "enable" means disable.
            auto member = operation == "add" ? table.add : operation == "enable" ? table.enable : table.disable;
            (data.*member)(id);
        }
        QCOMPARE(table.usable(data, id), usable);
        // For kind "reader" this gives "TextData"  has no such reader:  "h-reader" followed by a
        // space. The doubled and trailing spaces belong to the logged text and have to be kept.
        const QStringList expected =
            logs ? QStringList{QStringLiteral("\"TextData\"  has no such %1:  \"%2\" ").arg(table.missing, id)} : QStringList();
        // Compared before the unknown identifier is used below, so the captured lines stem from
        // the row's own operations alone.
        QCOMPARE(capture.lines(), expected);
        // An identifier the factory does not know gives no handler, enabled or not.
        (data.*table.add)("unknown");
        (data.*table.enable)("unknown");
        QVERIFY(!table.usable(data, "unknown"));
    }

    void copyAcrossTypes_data()
    {
        QTest::addColumn<bool>("sameType");
        QTest::newRow("same identifier: everything copied") << true;
        QTest::newRow("other identifier: base part only, warned") << false;
    }
    // Fills a source with one item of each sort and assigns it to a TextData. Parent, properties
    // and metadata have to arrive in both rows; channel count, thumbnails and handler tables
    // arrive only if both objects have the same type.
    void copyAcrossTypes()
    {
        QFETCH(bool, sameType);
        // Declared before its two children so that it is destroyed after them, also when a failed
        // check returns early. They have left its child list by then and are not deleted a second
        // time.
        QObject parent;
        std::unique_ptr<zebAbstractData> source(sameType ? static_cast<zebAbstractData *>(new TextData)
                                                         : static_cast<zebAbstractData *>(new UpperData));
        source->setParent(&parent);
        source->addProperty("k", QStringList{"a", "b"});
        source->setProperty("k", "b");
        source->setMetaData("m", QStringList{"x", "y"});
        source->addReader("h-reader");
        source->enableReader("h-reader");
        source->setNumberOfChannels(3);
        // Called for its side effect: it adds one image to the list that thumbnails() returns.
        source->thumbnail();

        TextData target;
        target.addWriter("h-writer");
        LogCapture capture;
        // Both sides of the assignment have the static type zebAbstractData. The compiler
        // therefore accepts an UpperData source, and the difference in type has to be noticed at
        // run time.
        zebAbstractData &base = target;
        base = *source;

        QCOMPARE(target.parent(), &parent);
        QCOMPARE(target.property("k"), QString("b"));
        QCOMPARE(target.metaDataValues("m"), (QStringList{"x", "y"}));
        const QStringList warned{"Other is not of same type than this, slicing is occuring. "};
        // Has to stay ahead of the enableWriter call below, which logs a line of its own in the
        // same-type row because "h-writer" is no longer recorded there.
        QCOMPARE(capture.lines(), sameType ? QStringList() : warned);
        if (!sameType)
            QVERIFY(capture.fullLines().first().startsWith("WARN  - "));
        // With another type the target keeps the 0 it started with instead of taking the 3.
        QCOMPARE(target.numberOfChannels(), sameType ? 3 : 0);
        QCOMPARE(target.thumbnails().size(), sameType ? 1 : 0);
        // The target was never told to enable this reader, so finding it shows that the enabled
        // flag travels with the table.
        std::unique_ptr<zebAbstractDataReader> reader(target.reader("h-reader"));
        QCOMPARE(reader != nullptr, sameType);
        // The tables were replaced, not merged.
        target.enableWriter("h-writer");
        // Same type: the source's writer table, which lacks "h-writer", has taken the place of the
        // target's, so nothing is found. Other type: the target's own entry survived and the call
        // above made it usable.
        std::unique_ptr<zebAbstractDataWriter> writer(target.writer("h-writer"));
        QCOMPARE(writer == nullptr, sameType);
        QCOMPARE(target == *source, sameType);
        source->setParent(nullptr);
        target.setParent(nullptr);
    }

    void isEqual_data()
    {
        QTest::addColumn<QString>("difference");
        QTest::addColumn<bool>("equal");
        QTest::newRow("fresh") << "" << true;
        QTest::newRow("other type") << "type" << false;
        QTest::newRow("handler recorded") << "reader" << false;
        QTest::newRow("handler enabled flag") << "enabled" << false;
        QTest::newRow("channels") << "channels" << false;
        QTest::newRow("thumbnails") << "thumbnail" << false;
        QTest::newRow("metadata") << "metadata" << false;
        QTest::newRow("both with equal thumbnails") << "both thumbnails" << true;
    }
    // Starts from two equal objects, applies the one change named by the row and compares. An
    // empty name changes nothing and expects equality.
    void isEqual()
    {
        QFETCH(QString, difference);
        QFETCH(bool, equal);
        TextData a, b;
        UpperData other;
        zebAbstractData *rhs = &b;
        // Both sides record the same reader so that the "enabled" row can differ in the flag
        // alone. The identifier needs no registration, as no handler is looked up here.
        a.addReader("r");
        b.addReader("r");
        // The UpperData gets the same reader as well, which leaves the type as the only
        // difference.
        if (difference == "type")
            rhs = &other, other.addReader("r");
        else if (difference == "reader")
            b.addReader("s");
        else if (difference == "enabled")
            b.enableReader("r");
        else if (difference == "channels")
            b.setNumberOfChannels(1);
        else if (difference == "thumbnail")
            b.thumbnail();
        else if (difference == "metadata")
            b.setMetaData("m", "x");
        else if (difference == "both thumbnails")
            a.thumbnail(), b.thumbnail();
        // The operator and isEqual have to agree. The right-hand side is a base reference, so the
        // type comparison cannot rely on the static type.
        QCOMPARE(a == *rhs, equal);
        QCOMPARE(a.isEqual(*rhs), equal);
        QVERIFY(a == a);
    }

    void copyConstructionAndClone()
    {
        QObject parent;
        TextData source;
        source.setParent(&parent);
        source.addConverter("c");
        source.enableConverter("c");
        source.setNumberOfChannels(2);
        source.setMetaData("m", "v");
        // Raises the reference count of the source, so that the zero counts checked below prove
        // that a copy starts its own count.
        source.retain();
        zebAbstractData copy(source);
        QCOMPARE(copy.parent(), &parent);
        QCOMPARE(copy.count(), 0);
        QCOMPARE(copy.numberOfChannels(), 2);
        QCOMPARE(copy.metaDataValues("m"), QStringList{"v"});
        // The qualified name bypasses virtual dispatch and runs the base version, so the result is
        // a plain zebAbstractData although the source is a TextData.
        std::unique_ptr<zebAbstractData> clone(source.zebAbstractData::clone());
        QCOMPARE(clone->parent(), &parent);
        QCOMPARE(clone->numberOfChannels(), 2);
        QCOMPARE(clone->count(), 0);
        QCOMPARE(QString(clone->metaObject()->className()), QString("zebAbstractData"));
        clone->setParent(nullptr);
        copy.setParent(nullptr);
        source.setParent(nullptr);
    }

    // The base class supplies a black 128 by 128 picture and appends it on each call, so two calls
    // leave two equal entries. Pixels 0 and 127 are the first and last valid positions on both
    // axes.
    void thumbnails()
    {
        zebAbstractData data;
        QVERIFY(data.thumbnails().isEmpty());
        const QImage first = data.thumbnail();
        data.thumbnail();
        QCOMPARE(data.thumbnails().size(), 2);
        for (const QImage &image : data.thumbnails()) {
            QCOMPARE(image.size(), QSize(128, 128));
            QCOMPARE(image.format(), QImage::Format_RGB32);
            QCOMPARE(image.pixel(0, 0), qRgb(0, 0, 0));
            QCOMPARE(image.pixel(127, 127), qRgb(0, 0, 0));
            QCOMPARE(image, first);
        }
    }

    // The base implementations are placeholders: parameter() answers -1.0 and the data and output
    // getters answer null whatever the index, while the setters accept their arguments without
    // effect on parameter(). The channel count is real state.
    void baseHooks()
    {
        zebAbstractData data;
        QCOMPARE(data.parameter(0), -1.0);
        QCOMPARE(data.parameter(7), -1.0);
        QVERIFY(!data.output());
        QVERIFY(!data.output(1));
        QVERIFY(!data.data());
        QVERIFY(!data.data(1));
        int value = 3;
        // The argument types select the overloads, so the casts and the f suffix matter: without
        // them some calls would land on a different setter or become ambiguous.
        data.setParameter(1);
        data.setParameter(qlonglong(1), 2);
        data.setParameter(1.5f);
        data.setParameter(1.5, 1);
        data.setParameter(QStringLiteral("text"));
        data.setParameter(&data, 0);
        zebDeprecated::zebVector3D<double> position(1.0, 2.0, 3.0);
        data.setParameter(position);
        data.setParameter(zebDeprecated::zebVector<double>(4), 2);
        data.setData(&value);
        data.setData(&value, 1);
        data.update();
        QVERIFY(data.path().isNull());
        QVERIFY(data.paths().isEmpty());
        QCOMPARE(data.numberOfChannels(), 0);
        data.setNumberOfChannels(4);
        QCOMPARE(data.numberOfChannels(), 4);
        // Still -1.0 after the setters above, so none of them stored a value that parameter()
        // reads.
        QCOMPARE(data.parameter(0), -1.0);
    }

    void variantRoundTrip()
    {
        TextData source;
        source.addProperty("k", QStringList{"a"});
        source.setProperty("k", "a");
        source.setMetaData("m", "x");
        source.setNumberOfChannels(5);
        source.thumbnail();

        const QVariant variant = zebAbstractData::toVariant(&source);
        QVERIFY(variant.isValid());
        // The variant holds the base type even though a TextData went in; the parts kept by
        // zebAbstractData are what can be read back.
        QCOMPARE(QByteArray(variant.typeName()), QByteArray("zebAbstractData"));
        QCOMPARE(variant.userType(), QMetaType::type("zebAbstractData"));
        QCOMPARE(variant.userType(), qMetaTypeId<zebAbstractData>());
        QVERIFY(variant.canConvert<zebAbstractData>());
        const zebAbstractData copy = variant.value<zebAbstractData>();
        QCOMPARE(copy.property("k"), QString("a"));
        QCOMPARE(copy.metaDataValues("m"), QStringList{"x"});
        QCOMPARE(copy.numberOfChannels(), 5);
        QCOMPARE(copy.thumbnails().size(), 1);
        QVERIFY(copy.parent() == nullptr);

        // The way back does not exist even for a variant that toVariant made: callers have to use
        // value<zebAbstractData>(), which gives them a copy.
        QVERIFY(zebAbstractData::fromVariant(variant) == nullptr);
        QVERIFY(!zebAbstractData::toVariant(nullptr).isValid());
        // Default construction through the meta-type.
        const QVariant fresh(QVariant::Type(qMetaTypeId<zebAbstractData>()));
        QVERIFY(fresh.isValid());
        QCOMPARE(fresh.value<zebAbstractData>().numberOfChannels(), 0);
    }

    void variantOutlivesParent()
    {
        auto *parent = new QObject;
        auto *source = new TextData;
        source->setParent(parent);
        source->setMetaData("m", "kept");
        QVariant variant = zebAbstractData::toVariant(source);
        QVariant second = variant;
        // Copying a QVariant merely shares the held value. Detaching forces a second real copy, so
        // the copying done by the meta-type is exercised too.
        second.detach();
        // The held copies have no parent: the parent's death leaves them be.
        delete parent;
        QCOMPARE(variant.value<zebAbstractData>().metaDataValues("m"), QStringList{"kept"});
        QCOMPARE(second.value<zebAbstractData>().metaDataValues("m"), QStringList{"kept"});
        // constData points at the object inside the variant, whereas value() would return another
        // copy and say nothing about the stored one.
        QVERIFY(static_cast<const zebAbstractData *>(variant.constData())->parent() == nullptr);
    }

    void printing_data()
    {
        QTest::addColumn<bool>("null");
        QTest::addColumn<QString>("expected");
        // QDebug adds a space after each item, the last one included, hence the trailing space in
        // both rows.
        QTest::newRow("object") << false << "\"TextData\" after ";
        QTest::newRow("null pointer") << true << "zebAbstractData(0x0) after ";
    }
    void printing()
    {
        QFETCH(bool, null);
        QFETCH(QString, expected);
        TextData data;
        QString text;
        {
            // The surrounding block destroys the stream before text is read, so nothing can still
            // be pending in it.
            QDebug debug(&text);
            if (null)
                debug << static_cast<zebAbstractData *>(nullptr) << "after";
            else
                debug << &data << "after";
        }
        QCOMPARE(text, expected);
        QString byReference;
        // The overload taking a reference has to print the same as the pointer one. A reference
        // cannot be null, so the null row skips the comparison.
        QDebug(&byReference) << data << "after";
        if (!null)
            QCOMPARE(byReference, expected);
    }
};

QTEST_GUILESS_MAIN(tst_zebAbstractData)
#include "tst_zebAbstractData.moc"
