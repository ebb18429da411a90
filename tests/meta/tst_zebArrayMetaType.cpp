/*
 * Tests how zebArray is written to and read from QDataStream, carried inside a QVariant and
 * registered with QMetaType, both as a value and through a pointer. In the stream an array is an
 * eight-byte count followed by its elements, and the tests build such bytes by hand, either to
 * compare with real output or to feed damaged input to the reader. The slots share no state, since
 * the arrays and byte buffers are local to them. The last two slots read an array back through a
 * variant, as an iterable over a value and as a view over a pointer.
 */
#include <zebArrayMetaType.h>
#include <zebMetaContainerSequential.h>

#include <QtCore/QBuffer>
#include <QtCore/QSequentialIterable>
#include <QtTest/QtTest>

#include <climits>

namespace {

// A may be an array, a pointer to one or a QVector; overload resolution picks the matching
// operator<<. Floating point stays at the stream's default double precision.
template <typename A>
QByteArray streamed(const A &a, QDataStream::ByteOrder order = QDataStream::BigEndian)
{
    QByteArray bytes;
    QDataStream s(&bytes, QIODevice::WriteOnly);
    s.setByteOrder(order);
    s << a;
    return bytes;
}

// Gives a count as the stream holds it in big-endian order: 3 becomes seven zero bytes and a 3,
// while -5 becomes seven 0xFF bytes and 0xFB.
QByteArray countBytes(qint64 count)
{
    QByteArray bytes(8, Qt::Uninitialized);
    qToBigEndian(count, bytes.data());
    return bytes;
}

} // namespace

class tst_zebArrayMetaType : public QObject
{
    Q_OBJECT

private slots:
    void byteLayout();
    void roundTrip_data();
    void roundTrip();
    void readingReplacesContents();
    void shortStream_data();
    void shortStream();
    void negativeCount();
    void nullPointer();
    void pointerVariantThroughStream();
    void valueVariantThroughStream();
    void registeredTypes_data();
    void registeredTypes();
    void iterableByValue();
    void viewByPointer();
};

void tst_zebArrayMetaType::byteLayout()
{
    zebArray<double, 8> a;
    for (int i = 0; i < 1024; ++i)
        a.append(double(i));
    const QByteArray bytes = streamed(a);
    // The expected bytes are built without the array's own operator, so a mistake made alike in
    // writing and reading cannot cancel itself out.
    QByteArray expected = countBytes(1024);
    for (int i = 0; i < 1024; ++i) {
        char raw[8];
        qToBigEndian(double(i), raw);
        expected.append(raw, 8);
    }
    QCOMPARE(bytes.size(), 8 + 1024 * 8);
    QVERIFY(bytes == expected);

    // Element by element, QVector writes the same bytes after its own count.
    QVector<double> vector;
    for (int i = 0; i < 1024; ++i)
        vector << double(i);
    // QVector's count takes four bytes, so its elements start at offset 4 and the array's at
    // offset 8.
    QVERIFY(streamed(vector).mid(4) == bytes.mid(8));

    zebArray<double, 8> back;
    QDataStream in(bytes);
    in >> back;
    QCOMPARE(in.status(), QDataStream::Ok);
    QVERIFY(back == a);
}

void tst_zebArrayMetaType::roundTrip_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("size");
    // Both stream enums are carried as int, which needs no metatype declaration; roundTrip() casts
    // them back.
    QTest::addColumn<int>("order");
    QTest::addColumn<int>("precision");
    const int big = QDataStream::BigEndian;
    const int little = QDataStream::LittleEndian;
    const int dbl = QDataStream::DoublePrecision;
    const int sgl = QDataStream::SinglePrecision;
    QTest::newRow("double big") << 0 << 100000 << big << dbl;
    QTest::newRow("double little") << 0 << 100000 << little << dbl;
    // The halves up to 499.5 are exact in single precision, so the values compare equal although
    // each passes through a float.
    QTest::newRow("double single precision") << 0 << 1000 << big << sgl;
    QTest::newRow("int") << 1 << 20000 << big << dbl;
    QTest::newRow("qlonglong little") << 2 << 20000 << little << dbl;
    QTest::newRow("QString") << 3 << 300 << big << dbl;
    QTest::newRow("empty") << 0 << 0 << big << dbl;
}

// The qlonglong sample for 1 is 2^33 - 1 = 8589934591, which needs more than 32 bits. The int
// sample for 0 is -3, and the strings end in a non-ASCII letter.
template <typename T>
static T sample(int i)
{
    if constexpr (std::is_same<T, QString>::value)
        return QString::number(i) + QStringLiteral("\u00e9");
    else if constexpr (std::is_same<T, double>::value)
        return i * 0.5;
    else if constexpr (std::is_same<T, qlonglong>::value)
        return (qlonglong(i) << 33) - i;
    else
        return T(i * 7 - 3);
}

// Byte order and precision are not recorded in the bytes, so the reader must be set up exactly
// like the writer.
template <typename T>
static void checkRoundTrip(int size, QDataStream::ByteOrder order, QDataStream::FloatingPointPrecision precision)
{
    zebArray<T, 8> a;
    for (int i = 0; i < size; ++i)
        a.append(sample<T>(i));
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setByteOrder(order);
        out.setFloatingPointPrecision(precision);
        out << a;
    }
    zebArray<T, 8> back;
    QDataStream in(bytes);
    in.setByteOrder(order);
    in.setFloatingPointPrecision(precision);
    in >> back;
    QCOMPARE(in.status(), QDataStream::Ok);
    // An Ok status would not reveal bytes left unread; this shows that reading took exactly what
    // writing produced.
    QVERIFY(in.atEnd());
    QVERIFY(back == a);
}

void tst_zebArrayMetaType::roundTrip()
{
    QFETCH(int, kind);
    QFETCH(int, size);
    QFETCH(int, order);
    QFETCH(int, precision);
    const auto o = QDataStream::ByteOrder(order);
    const auto p = QDataStream::FloatingPointPrecision(precision);
    switch (kind) {
    case 0: checkRoundTrip<double>(size, o, p); break;
    case 1: checkRoundTrip<int>(size, o, p); break;
    case 2: checkRoundTrip<qlonglong>(size, o, p); break;
    default: checkRoundTrip<QString>(size, o, p); break;
    }
}

void tst_zebArrayMetaType::readingReplacesContents()
{
    zebArray<int, 8> target;
    target.append(9);
    target.append(9);
    // Copied before the read: target goes from {9, 9} to {1}, while this copy must keep its two
    // elements.
    const zebArray<int, 8> shared = target;
    zebArray<int, 8> source;
    source.append(1);
    QDataStream in(streamed(source));
    in >> target;
    QVERIFY(target == source);
    QCOMPARE(shared.size(), qlonglong(2));

    const zebArray<int, 8> empty;
    QCOMPARE(streamed(empty), countBytes(0));
    // A count of zero still has to clear target, which holds the 1 from the read above.
    QDataStream emptyIn(streamed(empty));
    emptyIn >> target;
    QVERIFY(target.isEmpty());
}

void tst_zebArrayMetaType::shortStream_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("strings");
    // A complete stream of 8 + 3 * 8 = 32 bytes. The rows below cut it short or put another count
    // before its elements.
    QByteArray three = countBytes(3);
    for (int i = 0; i < 3; ++i) {
        char raw[8];
        qToBigEndian(double(i), raw);
        three.append(raw, 8);
    }
    // The explicit length is needed because a plain literal would end at its first zero byte.
    QTest::newRow("short count") << QByteArray("\0\0\0", 3) << false;
    // These 20 bytes are the count, one whole double and half of the second.
    QTest::newRow("missing elements") << three.left(8 + 12) << false;
    // 2^60 elements of eight bytes make 2^63 bytes, one more than a signed 64-bit size can hold.
    QTest::newRow("huge count") << (countBytes(Q_INT64_C(1) << 60) + three.mid(8)) << false;
    // 2^31 is one more than the largest 32-bit int, so a count narrowed to int would not survive.
    QTest::newRow("count of 2^31") << (countBytes(Q_INT64_C(1) << 31) + three.mid(8)) << false;
    QByteArray strings = countBytes(LLONG_MAX);
    {
        // Append starts writing behind the count; WriteOnly alone would start at offset 0 and
        // overwrite it.
        QDataStream s(&strings, QIODevice::Append);
        s << QStringLiteral("a") << QStringLiteral("b");
    }
    QTest::newRow("huge count of strings") << strings << true;
}

// When the data runs out, the array must end up empty, with neither its old contents nor the
// elements already read, and the stream must report ReadPastEnd.
void tst_zebArrayMetaType::shortStream()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, strings);
    QDataStream in(bytes);
    if (strings) {
        zebArray<QString, 8> a;
        a.append(QStringLiteral("old"));
        in >> a;
        QVERIFY(a.isEmpty());
    } else {
        zebArray<double, 8> a;
        a.append(1.0);
        in >> a;
        QVERIFY(a.isEmpty());
        // The limit of 2^24 = 16777216 elements lies far below both oversized counts, so this
        // fails if the array keeps room for the whole announced count.
        QVERIFY(a.capacity() < (qlonglong(1) << 24));
    }
    QCOMPARE(in.status(), QDataStream::ReadPastEnd);
}

// A negative count reads as an empty array and uses up only its own eight bytes, so the 77 behind
// it must be the next value read.
void tst_zebArrayMetaType::negativeCount()
{
    QByteArray bytes = countBytes(-5);
    {
        QDataStream s(&bytes, QIODevice::Append);
        s << qint32(77);
    }
    QDataStream in(bytes);
    zebArray<int, 8> a;
    a.append(3);
    in >> a;
    QVERIFY(a.isEmpty());
    qint32 next = 0;
    in >> next;
    QCOMPARE(next, 77);
}

// A null pointer is written like an empty array, so the bytes do not tell the two apart. Reading
// into a null pointer allocates an array, which the caller then has to delete.
void tst_zebArrayMetaType::nullPointer()
{
    zebArray<double, 8> *none = nullptr;
    QCOMPARE(streamed(none), countBytes(0));

    zebArray<double, 8> source(3, 2.5);
    QDataStream in(streamed(source));
    in >> none;
    QVERIFY(none);
    QVERIFY(*none == source);
    delete none;
}

void tst_zebArrayMetaType::pointerVariantThroughStream()
{
    zebArray<double, 8> array;
    for (int i = 0; i < 1024; ++i)
        array.append(double(i));
    const zebArray<double, 8> before = array;
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        // The variant holds an address, but what goes into the stream is the type name and the
        // elements, so the reader gets an array of its own.
        out << QVariant::fromValue(&array);
    }
    QVERIFY(bytes.contains("zebArray<double,8>*"));
    QVariant received;
    QDataStream in(bytes);
    in >> received;
    QCOMPARE(in.status(), QDataStream::Ok);
    const int pointerId = qMetaTypeId<zebArray<double, 8> *>();
    QCOMPARE(received.userType(), pointerId);
    // The variant does not delete the array it points to; the test does so below.
    zebArray<double, 8> *copy = received.value<zebArray<double, 8> *>();
    QVERIFY(copy && copy != &array);
    QVERIFY(*copy == array);
    QVERIFY(array == before);
    delete copy;

    zebArray<qlonglong, 8> longs;
    for (qlonglong i = 0; i < 1000000; ++i)
        longs.append(i * 3 - 7);
    QByteArray longBytes;
    {
        QDataStream out(&longBytes, QIODevice::WriteOnly);
        out << QVariant::fromValue(&longs);
    }
    QVariant longReceived;
    QDataStream longIn(longBytes);
    longIn >> longReceived;
    std::unique_ptr<zebArray<qlonglong, 8>> longCopy(longReceived.value<zebArray<qlonglong, 8> *>());
    QVERIFY(longCopy && *longCopy == longs);
}

void tst_zebArrayMetaType::valueVariantThroughStream()
{
    zebArray<QString, 8> strings;
    strings.append(QStringLiteral("toto"));
    strings.append(QStringLiteral("allo"));
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << QVariant::fromValue(strings);
    }
    // Starts out invalid. Loading picks the type from the name in the stream, so that name must be
    // one QMetaType can resolve.
    QVariant received;
    QDataStream in(bytes);
    in >> received;
    QCOMPARE(QByteArray(received.typeName()), QByteArray("zebArray<QString,8>"));
    const auto back = received.value<zebArray<QString, 8>>();
    QVERIFY(back == strings);
}

void tst_zebArrayMetaType::registeredTypes_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("flags");
    // Array values need their constructor and destructor run and are not marked movable; pointers
    // are movable and need neither.
    const int value = QMetaType::NeedsConstruction | QMetaType::NeedsDestruction | QMetaType::WasDeclaredAsMetaType;
    const int pointer = QMetaType::MovableType | QMetaType::WasDeclaredAsMetaType;
    QTest::newRow("double,8") << qMetaTypeId<zebArray<double, 8>>() << QByteArray("zebArray<double,8>")
                              << int(sizeof(zebArray<double, 8>)) << value;
    QTest::newRow("double,32") << qMetaTypeId<zebArray<double, 32>>() << QByteArray("zebArray<double,32>")
                               << int(sizeof(zebArray<double, 32>)) << value;
    QTest::newRow("int,8") << qMetaTypeId<zebArray<int, 8>>() << QByteArray("zebArray<int,8>")
                           << int(sizeof(zebArray<int, 8>)) << value;
    QTest::newRow("QString,8") << qMetaTypeId<zebArray<QString, 8>>() << QByteArray("zebArray<QString,8>")
                               << int(sizeof(zebArray<QString, 8>)) << value;
    QTest::newRow("qlonglong,8*") << qMetaTypeId<zebArray<qlonglong, 8> *>() << QByteArray("zebArray<qlonglong,8>*")
                                  << int(sizeof(void *)) << pointer;
    QTest::newRow("double,32*") << qMetaTypeId<zebArray<double, 32> *>() << QByteArray("zebArray<double,32>*")
                                << int(sizeof(void *)) << pointer;
}

void tst_zebArrayMetaType::registeredTypes()
{
    QFETCH(int, id);
    QFETCH(QByteArray, name);
    QFETCH(int, size);
    QFETCH(int, flags);
    QVERIFY(id >= QMetaType::User);
    QCOMPARE(QByteArray(QMetaType::typeName(id)), name);
    QCOMPARE(QMetaType::type(name.constData()), id);
    QCOMPARE(QMetaType::sizeOf(id), size);
    QCOMPARE(int(QMetaType::typeFlags(id)), flags);
}

void tst_zebArrayMetaType::iterableByValue()
{
    zebArray<double, 32> array;
    for (int i = 0; i < 1024; ++i)
        array.append(i * 1.5);
    const QVariant v = QVariant::fromValue(array);
    QVERIFY(QMetaType::hasRegisteredConverterFunction(v.userType(), qMetaTypeId<QtMetaTypePrivate::QSequentialIterableImpl>()));
    // The iterable refers to the array held inside v, so v must outlive it.
    const QSequentialIterable iterable = v.value<QSequentialIterable>();
    QCOMPARE(iterable.size(), 1024);
    int i = 0;
    for (const QVariant &element : iterable) {
        QCOMPARE(element.userType(), int(QMetaType::Double));
        QCOMPARE(element.toDouble(), i * 1.5);
        ++i;
    }
    // Without this count, a loop that visited too few elements would still pass.
    QCOMPARE(i, 1024);
}

void tst_zebArrayMetaType::viewByPointer()
{
    zebArray<double, 32> array;
    for (int i = 0; i < 1024; ++i)
        array.append(i * 1.5);
    const QVariant v = QVariant::fromValue(&array);
    QVERIFY(v.canConvert<zebMetaContainerSequential>());
    const zebMetaContainerSequential view = v.value<zebMetaContainerSequential>();
    int i = 0;
    // QCOMPARE evaluates its arguments once, so the increment inside it advances one step per
    // element.
    for (const QVariant &element : view)
        QCOMPARE(element.toDouble(), (i++) * 1.5);
    QCOMPARE(i, 1024);
    QVERIFY(view.description().startsWith(QLatin1String("zebArray<double,32>*, size = 1024, (0, 1.5, 3")));
}

// The .moc file is included below because a class with Q_OBJECT is declared in a source file
// rather than a header.
QTEST_GUILESS_MAIN(tst_zebArrayMetaType)
#include "tst_zebArrayMetaType.moc"
