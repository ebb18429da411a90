/*
 * Checks the registry that maps the address of an object to a value and the widget made for it.
 * The tests add entries under addresses of local variables, look them up, drop them by key or by
 * widget, and compare the text that description() and the debug stream give.
 */
#include "logCapture.h"

#include <zebCorePluginWidgetManager.h>

#include <QSignalSpy>
#include <QWidget>
#include <QtTest>

class tst_zebCorePluginWidgetManager : public QObject
{
    Q_OBJECT

private slots:
    void addAndFind()
    {
        zebCorePluginWidgetManager manager;
        QSignalSpy added(&manager, &zebCorePluginWidgetManager::added);
        int a = 0, b = 0;
        QWidget first, second;
        manager.add(&a, QVariant(1), &first);
        manager.add(&a, QVariant(2), &second);
        // Adding under a key already in use replaces the widget and still emits the signal, with
        // the value and the new widget as arguments.
        QCOMPARE(added.size(), 2);
        QCOMPARE(added.at(1).at(0).toInt(), 2);
        QCOMPARE(added.at(1).at(1).value<QWidget *>(), &second);
        QCOMPARE(manager.widget(&a), &second);
        QVERIFY(!manager.widget(&b));
        QVERIFY(!manager.take(&b));
        // take() hands the widget back and forgets the entry, so the remove() that follows finds
        // 0.
        QCOMPARE(manager.take(&a), &second);
        QVERIFY(!manager.widget(&a));
        QCOMPARE(manager.remove(&a), 0);
    }

    void removal()
    {
        zebCorePluginWidgetManager manager;
        int keys[4] = {};
        QWidget shared, single, nowhere;
        for (int i = 0; i < 3; ++i)
            manager.add(&keys[i], QVariant(i), &shared);
        manager.add(&keys[3], QVariant(3), &single);

        logCapture log;
        QCOMPARE(manager.remove(&nowhere), 0);
        // Given a widget, remove() drops all the keys that lead to it, here 3; given a key, it
        // drops that one entry.
        QCOMPARE(manager.remove(&shared), 3);
        QVERIFY(!manager.widget(&keys[0]));
        QCOMPARE(manager.remove(&keys[3]), 1);
        QCOMPARE(manager.remove(&keys[3]), 0);
        QVERIFY(log.lines().isEmpty());

        manager.add(&keys[0], QVariant(0), &single);
        manager.clear();
        QVERIFY(!manager.widget(&keys[0]));
        // The two blanks are the inner edges of the brackets with no entry between them.
        QCOMPARE(manager.description(), QStringLiteral("zebCorePluginWidgetManager contains : \n[  ]"));
    }

    void description()
    {
        zebCorePluginWidgetManager manager;
        int a = 0, b = 0;
        QWidget named;
        named.setObjectName(QStringLiteral("editor"));
        manager.add(&a, QVariant(QStringLiteral("x")), &named);
        QCOMPARE(manager.description(), QStringLiteral("zebCorePluginWidgetManager contains : \n[ QString : editor ]"));

        // An invalid value has no type name and a null widget no object name, so the entry is just
        // the separator " : ".
        manager.add(&b, QVariant(), nullptr);
        const QStringList lines = manager.description().split('\n');
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines.at(0), QStringLiteral("zebCorePluginWidgetManager contains : "));
        QVERIFY(lines.at(1).startsWith("[ "));
        QVERIFY(lines.at(2).endsWith(" ]"));
        // The keys are addresses, so either entry may come first. The first one carries the
        // opening bracket and the last one the closing bracket, hence two spellings for each.
        QVERIFY(lines.contains("[ QString : editor") || lines.contains("QString : editor ]"));
        QVERIFY(lines.contains("[  : ") || lines.contains(" :  ]"));

        // One string item, quoted as the debug stream quotes strings, then one blank.
        QString text, expected;
        QDebug(&text) << manager;
        QDebug(&expected).nospace() << manager.description();
        // nospace() leaves out the blank that the stream normally puts after an item, so it is
        // added here.
        QCOMPARE(text, expected + ' ');
        QVERIFY(text.startsWith("\"zebCorePluginWidgetManager contains : \\n"));
    }

    void instance()
    {
        QCOMPARE(zebCorePluginWidgetManager::instance(), zebCorePluginWidgetManager::instance());
        QVERIFY(!zebCorePluginWidgetManager::instance()->parent());
    }
};

// Widgets need a QApplication, so the guiless main would not do.
QTEST_MAIN(tst_zebCorePluginWidgetManager)
#include "tst_zebCorePluginWidgetManager.moc"
