/*
 * Tests a switch drawn by a Qt Quick scene, both through its C++ calls and through the items of
 * that scene. Each test makes its own zebSwitch, finds scene items by object name and compares
 * their properties, or compares grabbed pictures from before and after a change. The toggle test
 * has to show the window and wait for its exposure before it grabs or clicks.
 */
#include <zebSwitch.h>

#include <QQuickItem>
#include <QSignalSpy>
#include <QtTest>

#include <dlfcn.h>

// Tells whether all pixels equal the first one, which would mean that nothing was drawn. The image
// must not be empty, since pixel (0, 0) is read first; the caller checks isNull() beforehand.
static bool uniform(const QImage &image)
{
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != first)
                return false;
    return true;
}

class tst_zebSwitch : public QObject
{
    Q_OBJECT

private slots:
    // The result of dlopen is ignored, so a machine without that driver still runs the tests.
    void initTestCase()
    {
        // Mesa unloads its software driver when the display closes; kept
        // mapped, the driver's own leaks at exit stay attributable (and
        // suppressible) in sanitizer runs.
        dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_LAZY | RTLD_NODELETE);
    }

    void defaults()
    {
        zebSwitch toggle;
        QCOMPARE(toggle.foreground(), QStringLiteral("pixmaps/zebSwitch-knob.png"));
        QCOMPARE(toggle.background(), QStringLiteral("pixmaps/zebSwitch-groove.png"));
        QCOMPARE(toggle.leftLabel(), QString());
        QCOMPARE(toggle.rightLabel(), QString());
        QVERIFY(toggle.rootObject());
        QCOMPARE(toggle.status(), QQuickView::Ready);
        // The view takes the scene's size; both images load from the resources.
        QCOMPARE(toggle.size(), QSize(39, 21));
        for (const char *name : {"knob", "groove"}) {
            auto *image = toggle.rootObject()->findChild<QQuickItem *>(QString::fromLatin1(name));
            QVERIFY(image);
            QCOMPARE(image->property("status").toInt(), 1); // Image.Ready
        }
    }

    void toggleReachesListeners()
    {
        zebSwitch toggle;
        toggle.show();
        QVERIFY(QTest::qWaitForWindowExposed(&toggle));
        QSignalSpy spy(&toggle, SIGNAL(toggled(bool)));
        const QImage off = toggle.grabWindow();
        QVERIFY(!off.isNull());
        QVERIFY(!uniform(off));

        // The signal is counted with no wait in between, so toggle() has to emit it before
        // returning.
        toggle.toggle();
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toBool(), true);
        const QImage on = toggle.grabWindow();
        QVERIFY(!on.isNull());
        QVERIFY(on != off);

        // A click in the scene reports the same way.
        QTest::mouseClick(&toggle, Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
        // The switch was on after toggle(), so the click turns it off and the second signal
        // carries false.
        QCOMPARE(spy.count(), 2);
        QCOMPARE(spy.at(1).at(0).toBool(), false);
    }

    void labelsAreRepublished()
    {
        zebSwitch toggle;
        auto *left = toggle.rootObject()->findChild<QQuickItem *>(QStringLiteral("leftLabel"));
        auto *right = toggle.rootObject()->findChild<QQuickItem *>(QStringLiteral("rightLabel"));
        QVERIFY(left && right);
        toggle.setLeftLabel(QStringLiteral("all"));
        toggle.setRightLabel(QStringLiteral("any"));
        QCOMPARE(toggle.leftLabel(), QStringLiteral("all"));
        QCOMPARE(left->property("text").toString(), QStringLiteral("all"));
        QCOMPARE(right->property("text").toString(), QStringLiteral("any"));
        // 39 is the width with both labels empty; text in them has to widen the scene.
        QVERIFY(toggle.rootObject()->width() > 39);

        // The two images trade places here, so a setter that left the default in force would be
        // noticed. Only the file name is compared, whatever base the scene resolves the path
        // against.
        toggle.setForeground(QStringLiteral("pixmaps/zebSwitch-groove.png"));
        auto *knob = toggle.rootObject()->findChild<QQuickItem *>(QStringLiteral("knob"));
        QCOMPARE(knob->property("source").toUrl().fileName(), QStringLiteral("zebSwitch-groove.png"));
        toggle.setBackground(QStringLiteral("pixmaps/zebSwitch-knob.png"));
        QCOMPARE(toggle.background(), QStringLiteral("pixmaps/zebSwitch-knob.png"));
    }
};

QTEST_MAIN(tst_zebSwitch)
#include "tst_zebSwitch.moc"
