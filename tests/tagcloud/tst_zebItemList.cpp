/*
 * Checks the list widget of both generations: what a click reports, what a drag carries, how items
 * are copied and cleared, how HTML becomes one line of text, and in which colours a row is
 * painted. The template members hold the bodies, and the private slots choose the instantiation
 * from the row's generation. Painting is judged from a grabbed image: near() compares single
 * pixels of background and lines, while ink() finds the colour of texts and pictures. The pixel
 * positions rest on a row height of 80, which the bodies check before they use it.
 */
#include "tagCloudTraits.h"

#include <QMimeData>
#include <QSignalSpy>

// Expected colours of one painter's rows.
struct Painter
{
    // paint_data() fills the fields by position, so changing their order would swap the expected
    // colours. top and bottom are separate because a background may shade, for example from 247 to
    // 220.
    QColor top;      // background just below the row's top edge
    QColor bottom;   // background just above the bottom line
    QColor topLine;
    QColor name;
    QColor description;
    QColor bottomLine;
};
Q_DECLARE_METATYPE(Painter)

static bool near(const QColor &a, const QColor &b, int tolerance)
{
    // The tolerance counts per channel and is inclusive: with 2, a red of 245 passes for 247 and
    // 244 does not. 0 asks for equal channels. Alpha is not compared.
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
        && qAbs(a.blue() - b.blue()) <= tolerance;
}

// The colour inside the rectangle that is farthest from the background:
// the ink of the text drawn there, blended least with its surroundings.
static QColor ink(const QImage &image, const QRect &rect, const QColor &background)
{
    QColor best = background;
    // -1 lets the first pixel win even if it equals the background. A rectangle with nothing drawn
    // in it thus gives a colour close to the background, on which the picture checks in paintRun()
    // rely.
    int bestDistance = -1;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            const int distance = qAbs(c.red() - background.red()) + qAbs(c.green() - background.green())
                + qAbs(c.blue() - background.blue());
            // On a background of 239 in every channel a black stroke scores 3 * 239 = 717 and an
            // edge pixel blended to 119 only 360, so smoothed edges lose to the core of a stroke.
            // In a tie the first pixel stays.
            if (distance > bestDistance) {
                bestDistance = distance;
                best = c;
            }
        }
    }
    return best;
}

class tst_zebItemList : public QObject
{
    Q_OBJECT

    template <class T>
    void clickRun()
    {
        QFETCH(QString, description);
        typename T::List list;
        list.resize(300, 300);
        list.addItem(QStringLiteral("first"), QStringLiteral("<b>one</b>"));
        list.addItem(QStringLiteral("second"), description, {QStringLiteral("x")});
        list.show();
        // The row's rectangle and the click need a list that is laid out and on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        // The signature is spelled out because QListWidget has an itemClicked signal of its own,
        // which carries an item pointer.
        QSignalSpy spy(&list, SIGNAL(itemClicked(const QString &)));
        const QRect row = list.visualItemRect(list.item(1));
        QCOMPARE(row.height(), 80);
        QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
        QCOMPARE(spy.count(), 1);
        // The description comes back as it was given, markup included. For an item without one the
        // signal is still sent, with an empty string.
        QCOMPARE(spy.at(0).at(0).toString(), description);

        // A row that is not a tag-cloud item is neither reported nor dragged.
        list.insertItem(list.count(), new QListWidgetItem(QStringLiteral("plain")));
        QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, list.visualItemRect(list.item(2)).center());
        QCOMPARE(spy.count(), 1);
        // Qt's item views start no drag when mimeData() returns null.
        QVERIFY(!list.model()->mimeData({list.model()->index(2, 0)}));
    }

    template <class T>
    void dragCarriesFirst()
    {
        typename T::List list;
        // QUrl keeps a scheme in lower case only, so the kind is written so.
        list.addItem(QStringLiteral("a"), QString(), {}, QStringLiteral("data"), QStringLiteral("Image"));
        list.addItem(QStringLiteral("b"), QString(), {}, QStringLiteral("view"), QStringLiteral("plot"));
        // Takes the place of the item-model format that a QListWidget offers by default, so a drop
        // target sees URLs only.
        QCOMPARE(list.model()->mimeTypes(), QStringList{"text/uri-list"});
        const QModelIndexList rows{list.model()->index(0, 0), list.model()->index(1, 0)};
        // mimeData() hands its object to the caller, hence the scoped pointer.
        QScopedPointer<QMimeData> data(list.model()->mimeData(rows));
        QVERIFY(data);
        QCOMPARE(data->formats(), QStringList{"text/uri-list"});
        QCOMPARE(data->urls().size(), 1);
        // The URL is the kind, a colon and the type of the first row. The second row was asked for
        // too, but view:plot must not appear.
        QCOMPARE(data->urls().at(0).toString(), QStringLiteral("data:Image"));
    }

    template <class T>
    void itemsAndClear()
    {
        typename T::Item item(QStringLiteral("n"), QStringLiteral("d"), {QStringLiteral("t")}, QStringLiteral("k"),
                              QStringLiteral("y"));
        // Qualified because Item has a type() of its own, which returns a string and hides this
        // one. The number is the stock value, so it cannot tell such an item from a plain row;
        // dynamic_cast has to.
        QCOMPARE(item.QListWidgetItem::type(), int(QListWidgetItem::Type));
        QCOMPARE(item.text(), QStringLiteral("n"));
        // The clone belongs to no list, so the test owns it. The cast below shows that the copy
        // kept its class, and with it the fields a plain QListWidgetItem lacks.
        QScopedPointer<QListWidgetItem> clone(item.clone());
        auto *copy = dynamic_cast<typename T::Item *>(clone.data());
        QVERIFY(copy);
        QCOMPARE(copy->name(), QStringLiteral("n"));
        QCOMPARE(copy->description(), QStringLiteral("d"));
        QCOMPARE(copy->tags(), QStringList{"t"});
        QCOMPARE(copy->kind(), QStringLiteral("k"));
        QCOMPARE(copy->type(), QStringLiteral("y"));
        QCOMPARE(copy->text(), QStringLiteral("n"));

        typename T::List list;
        // Adding a whole item must keep its extra fields, which the kind of row 0 shows.
        list.addItem(item);
        list.addItem(QStringLiteral("m"));
        QCOMPARE(list.count(), 2);
        QCOMPARE(dynamic_cast<typename T::Item *>(list.item(0))->kind(), QStringLiteral("k"));
        // A row added afterwards has to be row 0 again, so clearing leaves the list usable.
        list.clear();
        QCOMPARE(list.count(), 0);
        list.addItem(QStringLiteral("again"));
        QCOMPARE(list.item(0)->text(), QStringLiteral("again"));
    }

    template <class T>
    void stripRun()
    {
        QFETCH(QString, html);
        QFETCH(QString, plain);
        QCOMPARE(T::unhtmlize(html), plain);
    }

    template <class T>
    void paintRun()
    {
        QFETCH(int, theme);
        QFETCH(Painter, colors);
        typename T::List list;
        list.resize(400, 300);
        list.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Wide, heavy letters give ink() enough pixels of full colour. The second row has no
        // description and no tags; it serves the check of the selected state at the end.
        list.addItem(QStringLiteral("MMMM"), QStringLiteral("<p>WWWW</p>"), {QStringLiteral("HHHH")});
        list.addItem(QStringLiteral("second"), QString(), {});
        T::listTheme(&list, theme);
        T::listTheme(&list, theme); // again: the same colours
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        const QRect row = list.visualItemRect(list.item(0));
        QCOMPARE(row.size().height(), 80);
        // Grabbing the viewport gives the image the same origin as visualItemRect(): row 0 covers
        // y 0 to 79 and row 1 starts at 80. The reads below take image pixels for widget
        // coordinates, which holds at a device pixel ratio of 1.
        const QImage image = list.viewport()->grab().toImage();
        const int W = row.width();
        const int probe = W - 40; // right of every text, left of the arrow
        // Going down the probe column, y = 0 is background, 1 the top line, 78 the last background
        // and 79 the bottom line. The background gets a small tolerance for shading; the lines
        // must match exactly.
        QVERIFY2(near(image.pixelColor(probe, 0), colors.top, 2), qPrintable(image.pixelColor(probe, 0).name()));
        QVERIFY2(near(image.pixelColor(probe, 78), colors.bottom, 3), qPrintable(image.pixelColor(probe, 78).name()));
        QVERIFY(near(image.pixelColor(probe, 1), colors.topLine, 0));
        QVERIFY(near(image.pixelColor(probe, 79), colors.bottomLine, 0));
        // Stands for the background behind the texts; ink() measures distance from it.
        const QColor mid = image.pixelColor(probe, 40);
        // 40 per channel allows for smoothed glyphs, whose strongest pixel may still fall short of
        // the pure colour.
        QVERIFY2(near(ink(image, QRect(5, 5, 60, 20), mid), colors.name, 40), qPrintable(ink(image, QRect(5, 5, 60, 20), mid).name()));
        QVERIFY(near(ink(image, QRect(5, 30, 60, 20), mid), colors.description, 40));
        // Starts at x = 40 to leave out the tag picture at the left. The tag colour is the same in
        // all themes, so it is written here and not in Painter.
        const QColor tags = ink(image, QRect(40, 55, 60, 20), mid);
        QVERIFY2(near(tags, QColor("#6a769d"), 40), qPrintable(tags.name()));
        // The arrow stands at the right, the tag picture at (5, 55).
        QVERIFY(!near(ink(image, QRect(W - 20, 30, 14, 20), mid), mid, 30));
        // 30 is more than the widest shading in the table, 247 - 220 = 27, so bare background
        // cannot pass for a picture.
        QVERIFY(!near(ink(image, QRect(5, 55, 16, 16), mid), mid, 30));
        // Rows are painted the same whatever their state.
        list.setCurrentRow(1);
        // Row 1 is current now and starts at y = 80. Its line and middle are held against the
        // colours of row 0, so a selection highlight would fail here.
        const QImage selected = list.viewport()->grab().toImage();
        QCOMPARE(selected.pixelColor(probe, 80 + 1), colors.topLine);
        QVERIFY(near(selected.pixelColor(probe, 80 + 40), mid, 3));
    }

private slots:
    void click_data()
    {
        QTest::addColumn<Generation>("generation");
        QTest::addColumn<QString>("description");
        ZEB_BOTH_ROWS("description", << "<p>two</p>");
        ZEB_BOTH_ROWS("no description", << QString());
    }
    void click() { ZEB_RUN(clickRun); }

    void dragCarriesFirst_data() { ZEB_GENERATIONS_DATA(); }
    void dragCarriesFirst() { ZEB_RUN(dragCarriesFirst); }

    void itemsAndClear_data() { ZEB_GENERATIONS_DATA(); }
    void itemsAndClear() { ZEB_RUN(itemsAndClear); }

    void strip_data()
    {
        QTest::addColumn<Generation>("generation");
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("plain");
        ZEB_BOTH_ROWS("paragraph", << "<p>one <b>two</b></p>" << "one two");
        // These entities are predefined in XML. The decoded < and > are text and must not be
        // stripped as a tag afterwards.
        ZEB_BOTH_ROWS("entities", << "<p>a &amp; b &lt;c&gt;</p>" << "a & b <c>");
        ZEB_BOTH_ROWS("empty", << QString() << QString());
        // Not XML: the whole text as Qt's HTML reader gives it, on one line.
        ZEB_BOTH_ROWS("line break", << "<p>one<br>two</p>" << "one two");
        // nbsp is not among the entities XML predefines, so an XML reader alone would stop here.
        ZEB_BOTH_ROWS("nbsp", << "<p>a&nbsp;b</p>" << "a b");
        ZEB_BOTH_ROWS("bare text", << "just text" << "just text");
        ZEB_BOTH_ROWS("unclosed", << "<p>one <b>two" << "one two");
        // Two top-level elements do not make one XML document. The break between the paragraphs
        // becomes a single space.
        ZEB_BOTH_ROWS("two paragraphs", << "<p>a</p><p>b</p>" << "a b");
    }
    void strip() { ZEB_RUN(stripRun); }

    void paint_data()
    {
        QTest::addColumn<Generation>("generation");
        QTest::addColumn<int>("theme");
        QTest::addColumn<Painter>("colors");
        const QColor lightGray(Qt::lightGray), darkGray(Qt::darkGray), gray(Qt::gray);
        // Written out row by row, since the colours belong to one generation each. The theme
        // number is the one that generation's listTheme() takes, and the colours follow the field
        // order of Painter.
        QTest::newRow("older: default") << Generation::Older << 0
            << Painter{QColor(247, 247, 247), QColor(220, 220, 220), Qt::white, Qt::black, gray, darkGray};
        QTest::newRow("older: setBlue") << Generation::Older << 1
            << Painter{QColor("#60666c"), QColor("#4b5157"), QColor("#828589"), lightGray, lightGray, QColor("#1f2025")};
        QTest::newRow("older: setDark") << Generation::Older << 2
            << Painter{QColor(39, 39, 39), QColor(16, 16, 16), QColor(45, 45, 45), lightGray, darkGray, Qt::black};
        // The newer rows give top and bottom the same colour: their background is flat, where the
        // older ones shade.
        QTest::newRow("newer: default") << Generation::Newer << 0
            << Painter{QColor("#efefef"), QColor("#efefef"), Qt::white, Qt::black, gray, darkGray};
        QTest::newRow("newer: setDark") << Generation::Newer << 1
            << Painter{QColor(16, 16, 16), QColor(16, 16, 16), QColor(45, 45, 45), lightGray, darkGray, Qt::black};
        QTest::newRow("newer: setDoom") << Generation::Newer << 2
            << Painter{QColor("#282C34"), QColor("#282C34"), QColor(45, 45, 45), lightGray, darkGray, Qt::black};
    }
    void paint() { ZEB_RUN(paintRun); }
};

// The click and paint bodies wait for a shown window, so the platform has to expose and paint
// widgets.
QTEST_MAIN(tst_zebItemList)
#include "tst_zebItemList.moc"
