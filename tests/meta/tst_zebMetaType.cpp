/*
 * Tests the zebMetaType helpers, which ask whether a pointer type converts, wrap pointers in a
 * QVariant, and copy, create, destroy or describe what a variant points to. The classes at the top
 * differ in being copyable, assignable, abstract or registered, and the expected results follow
 * from those differences. initTestCase() registers what the other slots rely on. Registrations are
 * process-wide and outlast a slot, so the order of the tests matters wherever a type or converter
 * must still be unknown.
 */
#include <zebArrayMetaType.h>
#include <zebMetaContainerSequential.h>
#include <zebMetaContainerSequentialPointer.h>
#include <zebMetaType.h>
#include <zebLog.h>
#include <zebLogModel.h>

#include <QtTest/QtTest>
#include <QtWidgets/QWidget>

#include <cmath>

// Plain classes: a copyable base and derived class, an abstract class with an
// assignment operator and a class that cannot be copied.
struct Shape
{
    virtual ~Shape() = default;
    QString name;
    double value = 0;
    bool operator==(const Shape &o) const { return name == o.name && value == o.value; }
};

struct Circle : Shape
{
    double radius = 0;
    bool operator==(const Circle &o) const { return Shape::operator==(o) && radius == o.radius; }
};

struct AbstractShape
{
    virtual ~AbstractShape() = default;
    virtual double area() const = 0;
    // Assignable although no plain AbstractShape can be created: clone() has to return null for
    // it, while copy() works and carries id over.
    AbstractShape &operator=(const AbstractShape &) = default;
    int id = 0;
};

struct Square : AbstractShape
{
    double area() const override { return 1; }
};

struct Locked
{
    Locked() = default;
    Locked(const Locked &) = delete;
    Locked &operator=(const Locked &) = delete;
    // The non-empty start values let copy() check that a refused copy left its target as it was.
    QString name = QStringLiteral("dummy");
    double value = 3.14159;
};

// Lets these types be used with QVariant::fromValue() and qMetaTypeId(). Pointers to plain structs
// need it, whereas Qt handles pointers to QObject classes by itself. Locked appears only as a
// pointer, since a type held by value must be copyable.
Q_DECLARE_METATYPE(Shape)
Q_DECLARE_METATYPE(Shape *)
Q_DECLARE_METATYPE(Circle)
Q_DECLARE_METATYPE(Circle *)
Q_DECLARE_METATYPE(AbstractShape *)
Q_DECLARE_METATYPE(Square *)
Q_DECLARE_METATYPE(Locked *)

// QObject classes: an abstract base and a concrete, copyable class.
class Device : public QObject
{
    Q_OBJECT
public:
    // Pure virtual, so a copy made through a Device pointer can only be an object of the run-time
    // class.
    virtual QString kind() const = 0;
    int serial = 0;
};

class Disk : public Device
{
    Q_OBJECT
public:
    Disk() = default;
    // QObject cannot be copied, so a fresh Device base is built and just the two data fields are
    // taken over; the copy starts without a parent.
    Disk(const Disk &other) : Device() { serial = other.serial; size = other.size; }
    // Assigns the data fields and leaves the QObject part alone, which is why a target of copy()
    // keeps its parent and the QPointers to it.
    Disk &operator=(const Disk &other)
    {
        serial = other.serial;
        size = other.size;
        return *this;
    }
    QString kind() const override { return QStringLiteral("disk"); }
    bool operator==(const Disk &o) const { return serial == o.serial && size == o.size; }
    qlonglong size = 0;
};

// Registered by value (it can be copied into a new object) but not assignable.
class Sealed : public Device
{
    Q_OBJECT
public:
    Sealed() = default;
    Sealed(const Sealed &other) : Device() { serial = other.serial; }
    Sealed &operator=(const Sealed &) = delete;
    QString kind() const override { return QStringLiteral("sealed"); }
};

class Unrelated : public QObject
{
    Q_OBJECT
};

// Its pointer type is never asked for, so it stays unregistered.
class Unannounced : public QObject
{
    Q_OBJECT
};

// Constructing one needs a QApplication, which this test does not have.
class Panel : public QWidget
{
    Q_OBJECT
};

// A user type with its own debug operator.
struct Tag
{
    QString text;
};
Q_DECLARE_METATYPE(Tag)
QDebug operator<<(QDebug debug, const Tag &tag)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << "Tag<" << tag.text << "> ";
    return debug;
}

class tst_zebMetaType : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this slot before the others. A slot ending in _data fills the table for its
    // namesake and is no test itself.
    void initTestCase();
    void canConvert_data();
    void canConvert();
    void canConvertThroughRegisteredConverter();
    void canConvertLateRegisteredTarget();
    void variantFromValue();
    void clone();
    void copy();
    void cloneContent();
    void createEmptyContainer_data();
    void createEmptyContainer();
    void destroyPointer();
    void description_data();
    void description();
    void descriptionOfMaps();
};

void tst_zebMetaType::initTestCase()
{
    // The name is given explicitly because Disk has no Q_DECLARE_METATYPE for its value type.
    // Registering by value gives Qt the copy constructor and destructor, so a Disk can be copied
    // from its id alone.
    qRegisterMetaType<Disk>("Disk");
    qRegisterMetaType<Sealed>("Sealed");
    qRegisterMetaType<Shape>("Shape");
    qRegisterMetaType<Circle>("Circle");
    qRegisterMetaType<Disk *>();
    qRegisterMetaType<Device *>();
    qRegisterMetaTypeStreamOperators<int>();
    // Q_DECLARE_METATYPE alone does not make the debug operator known to QMetaType; without this
    // call a variant holding a Tag could not reach it.
    QMetaType::registerDebugStreamOperator<Tag>();
}

void tst_zebMetaType::canConvert_data()
{
    // The calls are made while the rows are built, because the source type is a template argument
    // and cannot be passed as a column value. The test slot just compares the two booleans.
    QTest::addColumn<bool>("result");
    QTest::addColumn<bool>("expected");
    QTest::newRow("own type") << zebMetaType::canConvert<Shape *>(qMetaTypeId<Shape *>()) << true;
    QTest::newRow("empty list") << zebMetaTypeHandlerHelper<Shape *>::canConvert(QList<int>()) << true;
    // The template argument is the type at hand and the id is the type wanted: a Shape* does not
    // pass as a Circle*.
    QTest::newRow("base to derived") << zebMetaType::canConvert<Shape *>(qMetaTypeId<Circle *>()) << false;
    QTest::newRow("qobject to ancestor") << zebMetaType::canConvert<Disk *>(qMetaTypeId<QObject *>()) << true;
    QTest::newRow("qobject to abstract ancestor") << zebMetaType::canConvert<Disk *>(qMetaTypeId<Device *>()) << true;
    QTest::newRow("qobject to unrelated") << zebMetaType::canConvert<Disk *>(qMetaTypeId<Unrelated *>()) << false;
    QTest::newRow("abstract qobject, no converter") << zebMetaType::canConvert<Device *>(qMetaTypeId<QObject *>())
                                                    << false;
    // Has to be answered without creating a Panel, since a QWidget built without a QApplication
    // aborts the program.
    QTest::newRow("widget without application") << zebMetaType::canConvert<Panel *>(qMetaTypeId<QWidget *>())
                                                << true;
    QTest::newRow("unknown id") << zebMetaType::canConvert<Disk *>(0) << false;
    QTest::newRow("list of ancestors") << zebMetaTypeHandlerHelper<Disk *>::canConvert(
        {qMetaTypeId<Device *>(), qMetaTypeId<QObject *>(), qMetaTypeId<Disk *>()}) << true;
    QTest::newRow("list with one failing") << zebMetaTypeHandlerHelper<Disk *>::canConvert(
        {qMetaTypeId<Device *>(), qMetaTypeId<Unrelated *>()}) << false;
    // The roles are turned round here: the id names the container pointer, and the template
    // argument the view it is read through.
    QTest::newRow("container to view") << zebMetaType::canConvert<zebMetaContainerSequential>(
        qMetaTypeId<QVector<double> *>()) << true;
    QTest::newRow("plain type to view") << zebMetaType::canConvert<zebMetaContainerSequential>(QMetaType::Int)
                                        << false;
}

void tst_zebMetaType::canConvert()
{
    QFETCH(bool, result);
    QFETCH(bool, expected);
    QCOMPARE(result, expected);
}

// Asks the same questions before and after registering a converter. The first checks hold only as
// long as nothing earlier in the process registered these pairs, because a converter stays
// registered after the slot ends.
void tst_zebMetaType::canConvertThroughRegisteredConverter()
{
    QVERIFY(!zebMetaType::canConvert<Circle *>(qMetaTypeId<Shape *>()));
    QVERIFY(!zebMetaType::canConvert<Square *>(qMetaTypeId<AbstractShape *>()));
    QMetaType::registerConverter<Circle *, Shape *>([](Circle *c) -> Shape * { return c; });
    QMetaType::registerConverter<Square *, AbstractShape *>([](Square *s) -> AbstractShape * { return s; });
    QVERIFY(zebMetaType::canConvert<Circle *>(qMetaTypeId<Shape *>()));
    QVERIFY(zebMetaType::canConvert<Square *>(qMetaTypeId<AbstractShape *>()));

    QVERIFY(!zebMetaType::canConvert<Device *>(qMetaTypeId<Unrelated *>()));
    // The converter yields null, yet its registration is enough: canConvert() tells that a
    // conversion exists, not what it returns.
    QMetaType::registerConverter<Device *, Unrelated *>([](Device *) -> Unrelated * { return nullptr; });
    QVERIFY(zebMetaType::canConvert<Device *>(qMetaTypeId<Unrelated *>()));
}

// Kept for one test. A call of qMetaTypeId<LateTarget *>() that ran earlier would register the
// type and break that test's first check.
class LateTarget : public QObject
{
    Q_OBJECT
};

class LateChild : public LateTarget
{
    Q_OBJECT
};

void tst_zebMetaType::canConvertLateRegisteredTarget()
{
    QCOMPARE(QMetaType::type("LateTarget*"), 0);
    QVERIFY(!zebMetaType::canConvert<LateChild *>(QMetaType::type("LateTarget*")));
    // qMetaTypeId() registers the type on first use, whereas type() above just looks the name up.
    // The yes must be found even though LateChild was already asked about while its target was
    // unknown.
    QVERIFY(zebMetaType::canConvert<LateChild *>(qMetaTypeId<LateTarget *>()));
}

void tst_zebMetaType::variantFromValue()
{
    Disk disk;
    Device *asDevice = &disk;
    QObject *asObject = &disk;
    for (const QVariant &v : {zebMetaType::variantFromValue(&disk), zebMetaType::variantFromValue(asDevice),
                              zebMetaType::variantFromValue(asObject)}) {
        // One object seen through three static types: its run-time class decides, so each variant
        // holds a Disk*.
        QCOMPARE(QByteArray(v.typeName()), QByteArray("Disk*"));
        QCOMPARE(v.value<Disk *>(), &disk);
        QCOMPARE(v.value<Device *>(), asDevice);
    }

    // Copying or dropping the variant leaves the object alone.
    QPointer<Disk> guard(&disk);
    {
        QVariant v = zebMetaType::variantFromValue(&disk);
        QVariant copy = v;
    }
    QVERIFY(guard);

    // The run-time class's pointer type is unknown: the static one is used.
    Unannounced unannounced;
    QObject *plain = &unannounced;
    QCOMPARE(zebMetaType::variantFromValue(plain).userType(), qMetaTypeId<QObject *>());

    Circle circle;
    Shape *shape = &circle;
    // Shape is no QObject and has no meta-object to ask, so the static type of the pointer is used
    // although the object is a Circle.
    const QVariant fromBase = zebMetaType::variantFromValue(shape);
    QCOMPARE(QByteArray(fromBase.typeName()), QByteArray("Shape*"));
    QVERIFY(fromBase.userType() != zebMetaType::variantFromValue(&circle).userType());

    const QVariant byValue = zebMetaType::variantFromValue(circle);
    QCOMPARE(QByteArray(byValue.typeName()), QByteArray("Circle"));

    QObject *none = nullptr;
    // A null pointer has no run-time class to read; the static type is kept and the variant is
    // valid but holds null.
    const QVariant null = zebMetaType::variantFromValue(none);
    QCOMPARE(null.userType(), qMetaTypeId<QObject *>());
    QCOMPARE(null.value<QObject *>(), static_cast<QObject *>(nullptr));
}

void tst_zebMetaType::clone()
{
    Locked locked;
    QCOMPARE(zebMetaType::clone(&locked), static_cast<Locked *>(nullptr));
    Square square;
    AbstractShape *abstract = &square;
    QCOMPARE(zebMetaType::clone(abstract), static_cast<AbstractShape *>(nullptr));

    Circle circle;
    circle.name = QStringLiteral("c");
    circle.radius = 2;
    std::unique_ptr<Circle> copy(zebMetaType::clone(&circle));
    QVERIFY(copy && copy.get() != &circle);
    QVERIFY(*copy == circle);
    // A plain struct is copied by its static type, so this gives a real Shape without the radius.
    std::unique_ptr<Shape> sliced(zebMetaType::clone(static_cast<Shape *>(&circle)));
    QVERIFY(sliced && !dynamic_cast<Circle *>(sliced.get()));

    Disk disk;
    disk.serial = 4;
    disk.size = 1000;
    std::unique_ptr<Device> diskCopy(zebMetaType::clone(static_cast<Device *>(&disk)));
    QVERIFY(diskCopy);
    QCOMPARE(diskCopy->kind(), QStringLiteral("disk"));
    QVERIFY(*static_cast<Disk *>(diskCopy.get()) == disk);

    Unrelated unrelated;
    QCOMPARE(zebMetaType::clone(&unrelated), static_cast<Unrelated *>(nullptr));
}

void tst_zebMetaType::copy()
{
    zebLogModel log;
    zebLogger::instance().attachModel(&log);
    auto lines = [&log] {
        QStringList out;
        for (int i = 0; i < log.rowCount(); ++i)
            out << log.index(i).data().toString();
        return out;
    };

    // What cannot be copied says so, by its result and a message.
    Locked source;
    source.name = QStringLiteral("other");
    Locked target;
    QVERIFY(!zebMetaType::copy(&source, &target));
    QCOMPARE(target.name, QStringLiteral("dummy"));
    QCOMPARE(target.value, 3.14159);
    QCOMPARE(lines().filter("has no assignment operator, nothing copied").size(), 1);

    Sealed sealedSource;
    sealedSource.serial = 4;
    Sealed sealedTarget;
    QVERIFY(!zebMetaType::copy(&sealedSource, &sealedTarget));
    QCOMPARE(sealedTarget.serial, 0);
    QCOMPARE(lines().filter("Sealed has no assignment operator").size(), 1);
    Disk disk;
    // Both pointers have the static type Device*, but the run-time classes differ, and that is
    // enough to refuse the copy.
    QVERIFY(!zebMetaType::copy(static_cast<Device *>(&sealedSource), static_cast<Device *>(&disk)));
    QCOMPARE(lines().filter("cannot copy a Sealed onto a Disk").size(), 1);
    QVERIFY(!zebMetaType::copy(static_cast<Disk *>(nullptr), &disk));
    zebLogger::instance().detachModel(&log);

    Circle a;
    a.name = QStringLiteral("a");
    a.radius = 1;
    Circle b;
    b.radius = 9;
    // Copying as Shape assigns name and value only: b takes the name "a" but keeps radius 9
    // against a's 1, so the two differ until they are copied as Circle.
    QVERIFY(zebMetaType::copy(static_cast<Shape *>(&a), static_cast<Shape *>(&b)));
    QCOMPARE(b.name, QStringLiteral("a"));
    QCOMPARE(b.radius, 9.0);
    QVERIFY(!(a == b));
    zebMetaType::copy(&a, &b);
    QVERIFY(a == b);

    Square s1;
    s1.id = 5;
    Square s2;
    zebMetaType::copy(static_cast<AbstractShape *>(&s1), static_cast<AbstractShape *>(&s2));
    QCOMPARE(s2.id, 5);

    // The target keeps its address, its parent and its guards.
    QObject parent;
    Disk from;
    from.serial = 11;
    from.size = 12;
    auto *to = new Disk;
    to->setParent(&parent);
    QPointer<Disk> guard(to);
    QVERIFY(zebMetaType::copy(&from, to));
    QVERIFY(*to == from);
    QVERIFY(guard);
    QCOMPARE(to->parent(), &parent);
}

void tst_zebMetaType::cloneContent()
{
    const QVariant number(67);
    QCOMPARE(zebMetaType::cloneContent(number), number);

    // A pointee that cannot be copied gives no copy at all.
    Locked locked;
    // Must come before the call that logs. The test also fails if the announced message never
    // appears.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("has not be registered"));
    QVERIFY(!zebMetaType::cloneContent(QVariant::fromValue(&locked)).isValid());

    Circle circle;
    circle.name = QStringLiteral("round");
    circle.radius = 3;
    // The new object belongs to the caller: a QVariant does not delete what its pointer refers to,
    // so destroyPointer() has to be called for it.
    QVariant copy = zebMetaType::cloneContent(QVariant::fromValue(&circle));
    QCOMPARE(copy.userType(), qMetaTypeId<Circle *>());
    QVERIFY(copy.value<Circle *>() != &circle);
    QVERIFY(*copy.value<Circle *>() == circle);
    QVERIFY(zebMetaType::destroyPointer(copy));

    QVariant base = zebMetaType::cloneContent(QVariant::fromValue(static_cast<Shape *>(&circle)));
    QCOMPARE(base.userType(), qMetaTypeId<Shape *>());
    QVERIFY(!dynamic_cast<Circle *>(base.value<Shape *>()));
    QVERIFY(zebMetaType::destroyPointer(base));

    Disk disk;
    disk.serial = 99;
    // variantFromValue() has already stored the type as Disk*, so a full Disk is copied although a
    // Device* was passed in.
    QVariant diskCopy = zebMetaType::cloneContent(zebMetaType::variantFromValue(static_cast<Device *>(&disk)));
    QCOMPARE(QByteArray(diskCopy.typeName()), QByteArray("Disk*"));
    QVERIFY(diskCopy.value<Disk *>() != &disk);
    QVERIFY(*diskCopy.value<Disk *>() == disk);
    QVERIFY(zebMetaType::destroyPointer(diskCopy));

    Unrelated unrelated;
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("parent classes are neither registered"));
    // fromValue() keeps QObject* as the type. Neither Unrelated nor its parent class is registered
    // by value, so there is nothing to build a copy with and the result is invalid.
    QVERIFY(!zebMetaType::cloneContent(QVariant::fromValue(static_cast<QObject *>(&unrelated))).isValid());

    QVector<double> vector{1, 2, 3};
    QVariant vectorCopy = zebMetaType::cloneContent(QVariant::fromValue(&vector));
    QCOMPARE(vectorCopy.userType(), qMetaTypeId<QVector<double> *>());
    QVERIFY(vectorCopy.value<QVector<double> *>() != &vector);
    QCOMPARE(*vectorCopy.value<QVector<double> *>(), vector);
    QVERIFY(zebMetaType::destroyPointer(vectorCopy));
}

void tst_zebMetaType::createEmptyContainer_data()
{
    QTest::addColumn<QVariant>("source");
    // Static, because the variants store addresses that are used after this function has returned.
    static QVector<double> vector{1, 2, 3, 4, 5};
    static QList<double> list{1, 2, 3, 4, 5};
    static std::vector<int> stdVector{1, 2};
    QTest::newRow("QVector<double>") << QVariant::fromValue(&vector);
    QTest::newRow("QList<double>") << QVariant::fromValue(&list);
    QTest::newRow("std::vector<int>") << QVariant::fromValue(&stdVector);
    static zebArray<double, 8> array(20, 1.5);
    QTest::newRow("zebArray<double,8>") << QVariant::fromValue(&array);
}

void tst_zebMetaType::createEmptyContainer()
{
    QFETCH(QVariant, source);
    QVariant empty = zebMetaType::createEmptyContainer(source);
    QCOMPARE(empty.userType(), source.userType());
    // constData() points at the stored pointer, so reading it as void* compares the two container
    // addresses without knowing the container type.
    QVERIFY(*static_cast<void *const *>(empty.constData()) != *static_cast<void *const *>(source.constData()));
    {
        // The views get a block of their own, so that they are gone before the container they
        // refer to is destroyed.
        const zebMetaContainerSequential view = empty.value<zebMetaContainerSequential>();
        QCOMPARE(view.size(), qlonglong(0));
        const zebMetaContainerSequential original = source.value<zebMetaContainerSequential>();
        QVERIFY(original.size() > 0);
    }
    QVERIFY(zebMetaType::destroyPointer(empty));
    // Success resets the variant, so it does not keep a dangling pointer.
    QVERIFY(!empty.isValid());

    QVERIFY(!zebMetaType::createEmptyContainer(QVariant(5)).isValid());
}

void tst_zebMetaType::destroyPointer()
{
    QVector<double> *none = nullptr;
    QVariant null = QVariant::fromValue(none);
    QVERIFY(!zebMetaType::destroyPointer(null));
    QVERIFY(null.isValid());

    QVariant owned = QVariant::fromValue(new QVector<double>(1000, 1.0));
    QVERIFY(zebMetaType::destroyPointer(owned));
    QVERIFY(!owned.isValid());

    QVariant number(3);
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("is not of pointer type"));
    QVERIFY(!zebMetaType::destroyPointer(number));
    QCOMPARE(number, QVariant(3));

    // The pointee is not registered: it cannot be deleted, and that is said.
    Locked locked;
    QVariant unregistered = QVariant::fromValue(&locked);
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("has not be registered"));
    QVERIFY(!zebMetaType::destroyPointer(unregistered));
    QVERIFY(unregistered.isValid());

    // A QObject needs no registration by value: its destructor is virtual.
    QPointer<Unrelated> object(new Unrelated);
    QVariant objectVariant = zebMetaType::variantFromValue(static_cast<QObject *>(object.data()));
    QVERIFY(zebMetaType::destroyPointer(objectVariant));
    QVERIFY(object.isNull());
}

void tst_zebMetaType::description_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("expected");
    static QVector<double> vector{1, 2.5, 3};
    static QVector<double> *nullVector = nullptr;
    QTest::newRow("container") << QVariant::fromValue(&vector) << QStringLiteral("QVector<double>*, size = 3, (1, 2.5, 3)");
    QTest::newRow("null container") << QVariant::fromValue(nullVector) << QStringLiteral("QVector<double>* (null)");
    QTest::newRow("int") << QVariant(5) << QStringLiteral("5");
    QTest::newRow("double") << QVariant(1.0 / 3.0) << QStringLiteral("0.333333333333333");
    QTest::newRow("string") << QVariant(QStringLiteral("a\"b")) << QStringLiteral("\"a\\\"b\"");
    QTest::newRow("string list") << QVariant(QStringList{QStringLiteral("x"), QStringLiteral("y")})
                                 << QStringLiteral("(\"x\", \"y\")");
    QTest::newRow("debug operator") << QVariant::fromValue(Tag{QStringLiteral("t")}) << QStringLiteral("Tag<\"t\"> ");
    QTest::newRow("invalid") << QVariant() << QStringLiteral("Invalid");
    // Maps are described entry by entry, so one without entries gives an empty text, not
    // "Invalid".
    QTest::newRow("empty map") << QVariant(QVariantMap()) << QString();
    QTest::newRow("empty hash") << QVariant(QVariantHash()) << QString();
}

void tst_zebMetaType::description()
{
    QFETCH(QVariant, value);
    QFETCH(QString, expected);
    QCOMPARE(zebMetaType::description(value), expected);
}

void tst_zebMetaType::descriptionOfMaps()
{
    QVariantMap map;
    // Inserted as b, a, c but expected as a, b, c, since QMap iterates in key order.
    map.insert(QStringLiteral("b"), 2);
    map.insert(QStringLiteral("a"), QStringLiteral("x"));
    map.insert(QStringLiteral("c"), QVariant());
    // Each entry gives one line, its key and value first described and then quoted. The key a is
    // described as "a" with quotes and becomes "\"a\"", while the number 2 is described without
    // quotes and becomes "2".
    QCOMPARE(zebMetaType::description(map),
             QStringLiteral("\"\\\"a\\\"\": \"\\\"x\\\"\"\n\"\\\"b\\\"\": \"2\"\n\"\\\"c\\\"\": \"Invalid\"\n"));

    QVariantHash hash;
    hash.insert(QStringLiteral("k"), 1);
    QCOMPARE(zebMetaType::description(hash), QStringLiteral("\"\\\"k\\\"\": \"1\"\n"));

    QVariantMap outer;
    QVariantMap inner;
    inner.insert(QStringLiteral("n"), 1);
    outer.insert(QStringLiteral("m"), inner);
    // The inner map's whole description is quoted as one string: its quotes gain a backslash, the
    // backslashes it already had are doubled, and its line break turns into a written \n.
    QCOMPARE(zebMetaType::description(outer),
             QStringLiteral("\"\\\"m\\\"\": \"\\\"\\\\\\\"n\\\\\\\"\\\": \\\"1\\\"\\n\"\n"));
}

// Creates a QCoreApplication and no QApplication, which is why a Panel cannot be built in this
// program.
QTEST_GUILESS_MAIN(tst_zebMetaType)
#include "tst_zebMetaType.moc"
