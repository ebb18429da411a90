#include <zebObjectManager.h>

#include <QtTest>

// Runs in a process of its own: the name counter of unnamed values is process-wide.
class tst_zebObjectManager : public QObject
{
    Q_OBJECT

private slots:
    void generatedNames()
    {
        zebObjectManager *manager = zebObjectManager::instance();
        QCOMPARE(zebObjectManager::instance(), manager);
        QCOMPARE(manager->count(), 0);

        // A program's own entry that looks like a generated name is kept.
        manager->add(QVariant(7), QStringLiteral("int 1"));
        manager->add(QVariant(5));
        manager->add(QVariant(6));
        QCOMPARE(manager->keys(), (QStringList{"int 0", "int 1", "int 2"}));
        QCOMPARE(manager->value("int 0").toInt(), 5);
        QCOMPARE(manager->value("int 1").toInt(), 7);
        QCOMPARE(manager->value("int 2").toInt(), 6);

        // Numbers are shared by all types and never given back.
        QVERIFY(manager->remove(QVariant(5)));
        QVERIFY(manager->remove(QVariant(6)));
        manager->add(QVariant(QStringLiteral("text")));
        QVERIFY(manager->keys().contains("QString 3"));

        // An invalid value has no type name.
        manager->add(QVariant());
        QVERIFY(manager->keys().contains(" 4"));
        QVERIFY(!manager->value(" 4").isValid());
    }

    void namedValues()
    {
        zebObjectManager manager;
        manager.add(QVariant(1), QStringLiteral("b"));
        manager.add(QVariant(2), QStringLiteral("a"));
        manager.add(QVariant(3), QStringLiteral("b"));
        QCOMPARE(manager.count(), 2);
        QCOMPARE(manager.keys(), (QStringList{"a", "b"}));
        QCOMPARE(manager.value("b").toInt(), 3);
        QVERIFY(!manager.value("c").isValid());
    }

    void removal()
    {
        zebObjectManager manager;
        QObject first, second;
        const QVariant a = QVariant::fromValue(&first);
        const QVariant b = QVariant::fromValue(&second);
        manager.add(a, QStringLiteral("first"));
        manager.add(a, QStringLiteral("again"));
        manager.add(b, QStringLiteral("second"));

        QVERIFY(!manager.remove(QVariant()));
        QCOMPARE(manager.count(), 3);
        // Every entry of an equal value goes, and only those.
        QVERIFY(manager.remove(QVariant::fromValue(&first)));
        QCOMPARE(manager.keys(), QStringList{"second"});
        QVERIFY(!manager.remove(a));
        QVERIFY(manager.remove(manager.value("second")));
        QCOMPARE(manager.count(), 0);
        QVERIFY(!manager.remove(b));
    }
};

QTEST_GUILESS_MAIN(tst_zebObjectManager)
#include "tst_zebObjectManager.moc"
