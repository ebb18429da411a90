/*
 * Checks what a tracker does when a subclass leaves operations unimplemented: the base version
 * logs one debug line and returns a value of the right shape. Each data row pairs a callable with
 * the signature expected in the log, and defaults() runs it on a plain tracker, on one that
 * overrides only the head position, and again with capture at info level. Each run has its own
 * block, so one capture is destroyed before the next begins.
 */
#include <zebVrTracker.h>

#include "logCapture.h"

#include <QtTest>

#include <functional>

// A device that supports only the head position.
class headOnlyTracker : public zebVrTracker
{
    Q_OBJECT

public:
    zebDeprecated::zebVector3D<double> headPosition() override { return { 1.0, 2.0, 3.0 }; }
};

using call = std::function<void(zebVrTracker &)>;
// Allows the std::function to be stored as test data; the alias also gives QFETCH a single type
// name.
Q_DECLARE_METATYPE(call)

class tst_zebVrTracker : public QObject
{
    Q_OBJECT

private slots:
    void defaults_data()
    {
        QTest::addColumn<call>("operation");
        QTest::addColumn<QString>("signature");
        QTest::newRow("initialize") << call([](zebVrTracker &t) { t.initialize(); })
                                    << "virtual void zebVrTracker::initialize()";
        QTest::newRow("uninitialize") << call([](zebVrTracker &t) { t.uninitialize(); })
                                      << "virtual void zebVrTracker::uninitialize()";
        // Signatures are matched character for character, including the return type and the space
        // in "const QUrl &".
        QTest::newRow("setUrl") << call([](zebVrTracker &t) { t.setUrl(QUrl("dtrack://127.0.0.1:5000")); })
                                << "virtual void zebVrTracker::setUrl(const QUrl &)";
        // A failing QCOMPARE in a lambda marks the test as failed but normally leaves only the
        // lambda, so defaults() carries on with its log checks.
        QTest::newRow("headPosition")
            << call([](zebVrTracker &t) { QCOMPARE(t.headPosition().rows(), 3u); })
            << "virtual zebDeprecated::zebVector3D<double> zebVrTracker::headPosition()";
        QTest::newRow("handPosition")
            << call([](zebVrTracker &t) {
                   const auto v = t.handPosition();
                   QCOMPARE(v.rows(), 3u);
                   QCOMPARE(v.columns(), 1u);
               })
            << "virtual zebDeprecated::zebVector3D<double> zebVrTracker::handPosition()";
        // A quaternion has four components in one column, where the positions have three.
        QTest::newRow("headOrientation")
            << call([](zebVrTracker &t) {
                   const auto q = t.headOrientation();
                   QCOMPARE(q.rows(), 4u);
                   QCOMPARE(q.columns(), 1u);
               })
            << "virtual zebDeprecated::zebQuaternion<double> zebVrTracker::headOrientation()";
    }

    // One debug line per call, naming the most derived class; nothing at
    // info level, and the getters still give their default value.
    void defaults()
    {
        QFETCH(call, operation);
        QFETCH(QString, signature);

        {
            logCapture log(zebLog::Debug);
            // Created after the capture starts, so a debug line from the constructor would also
            // break the count of one.
            zebVrTracker base;
            operation(base);
            const QStringList lines = log.lines();
            QCOMPARE(lines.size(), 1);
            QVERIFY2(lines.first().startsWith("DEBUG - "), qPrintable(lines.first()));
            // Only the start and end of the line are fixed; whatever the logger puts between them
            // is not compared. Trimming removes a trailing line break.
            QVERIFY2(lines.first().trimmed().endsWith(" - Using default implementation of " + signature + " for zebVrTracker"),
                     qPrintable(lines.first()));
        }
        {
            logCapture log(zebLog::Debug);
            headOnlyTracker derived;
            operation(derived);
            const QStringList lines = log.lines();
            // Only the headPosition row matches, since "handPosition" and "headOrientation" do not
            // contain this text. The override never reaches the base version, so nothing is
            // logged.
            if (signature.contains("headPosition")) {
                QVERIFY(lines.isEmpty());
            } else {
                QCOMPARE(lines.size(), 1);
                // The signature still names zebVrTracker, where the default lives, while the
                // ending names the object's actual class.
                QVERIFY2(lines.first().trimmed().endsWith(signature + " for headOnlyTracker"), qPrintable(lines.first()));
            }
        }
        {
            logCapture log(zebLog::Info);
            zebVrTracker base;
            operation(base);
            QVERIFY(log.lines().isEmpty());
        }
    }

    void overriddenValue()
    {
        headOnlyTracker t;
        QVERIFY(t.headPosition() == zebDeprecated::zebVector3D<double>(1.0, 2.0, 3.0));
        // Depends on Q_OBJECT in headOnlyTracker; without it the meta-object would be inherited
        // and report the base class name.
        QCOMPARE(QString(t.metaObject()->className()), QString("headOnlyTracker"));
    }
};

QTEST_GUILESS_MAIN(tst_zebVrTracker)
#include "tst_zebVrTracker.moc"
