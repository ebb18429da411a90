#include <zebAbstractData.h>
#include <zebAbstractDataFactory.h>

#include <QtTest>

#include <memory>

// The name counter is shared by every type and by the whole process, so this
// program creates nothing before its one test.
class ClassA : public zebAbstractData
{
    Q_OBJECT
};

class ClassB : public zebAbstractData
{
    Q_OBJECT
};

static zebAbstractData *makeA() { return new ClassA; }
static zebAbstractData *makeB() { return new ClassB; }
static zebAbstractData *makeNothing() { return nullptr; }

class tst_zebAbstractDataFactoryNaming : public QObject
{
    Q_OBJECT

private slots:
    void namesCountAcrossTypes()
    {
        zebAbstractDataFactory *factory = zebAbstractDataFactory::instance();
        QVERIFY(factory->registerDataType("first", &makeA));
        QVERIFY(factory->registerDataType("second", &makeB));
        QVERIFY(factory->registerDataType("third", &makeA));
        QVERIFY(factory->registerDataType("nothing", &makeNothing));

        std::unique_ptr<zebAbstractData> a0(factory->create("first"));
        QVERIFY(!factory->create("unregistered"));
        QVERIFY(!factory->create("nothing"));
        std::unique_ptr<zebAbstractData> b1(factory->create("second"));
        // The class name counts, not the registered type name.
        std::unique_ptr<zebAbstractData> a2(factory->create("third"));
        std::unique_ptr<zebAbstractData> b3(factory->create("second"));
        QCOMPARE(a0->objectName(), QString("ClassA0"));
        QCOMPARE(b1->objectName(), QString("ClassB1"));
        QCOMPARE(a2->objectName(), QString("ClassA2"));
        QCOMPARE(b3->objectName(), QString("ClassB3"));
        // The display name follows the object name.
        QCOMPARE(a2->name(), QString("ClassA2"));
    }
};

QTEST_GUILESS_MAIN(tst_zebAbstractDataFactoryNaming)
#include "tst_zebAbstractDataFactoryNaming.moc"
