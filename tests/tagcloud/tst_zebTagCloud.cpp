/*
 * Tests a tag cloud widget and its tag class: copying, comparison, font sizes, the generated HTML,
 * colours, sorting and clicks. The bodies are templates over a traits type T, which names the Tag
 * and Cloud classes, the comparison functions and the class-specific message texts; the slots hand
 * them to ZEB_RUN with rows from their _data partners. Bodies that check output add tags, call
 * render() and then read html(), toPlainText() or a grab of the painted widget. Adding, sorting or
 * setting the font size leaves the shown document as it was until render(), whereas clear()
 * empties it at once.
 */
#include "fileAccessProbe.h"
#include "tagCloudTraits.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTextCursor>
#include <QTextDocument>

#include <climits>

static const QString averageMessage = QStringLiteral("AverageFontSize must be non-zero and non-negative.");
static const QString rangeMessage = QStringLiteral("FontSizeRange must be non-zero and non-negative.");

// Collects the pixel sizes in document order, which is the order of the tags. The optional minus
// sign lets a negative size show up as a wrong number instead of being skipped.
static QList<int> sizesIn(const QString &html)
{
    QList<int> sizes;
    QRegularExpressionMatchIterator it = QRegularExpression(QStringLiteral("font-size: (-?\\d+)px")).globalMatch(html);
    while (it.hasNext())
        sizes << it.next().captured(1).toInt();
    return sizes;
}

// Takes what stands between the end of the opening tag and the closing tag with its trailing
// space. The texts come back as HTML source, so an escaped character stays escaped.
static QStringList anchorTexts(const QString &html)
{
    QStringList texts;
    QRegularExpressionMatchIterator it = QRegularExpression(QStringLiteral("\">([^<]*)</a> ")).globalMatch(html);
    while (it.hasNext())
        texts << it.next().captured(1);
    return texts;
}

// The colour in the image farthest from the background: the ink of the text
// drawn there, where the strokes of a large font cover whole pixels.
static QColor ink(const QImage &image, const QColor &background)
{
    QColor best = background;
    // Starting below zero makes the first pixel count even if it equals the background, so a blank
    // image returns the background colour. A tie keeps the earlier pixel.
    int bestDistance = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The distance is the sum of the three channel differences, with alpha left out: pure
            // blue on white gives 255 + 255 + 0 = 510.
            const int distance = qAbs(c.red() - background.red()) + qAbs(c.green() - background.green())
                + qAbs(c.blue() - background.blue());
            if (distance > bestDistance) {
                bestDistance = distance;
                best = c;
            }
        }
    }
    return best;
}

// Clicks the middle of the first character of the tag's text in the shown
// cloud, as a user would.
template <class T>
static void clickTag(typename T::Cloud &cloud, const QString &text)
{
    // The search ignores case and stops at the first hit, so no earlier tag in the cloud may
    // contain the text.
    QTextCursor found = cloud.document()->find(text);
    // A failure here leaves only this helper. The calling test goes on and then fails on its
    // signal count.
    QVERIFY2(!found.isNull(), qPrintable(text));
    QTextCursor at(cloud.document());
    // The cursor rectangles before and after the first character mark its two sides, both in
    // viewport coordinates. With x at 10 and 20 the click lands at 15, inside the link and not on
    // its edge.
    at.setPosition(found.selectionStart());
    const QRect left = cloud.cursorRect(at);
    at.setPosition(found.selectionStart() + 1);
    const QRect right = cloud.cursorRect(at);
    const QPoint point((left.x() + right.x()) / 2, left.center().y());
    QTest::mouseClick(cloud.viewport(), Qt::LeftButton, Qt::NoModifier, point);
}

class tst_zebTagCloud : public QObject
{
    Q_OBJECT

    template <class T>
    void tagIsAValue()
    {
        typename T::Tag empty;
        QCOMPARE(empty.count(), 0);
        QVERIFY(empty.text().isEmpty() && empty.color().isEmpty() && empty.items().isEmpty());

        typename T::Tag a(QStringLiteral("physics"), 3, {QStringLiteral("run-1")}, QStringLiteral("#ff0000"));
        typename T::Tag copy(a);
        typename T::Tag assigned;
        assigned = a;
        // Every field of the source changes after the copies were made, so a copy that shared its
        // data with the source would give itself away below.
        a.setText(QStringLiteral("maths"));
        a.setCount(9);
        a.setItems({});
        a.setColor({});
        for (const typename T::Tag *tag : {&copy, &assigned}) {
            QCOMPARE(tag->text(), QStringLiteral("physics"));
            QCOMPARE(tag->count(), 3);
            QCOMPARE(tag->items(), QStringList{QStringLiteral("run-1")});
            QCOMPARE(tag->color(), QStringLiteral("#ff0000"));
        }
    }

    // Pins down how the four comparison functions treat equal input: the two Less forms are
    // strict, while the two More forms also accept a tie.
    template <class T>
    void comparisons()
    {
        // a is lower than b in both text and count, and b and c are equal in both, so these three
        // tags serve the text and the number checks alike.
        const typename T::Tag a(QStringLiteral("B"), 1), b(QStringLiteral("a"), 2), c(QStringLiteral("a"), 2);
        // Code-unit order: "B" (0x42) comes before "a" (0x61).
        QVERIFY(T::alphaLess(a, b));
        QVERIFY(!T::alphaLess(b, a));
        QVERIFY(!T::alphaMore(a, b));
        QVERIFY(T::alphaMore(b, c)); // true for equal texts too
        QVERIFY(T::numLess(a, b));
        QVERIFY(!T::numLess(b, c));
        QVERIFY(T::numMore(b, c)); // true for equal counts too
        QVERIFY(!T::numMore(a, b));
    }

    // Renders tags with the given counts and compares the sizes in the HTML and the debug output,
    // both in exact order. The tags are named t0, t1 and so on, as their texts play no part.
    template <class T>
    void fontSizesRun()
    {
        QFETCH(int, average);
        QFETCH(int, range);
        QFETCH(QList<int>, counts);
        QFETCH(QList<int>, sizes);
        QFETCH(QStringList, messages);
        // The rows are shared between the classes but this message differs, so they carry a
        // placeholder that is replaced here.
        messages.replaceInStrings(QStringLiteral("HASHER"), QString::fromLatin1(T::hasherMessage));

        typename T::Cloud cloud;
        // INT_MIN means that the setter is not called, so it cannot itself be tried as a setting.
        if (average != INT_MIN)
            cloud.setFontSize(average);
        if (range != INT_MIN)
            cloud.setFontRange(range);
        for (int i = 0; i < counts.size(); ++i)
            cloud.addTag(QStringLiteral("t%1").arg(i), counts.at(i));
        // Created right before render(), so that the lines compared below are those of the
        // rendering alone.
        DebugLines debug;
        cloud.render();
        QCOMPARE(debug.lines, messages);
        QCOMPARE(sizesIn(cloud.html()), sizes);
    }

    // Compares the whole document made from a single tag. With an average of 12 and a range of 6,
    // a lone tag gets 12 - 6 / 2 = 9 pixels whatever its count, which is why each expected anchor
    // says 9px.
    template <class T>
    void documentRun()
    {
        QFETCH(QString, text);
        QFETCH(int, count);
        QFETCH(QStringList, items);
        QFETCH(QString, color);
        QFETCH(QString, anchor);

        typename T::Cloud cloud;
        cloud.setFontSize(12);
        cloud.setFontRange(6);
        cloud.addTag(typename T::Tag(text, count, items, color));
        cloud.render();
        QCOMPARE(cloud.html(), QStringLiteral("<div align=\"justify\">\n") + anchor + QStringLiteral("</div>\n"));
        // Whatever the text holds, the browser shows it as typed.
        QCOMPARE(cloud.toPlainText(), text + QLatin1Char(' '));
    }

    // Puts a file name into a colour text and checks that drawing the cloud does not read that
    // file. Two files show it in different ways: a fifo reports its readers, and /dev/zero, which
    // never ends, would drive up memory use if it were read.
    template <class T>
    void colourNeverLoadsFilesRun()
    {
        QFETCH(QString, color); // %1: the file named
        QFETCH(QString, style);
        QFETCH(bool, refused);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString fifoPath = dir.filePath(QStringLiteral("fifo"));
        FifoWatch fifo(fifoPath);
        QVERIFY(fifo.isValid());

        typename T::Cloud cloud;
        cloud.setFontSize(16);
        cloud.setFontRange(4);
        cloud.resize(300, 120);
        cloud.show();
        QVERIFY(QTest::qWaitForWindowExposed(&cloud));
        // Taken once the window is up, so that the memory needed to show it is not counted. A peak
        // never falls, so the difference is the growth since this point.
        const qint64 peak = peakResidentKiB();
        for (const QString &file : {fifoPath, QStringLiteral("/dev/zero")}) {
            cloud.clear();
            cloud.addTag(QStringLiteral("physics"), 2, {}, color.arg(file));
            DebugLines debug;
            cloud.render();
            cloud.grab(); // lays the cloud out and paints it
            QCOMPARE(fifo.readers(), 0);
            // The limit is 256 MiB, as the figures are in KiB.
            QVERIFY2(peakResidentKiB() - peak < 256 * 1024, qPrintable(QString::number(peakResidentKiB() - peak)));
            // The style must end right after the expected colour, so nothing else from the colour
            // text can have got into it.
            QVERIFY2(cloud.html().contains(QStringLiteral("text-decoration: none; ") + style + QStringLiteral("\" ")),
                     qPrintable(cloud.html()));
            QString quoted; // as the debug stream quotes a string
            // The debug stream writes a space after each value, hence the trimmed() below. It is a
            // temporary, so quoted is complete at the end of this statement.
            QDebug(&quoted) << color.arg(file);
            const QString refusal = QStringLiteral("%1::render: refused the colour %2 of the tag \"physics\" as it is "
                                                   "not a colour")
                                        .arg(QString::fromLatin1(T::cloudName), quoted.trimmed());
            // Checks both directions: the message must be there for a refused colour and must be
            // missing for an accepted one.
            QCOMPARE(debug.lines.contains(refusal), refused);
            QCOMPARE(cloud.toPlainText(), QStringLiteral("physics "));
        }
    }

    // Checks the colour twice, in the painted pixels and in the HTML, since a style the browser
    // could not parse would still look right in the HTML.
    template <class T>
    void colourWithBlanksRun()
    {
        QFETCH(QString, color);
        QFETCH(QString, drawn);
        typename T::Cloud cloud;
        // At 48 with a range of 4 the lone tag is drawn at 46 pixels, large enough for strokes
        // with solid pixels. In small text, smoothing would mix the colour with the background.
        cloud.setFontSize(48);
        cloud.setFontRange(4);
        cloud.resize(400, 120);
        cloud.addTag(QStringLiteral("HIM"), 1, {}, color);
        DebugLines debug;
        cloud.render();
        cloud.show();
        QVERIFY(QTest::qWaitForWindowExposed(&cloud));
        const QImage image = cloud.viewport()->grab().toImage();
        // The short text starts at the top left, so the bottom right corner holds plain
        // background.
        const QColor background = image.pixelColor(image.width() - 1, image.height() - 1);
        const QColor seen = ink(image, background);
        QVERIFY2(seen == QColor(drawn), qPrintable(seen.name()));
        QVERIFY2(cloud.html().contains(QStringLiteral("color: ") + drawn + QStringLiteral(";\" ")),
                 qPrintable(cloud.html()));
        QCOMPARE(debug.lines, QStringList()); // nothing refused
    }

    // Covers each form of addTag() in one cloud, then shows which calls leave the document alone
    // and which one redraws it.
    template <class T>
    void addFormsAndClear()
    {
        typename T::Cloud cloud;
        cloud.setFontSize(12);
        cloud.setFontRange(6);
        cloud.addTag(QStringLiteral("a"), 1);
        cloud.addTag(QStringLiteral("b"), 2, {QStringLiteral("x"), QStringLiteral("y")});
        cloud.addTag(QStringLiteral("c"), 3, {QStringLiteral("z")}, QStringLiteral("red"));
        cloud.addTag(typename T::Tag(QStringLiteral("a"), 4)); // no check for the same text
        cloud.render();
        const QString html = cloud.html();
        QCOMPARE(anchorTexts(html), (QStringList{"a", "b", "c", "a"}));
        QVERIFY(html.contains(QStringLiteral("item=\"\">a</a> ")));
        // The tag was added with the items "x" and "y"; only the first goes into the attribute. A
        // tag without items gets an empty one.
        QVERIFY(html.contains(QStringLiteral("item=\"x\">b</a> ")));
        QVERIFY(html.contains(QStringLiteral("color: #ff0000;\" item=\"z\">c</a> ")));

        // Adding and changing settings leave the shown document alone.
        cloud.addTag(QStringLiteral("d"), 5);
        cloud.setFontSize(30);
        QCOMPARE(cloud.html(), html);

        cloud.clear();
        // No render() comes before this check: clear() has to replace the document itself, and the
        // tag "d" that was never drawn goes as well.
        QCOMPARE(cloud.html(), QStringLiteral("<div align=\"justify\">\n</div>\n"));
        QVERIFY(cloud.tags().isEmpty());
        QCOMPARE(cloud.toPlainText(), QString());
    }

    // Sorts three tags whose order of adding, m Z b, matches none of the sorted results, so a sort
    // that did nothing could not pass for one that worked.
    template <class T>
    void sortRun()
    {
        QFETCH(int, type);
        QFETCH(int, order);
        QFETCH(QStringList, expected);
        using Cloud = typename T::Cloud;
        Cloud cloud;
        cloud.setFontSize(12);
        cloud.setFontRange(6);
        cloud.addTag(QStringLiteral("m"), 3);
        cloud.addTag(QStringLiteral("Z"), 7);
        cloud.addTag(QStringLiteral("b"), 5);
        cloud.render();
        const QString before = cloud.html();
        // The rows hold plain integers, which also lets them pass a type the class does not know.
        cloud.setSortingType(typename Cloud::SortingType(type));
        cloud.setSortingOrder(typename Cloud::SortingOrder(order));
        cloud.sort();
        QCOMPARE(cloud.html(), before); // no redraw until render()
        // The order is checked in tags() first and again in the drawn anchors after render(), to
        // tell a wrong sort from a wrong drawing.
        QStringList texts;
        for (const auto &tag : cloud.tags())
            texts << tag.text();
        QCOMPARE(texts, expected);
        cloud.render();
        QCOMPARE(anchorTexts(cloud.html()), expected);
    }

    // Clicks a real link and expects the tag's text back exactly as given, after its trip through
    // the link address and its encoding.
    template <class T>
    void clickRun()
    {
        QFETCH(QString, text);
        typename T::Cloud cloud;
        cloud.setFontSize(20);
        cloud.setFontRange(1);
        cloud.resize(400, 200);
        // This tag comes first, so the click has to find the second link and not just any link in
        // the cloud.
        cloud.addTag(QStringLiteral("neighbour"), 1);
        cloud.addTag(text, 1);
        cloud.render();
        cloud.show();
        QVERIFY(QTest::qWaitForWindowExposed(&cloud));

        QSignalSpy spy(&cloud, SIGNAL(tagClicked(QString)));
        clickTag<T>(cloud, text);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), text);
        // The cloud is still on show: the link was reported, not followed.
        QCOMPARE(cloud.toPlainText(), QStringLiteral("neighbour ") + text + QLatin1Char(' '));
        // A browser that had followed the link would have changed its source.
        QCOMPARE(cloud.source(), QUrl());
    }

    // Calls the slot directly with hand-made addresses, with no rendering or mouse involved.
    template <class T>
    void linkForms()
    {
        typename T::Cloud cloud;
        QSignalSpy spy(&cloud, SIGNAL(tagClicked(QString)));
        // A host as QUrl reads it: what clouds written elsewhere still give.
        cloud.onLinkClicked(QUrl(QStringLiteral("tag://physics")));
        // QUrl turns a host into lower case, so the capital is lost before the slot sees it. The
        // path form in the next call keeps case and is percent-decoded, so %2B comes back as a
        // plus sign.
        cloud.onLinkClicked(QUrl(QStringLiteral("tag://Physics")));
        cloud.onLinkClicked(QUrl(QStringLiteral("tag:///C%2B%2B")));
        QCOMPARE(spy.count(), 3);
        QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("physics"));
        QCOMPARE(spy.at(1).at(0).toString(), QStringLiteral("physics"));
        QCOMPARE(spy.at(2).at(0).toString(), QStringLiteral("C++"));
    }

private slots:
    void tagIsAValue_data() { ZEB_GENERATIONS_DATA(); }
    void tagIsAValue() { ZEB_RUN(tagIsAValue); }

    void comparisons_data() { ZEB_GENERATIONS_DATA(); }
    void comparisons() { ZEB_RUN(comparisons); }

    // The expected sizes fit average - range / 2 + range * (count - min) / (max - min + 1), with
    // the fraction cut off. The messages must be listed in the order they are printed.
    void fontSizes_data()
    {
        QTest::addColumn<Generation>("generation");
        QTest::addColumn<int>("average"); // INT_MIN: left at its default
        QTest::addColumn<int>("range");
        QTest::addColumn<QList<int>>("counts");
        QTest::addColumn<QList<int>>("sizes");
        QTest::addColumn<QStringList>("messages");
        const QStringList none;
        ZEB_BOTH_ROWS("defaults", << INT_MIN << INT_MIN << QList<int>{1, 5} << QList<int>{0, 0}
                                  << QStringList{averageMessage, rangeMessage, "HASHER"});
        // The lowest size is 12 - 3 = 9 and the divisor is 10 - 1 + 1 = 10, so each step in count
        // adds 0.6. A count of 5 gives 11.4, cut to 11, and 10 gives 14.4, cut to 14.
        ZEB_BOTH_ROWS("12/6 over 1 2 5 10", << 12 << 6 << QList<int>{1, 2, 5, 10} << QList<int>{9, 9, 11, 14} << none);
        // Exact arithmetic would give 13 + 14 * 1 / 2 = 20 for the second tag. The expected 19
        // fixes the rounding of single precision, so a change to double could alter this row.
        ZEB_BOTH_ROWS("20/14 single precision", << 20 << 14 << QList<int>{1, 2} << QList<int>{13, 19} << none);
        ZEB_BOTH_ROWS("one tag at the base", << 12 << 6 << QList<int>{7} << QList<int>{9} << none);
        // The minimum stays at 10^8 instead of rising to 200000000, so the first tag lies about
        // halfway up, at 9 + 3 = 12. Measured from its own count it would get 9.
        ZEB_BOTH_ROWS("counts above 10^8 keep the minimum", << 12 << 6 << QList<int>{200000000, 300000000}
                                                            << QList<int>{12, 15} << none);
        // The maximum stays at 0 and the minimum is -5, so the divisor is 6. The count of -1 gives
        // 9 + 6 * 4 / 6 = 13.
        ZEB_BOTH_ROWS("all negative keep the maximum", << 12 << 6 << QList<int>{-5, -1} << QList<int>{9, 13} << none);
        // INT_MAX - INT_MIN does not fit in an int, so the span has to be computed in a wider type
        // or in floating point.
        ZEB_BOTH_ROWS("whole int range", << 12 << 6 << QList<int>{INT_MIN, INT_MAX} << QList<int>{9, 15} << none);
        // A stored 0 brings the same messages as settings never made. The HASHER line goes
        // together with the range message in each of these rows.
        ZEB_BOTH_ROWS("negative settings stored as 0", << -4 << -3 << QList<int>{1, 2} << QList<int>{0, 0}
                                                       << QStringList{averageMessage, rangeMessage, "HASHER"});
        ZEB_BOTH_ROWS("range 0 draws the base size", << 12 << 0 << QList<int>{1, 50} << QList<int>{12, 12}
                                                     << QStringList{rangeMessage, "HASHER"});
        ZEB_BOTH_ROWS("no tags", << INT_MIN << 6 << QList<int>{} << QList<int>{} << QStringList{averageMessage});
    }
    void fontSizes() { ZEB_RUN(fontSizesRun); }

    // Each row gives one tag and the exact anchor expected for it, so attribute order and spacing
    // count too.
    void document_data()
    {
        QTest::addColumn<Generation>("generation");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("color");
        QTest::addColumn<QString>("anchor");
        const QString style = QStringLiteral("text-decoration: none; ");
        // The title comes from the count, not from the number of items: two items with a count of
        // 1 still read "1 item". The empty colour gives the default #6a769d.
        ZEB_BOTH_ROWS("physics", << "physics" << 1 << QStringList{"run-42", "run-43"} << QString()
                                 << "<a href=\"tag://physics\" title=\"1 item\" style=\"font-size: 9px; "
                                    "text-decoration: none; color: #6a769d;\" item=\"run-42\">physics</a> ");
        ZEB_BOTH_ROWS("colour without hash", << "x" << 0 << QStringList{} << "ff0000"
                                             << "<a href=\"tag://x\" title=\"0 items\" style=\"font-size: 9px; " + style
                                                    + "color: #ff0000;\" item=\"\">x</a> ");
        ZEB_BOTH_ROWS("colour with hash", << "x" << 2 << QStringList{} << "#ff0000"
                                          << "<a href=\"tag://x\" title=\"2 items\" style=\"font-size: 9px; " + style
                                                 + "color: #ff0000;\" item=\"\">x</a> ");
        ZEB_BOTH_ROWS("named colour", << "x" << -2 << QStringList{"i"} << "red"
                                      << "<a href=\"tag://x\" title=\"-2 items\" style=\"font-size: 9px; " + style
                                             + "color: #ff0000;\" item=\"i\">x</a> ");
        ZEB_BOTH_ROWS("short colour without hash", << "x" << 1 << QStringList{} << "fFf"
                                                   << "<a href=\"tag://x\" title=\"1 item\" style=\"font-size: 9px; "
                                                          + style + "color: #ffffff;\" item=\"\">x</a> ");
        // An eight-digit colour has its alpha first, and the 80 is kept in the output.
        ZEB_BOTH_ROWS("translucent colour", << "x" << 1 << QStringList{} << "#80ff0000"
                                            << "<a href=\"tag://x\" title=\"1 item\" style=\"font-size: 9px; " + style
                                                   + "color: #80ff0000;\" item=\"\">x</a> ");
        // Markers in a text or an item name stay as typed.
        ZEB_BOTH_ROWS("marker in the text", << "a%2b%4" << 1 << QStringList{"%1"} << QString()
                                            << "<a href=\"tag:///a%252b%254\" title=\"1 item\" style=\"font-size: 9px; "
                                                   + style + "color: #6a769d;\" item=\"%1\">a%2b%4</a> ");
        // Markup in a text is shown, not run; a quote cannot leave an attribute.
        ZEB_BOTH_ROWS("markup in the text", << "<b>x</b>\"" << 1 << QStringList{"\"><i>"} << "red\" onclick=\"x"
                                            << "<a href=\"tag:///%3Cb%3Ex%3C%2Fb%3E%22\" title=\"1 item\" style=\"font-size: 9px; "
                                                   + style + "color: #6a769d;\" item=\"&quot;&gt;&lt;i&gt;\">"
                                                   "&lt;b&gt;x&lt;/b&gt;&quot;</a> ");
        // A capital moves the text into the path, after three slashes, because a host would lose
        // its case. The all-lower-case "physics" above stays in the host form.
        ZEB_BOTH_ROWS("upper case", << "Physics" << 1 << QStringList{} << QString()
                                    << "<a href=\"tag:///Physics\" title=\"1 item\" style=\"font-size: 9px; " + style
                                           + "color: #6a769d;\" item=\"\">Physics</a> ");
    }
    void document() { ZEB_RUN(documentRun); }

    // A colour is parsed as one: whatever else the text holds never reaches
    // the browser, which would read the files a style names.
    void colourNeverLoadsFiles_data()
    {
        QTest::addColumn<Generation>("generation");
        QTest::addColumn<QString>("color");
        QTest::addColumn<QString>("style");
        QTest::addColumn<bool>("refused");
        // The default colour of a tag, which also takes the place of a refused one.
        const QString standard = QStringLiteral("color: #6a769d;");
        ZEB_BOTH_ROWS("background image after a colour", << "fff;background-image:url(%1)" << standard << true);
        ZEB_BOTH_ROWS("background after a hash colour", << "#fff; background: url('%1')" << standard << true);
        ZEB_BOTH_ROWS("image alone", << "url(%1)" << standard << true);
        ZEB_BOTH_ROWS("quote out of the style", << "red\"><img src=\"%1\">" << standard << true);
        // QColor stops reading a name at a character it cannot take: the
        // name counts as red, and red is what goes in.
        ZEB_BOTH_ROWS("name QColor reads only in part",
                      << QString::fromUtf8("red\xe4\xb8\x80;background-image:url(%1)") << "color: #ff0000;" << false);
    }
    void colourNeverLoadsFiles() { ZEB_RUN(colourNeverLoadsFilesRun); }

    // Blanks around a colour, as a colour typed in a form or read from a file
    // comes, are not part of it: the tag is drawn in the colour they surround.
    void colourWithBlanks_data()
    {
        QTest::addColumn<Generation>("generation");
        QTest::addColumn<QString>("color");
        QTest::addColumn<QString>("drawn");
        // The short form doubles each digit, so a, b and c become aa, bb and cc.
        ZEB_BOTH_ROWS("space after a short colour", << "#abc " << "#aabbcc");
        ZEB_BOTH_ROWS("space before", << " #abc" << "#aabbcc");
        ZEB_BOTH_ROWS("tab before, newline after", << "\t#0000ff\n" << "#0000ff");
        // The blanks have to go before the missing hash is added, or the digits would not follow
        // it directly.
        ZEB_BOTH_ROWS("blanks around a colour without hash", << "  c02040\t " << "#c02040");
        ZEB_BOTH_ROWS("newline after a named colour", << "green\r\n" << "#008000");
        // The colours users give without blanks are drawn as before.
        ZEB_BOTH_ROWS("no blanks", << "#abc" << "#aabbcc");
        ZEB_BOTH_ROWS("named colour", << "red" << "#ff0000");
    }
    void colourWithBlanks() { ZEB_RUN(colourWithBlanksRun); }

    void addFormsAndClear_data() { ZEB_GENERATIONS_DATA(); }
    void addFormsAndClear() { ZEB_RUN(addFormsAndClear); }

    // The tags are m with 3, Z with 7 and b with 5. The integers are cast to the sorting enums:
    // type 0 sorts by text and 1 by count, order 0 ascends and 1 descends.
    void sort_data()
    {
        QTest::addColumn<Generation>("generation");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("order");
        QTest::addColumn<QStringList>("expected");
        // By code unit the capital Z comes before both small letters. Since Z also has the highest
        // count, this list equals the one for descending counts.
        ZEB_BOTH_ROWS("alpha asc", << 0 << 0 << QStringList{"Z", "b", "m"});
        ZEB_BOTH_ROWS("alpha desc", << 0 << 1 << QStringList{"m", "b", "Z"});
        ZEB_BOTH_ROWS("num asc", << 1 << 0 << QStringList{"m", "b", "Z"});
        ZEB_BOTH_ROWS("num desc", << 1 << 1 << QStringList{"Z", "b", "m"});
        // A type that is neither text nor count leaves the order of adding.
        ZEB_BOTH_ROWS("unknown type", << 2 << 0 << QStringList{"m", "Z", "b"});
    }
    void sort() { ZEB_RUN(sortRun); }

    // The texts cover the different ways into a link: plain lower case, a capital, a letter
    // outside ASCII, a space, and characters that have a meaning in addresses or in HTML.
    void click_data()
    {
        QTest::addColumn<Generation>("generation");
        QTest::addColumn<QString>("text");
        ZEB_BOTH_ROWS("physics", << "physics");
        ZEB_BOTH_ROWS("Physics", << "Physics");
        // These two bytes are the UTF-8 form of one character, U+00E9.
        ZEB_BOTH_ROWS("accent", << QString::fromUtf8("\xc3\xa9"));
        ZEB_BOTH_ROWS("space", << "a b");
        ZEB_BOTH_ROWS("C++", << "C++");
        // Looks like a placeholder of QString::arg() and like the start of a percent escape, yet
        // has to come back unchanged.
        ZEB_BOTH_ROWS("marker", << "%2");
        ZEB_BOTH_ROWS("markup", << "<b>x</b>");
    }
    void click() { ZEB_RUN(clickRun); }

    void linkForms_data() { ZEB_GENERATIONS_DATA(); }
    void linkForms() { ZEB_RUN(linkForms); }
};

QTEST_MAIN(tst_zebTagCloud)
#include "tst_zebTagCloud.moc"
