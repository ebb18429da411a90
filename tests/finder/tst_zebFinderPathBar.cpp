/*
 * Checks how a zebFinderPathBar splits a path into segments, which segment a mouse click reaches
 * and when the bar draws "..." at its right edge. Segments get their rectangles only when the bar
 * paints, so the click test shows and grabs the bar before it reads any position. The overflow
 * test works on the grabbed image and counts coloured pixels in the last 30 columns. Expected
 * segment lists start with those of the temporary folder, collected once in initTestCase().
 */
#include "finderTestSupport.h"

#include <zebFinderPathBar.h>

#include <QSignalSpy>
#include <QTemporaryDir>

using namespace finderTest;

// Reads the segment labels from left to right, for comparison with a plain list.
static QStringList texts(const zebFinderPathBar &bar)
{
    QStringList out;
    for (const zebFinderPathBarItem &item : bar.items())
        out << item.text();
    return out;
}

class tst_zebFinderPathBar : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // The canonical path, with symbolic links resolved, so that it matches announced paths as a
    // string.
    QString m_root;
    QStringList m_rootSegments; // the segments of the temporary folder itself

    QString path(const QString &name) const { return m_root + '/' + name; }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_root = QFileInfo(m_dir.path()).canonicalFilePath();
        QVERIFY(QDir(m_root).mkpath("data/projects/demo"));
        QVERIFY(QDir(m_root).mkpath("a rather long folder name/another quite long folder name/and one more"));
        // The root is a segment of its own, which split() does not deliver. A folder /tmp/x gives
        // "/", "tmp", "x", a depth of 3.
        m_rootSegments << "/";
        m_rootSegments << m_root.split('/', Qt::SkipEmptyParts);
    }

    // The root gives one segment, not an empty list, and a trailing slash adds no empty segment at
    // the end.
    void segments_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("root") << "/" << QStringList{"/"};
        QTest::newRow("nested") << path("data/projects/demo") << (m_rootSegments + QStringList{"data", "projects", "demo"});
        QTest::newRow("trailing slash") << path("data/") << (m_rootSegments + QStringList{"data"});
    }
    void segments()
    {
        QFETCH(QString, given);
        QFETCH(QStringList, expected);
        zebFinderPathBar bar;
        bar.setPath(given);
        QCOMPARE(texts(bar), expected);
        const QList<zebFinderPathBarItem> items = bar.items();
        QCOMPARE(items.first().dir().absolutePath(), QString("/"));
        // Nothing painted yet: no segment can be hit.
        for (const zebFinderPathBarItem &item : items)
            QVERIFY(item.rect().isNull());
        // A width of -1 states no preference; the bar takes the width it is given, while its
        // height is fixed at 23.
        QCOMPARE(bar.sizeHint(), QSize(-1, 23));
        QCOMPARE(bar.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
        QCOMPARE(bar.sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    }

    // A click shortens the bar to the segment hit and announces its path, with the right button as
    // with the left. With a root depth of 3 the bar starts at 6 segments, and a click on "data"
    // leaves 4. The last segment is announced too although the path stays the same, while a click
    // beyond it announces nothing.
    void hits_data()
    {
        QTest::addColumn<QString>("segment"); // empty: right of the last one
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("announced");
        QTest::addColumn<int>("segmentsAfter");
        const int depth = m_rootSegments.size();
        QTest::newRow("data") << "data" << int(Qt::LeftButton) << path("data") << depth + 1;
        QTest::newRow("data, right button") << "data" << int(Qt::RightButton) << path("data") << depth + 1;
        QTest::newRow("root") << "/" << int(Qt::LeftButton) << "/" << 1;
        QTest::newRow("last") << "demo" << int(Qt::LeftButton) << path("data/projects/demo") << depth + 3;
        QTest::newRow("right of the last") << "" << int(Qt::LeftButton) << "" << depth + 3;
    }
    void hits()
    {
        QFETCH(QString, segment);
        QFETCH(int, button);
        QFETCH(QString, announced);
        QFETCH(int, segmentsAfter);
        zebFinderPathBar bar;
        // Wide enough for the segments and the free space right of them; the check on pos.x()
        // below fails the test if a long temporary path uses it up.
        bar.resize(1600, 23);
        bar.setPath(path("data/projects/demo"));
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        bar.grab(); // paints, which places the segments
        QPoint pos;
        for (const zebFinderPathBarItem &item : bar.items()) {
            QVERIFY(!item.rect().isNull());
            QCOMPARE(item.rect().height(), bar.height());
            // A later match replaces an earlier one, so a folder of the same name within the
            // temporary path does not draw the click away from the test's own folder.
            if (item.text() == segment)
                pos = item.rect().center();
        }
        if (segment.isEmpty())
            pos = QPoint(bar.items().last().rect().right() + 5, 10);
        QVERIFY(pos.x() < bar.width());
        QSignalSpy changed(&bar, &zebFinderPathBar::changed);
        QTest::mouseClick(&bar, Qt::MouseButton(button), Qt::NoModifier, pos);
        if (announced.isEmpty()) {
            QCOMPARE(changed.count(), 0);
        } else {
            QCOMPARE(changed.count(), 1);
            QCOMPARE(changed.at(0).at(0).toString(), announced);
        }
        QCOMPARE(bar.items().size(), segmentsAfter);
    }

    // The mark depends on a single pixel: at exactly the computed room it is absent, one pixel
    // less brings it up. The rows with a fixed width ignore the slack.
    void overflowMark_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<int>("slack"); // width minus the room the segments take
        QTest::addColumn<int>("width"); // a fixed width instead, when not 0
        QTest::addColumn<bool>("marked");
        const QString deep = path("a rather long folder name/another quite long folder name/and one more");
        QTest::newRow("200 pixels, deep path") << deep << 0 << 200 << true;
        QTest::newRow("wide, root only") << "/" << 0 << 600 << false;
        QTest::newRow("last segment reaches the edge") << path("data/projects") << -1 << 0 << true;
        QTest::newRow("one pixel to spare") << path("data/projects") << 0 << 0 << false;
        QTest::newRow("room to spare") << path("data/projects") << 100 << 0 << false;
    }
    void overflowMark()
    {
        QFETCH(QString, given);
        QFETCH(int, slack);
        QFETCH(int, width);
        QFETCH(bool, marked);
        zebFinderPathBar bar;
        bar.setPath(given);
        const QFontMetrics metrics(bar.font());
        // Repeats the bar's layout: 10 pixels once, plus each text's width and 30 more. Texts 20
        // and 40 wide need 10 + 50 + 70 = 130, so 129 must show the mark and 130 must not. A
        // change to the spacing in the bar has to be made here too.
        int room = 10;
        for (const QString &text : texts(bar))
            room += metrics.horizontalAdvance(text) + 30;
        bar.resize(width ? width : room + slack, 23);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        const QImage image = bar.grab().toImage();
        const QColor window = bar.palette().color(QPalette::Window);
        const int w = bar.width();
        // The columns of "...", drawn from the strip's left edge; text that
        // runs on under the strip would show right of them.
        const QRect dots(w - 30, 0, metrics.horizontalAdvance("...") + 1, image.height());
        // Any pixel that differs from the window colour counts as ink, so the test needs no
        // knowledge of the text colour or of font smoothing.
        int inkInDots = 0, inkElsewhere = 0;
        for (int x = w - 30; x < w; ++x) {
            for (int y = 0; y < image.height(); ++y) {
                if (QColor(image.pixel(x, y)) == window)
                    continue;
                if (dots.contains(x, y))
                    ++inkInDots;
                else
                    ++inkElsewhere;
            }
        }
        // Marked means ink where the dots belong and none beside them. An empty strip and one with
        // ordinary text running through it both count as unmarked.
        QCOMPARE(inkInDots > 0 && inkElsewhere == 0, marked);
    }
};

QTEST_MAIN(tst_zebFinderPathBar)
#include "tst_zebFinderPathBar.moc"
