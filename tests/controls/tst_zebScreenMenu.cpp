/*
 * Checks the screen menu's actions, the scaled picture it takes of a window, the way that picture
 * is saved, and the logo of the about box. Saving blocks in a modal dialog, so the tests that may
 * meet one first create a dialogAnswerer. Its timer keeps firing in the dialog's own event loop,
 * gives the answer from there and thus lets the slot return. The test then reads what was
 * recorded: the number of save dialogs, their title and the texts of message boxes.
 */
#include <zebAboutBox.h>
#include <zebScreenMenu.h>

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

// Answers the modal dialogs a slot opens: the save dialog with a file name
// (or a cancel), and notes and closes any message box.
class dialogAnswerer : public QObject
{
public:
    explicit dialogAnswerer(const QString &file) : m_file(file)
    {
        // The timer repeats, because one slot can open a save dialog and then a message box, and
        // both need an answer.
        connect(&m_timer, &QTimer::timeout, this, [this] { answer(); });
        m_timer.start(10);
    }

    int saveDialogs = 0;
    QStringList boxes;

private:
    void answer()
    {
        // Null while no modal widget is open; both casts then give null and the tick does nothing.
        QWidget *modal = QApplication::activeModalWidget();
        if (QFileDialog *dialog = qobject_cast<QFileDialog *>(modal)) {
            ++saveDialogs;
            title = dialog->windowTitle();
            if (m_file.isEmpty()) {
                dialog->reject();
            } else {
                // The object name is that of the line edit in Qt's own dialog widget, so the
                // dialog has to be that widget and not the platform's native one.
                dialog->findChild<QLineEdit *>("fileNameEdit")->setText(m_file);
                // accept() is protected in QFileDialog, but as a slot it can be called by name.
                QMetaObject::invokeMethod(dialog, "accept");
            }
        } else if (QMessageBox *box = qobject_cast<QMessageBox *>(modal)) {
            boxes << box->text();
            box->close();
        }
    }

public:
    QString title;

private:
    QString m_file;
    QTimer m_timer;
};

class tst_zebScreenMenu : public QObject
{
    Q_OBJECT

private slots:
    void entries()
    {
        zebScreenMenu menu("Screen");
        QCOMPARE(menu.title(), QStringLiteral("Screen"));
        const QList<QAction *> actions = menu.actions();
        // The separator counts as an action, so the indexes run screenshot, separator, start,
        // stop.
        QCOMPARE(actions.size(), 4);
        QCOMPARE(actions.at(0)->text(), QStringLiteral("Take screenshot"));
        QCOMPARE(actions.at(0)->shortcut(), QKeySequence(Qt::Key_Print));
        QVERIFY(actions.at(0)->isEnabled() && actions.at(0)->isVisible());
        QVERIFY(actions.at(1)->isSeparator());
        QCOMPARE(actions.at(2)->text(), QStringLiteral("Start screencast"));
        QCOMPARE(actions.at(2)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Print));
        QVERIFY(!actions.at(2)->isEnabled());
        QCOMPARE(actions.at(3)->text(), QStringLiteral("Stop screencast"));
        QCOMPARE(actions.at(3)->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Print));
        QVERIFY(!actions.at(3)->isEnabled());
    }

    void screenshotSizes_data()
    {
        QTest::addColumn<qlonglong>("maxWidth");
        QTest::addColumn<QSize>("size");
        // Zero and negative widths set no limit, and a limit wider than the window does not
        // enlarge the picture. A smaller one keeps the proportions: 150 of 300 gives a height of
        // 200 * 150 / 300 = 100.
        QTest::newRow("full size") << 0LL << QSize(300, 200);
        QTest::newRow("negative") << -5LL << QSize(300, 200);
        QTest::newRow("exactly as wide") << 300LL << QSize(300, 200);
        QTest::newRow("wider") << 1000LL << QSize(300, 200);
        QTest::newRow("half") << 150LL << QSize(150, 100);
        QTest::newRow("narrow") << 30LL << QSize(30, 20);
    }
    void screenshotSizes()
    {
        QFETCH(qlonglong, maxWidth);
        QFETCH(QSize, size);
        QWidget window;
        window.resize(300, 200);
        QLabel *child = new QLabel(&window);
        child->setGeometry(0, 0, 150, 200);
        // A label does not fill its background by default, and the window's colour would show
        // through.
        child->setAutoFillBackground(true);
        QPalette palette = child->palette();
        palette.setColor(QPalette::Window, Qt::blue);
        child->setPalette(palette);
        zebScreenMenu menu("Screen", &window);
        const QImage image = menu.screenshot(&window, maxWidth);
        QCOMPARE(image.size(), size);
        // Samples the middle of each half, away from the seam that scaling may blur: at 30 x 20
        // the points are x = 7 and x = 22, with the seam at 15.
        QCOMPARE(image.pixelColor(size.width() / 4, size.height() / 2), QColor(Qt::blue));
        QCOMPARE(image.pixelColor(size.width() * 3 / 4, size.height() / 2), window.palette().color(QPalette::Window));
    }

    void withoutParentNothingHappens()
    {
        zebScreenMenu menu("Screen");
        // Should a dialog open after all, the empty name cancels it, so the test fails on the
        // count instead of hanging.
        dialogAnswerer answerer{QString()};
        menu.actions().at(0)->trigger();
        QCOMPARE(answerer.saveDialogs, 0);
    }

    void savesThePicture()
    {
        QTemporaryDir dir;
        QWidget window;
        window.resize(240, 160);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        zebScreenMenu *menu = new zebScreenMenu("Screen", &window);
        // A name without the png extension is still written as PNG.
        const QString file = dir.filePath("shot.picture");
        dialogAnswerer answerer(file);
        menu->takeScreenshot();
        QCOMPARE(answerer.saveDialogs, 1);
        QCOMPARE(answerer.title, QStringLiteral("Save screenshot"));
        QVERIFY(answerer.boxes.isEmpty());
        QImage saved;
        QVERIFY(saved.load(file, "PNG"));
        QCOMPARE(saved.size(), QSize(240, 160));
    }

    void cancelWritesNothing()
    {
        QTemporaryDir dir;
        QWidget window;
        window.resize(100, 100);
        zebScreenMenu *menu = new zebScreenMenu("Screen", &window);
        dialogAnswerer answerer{QString()};
        menu->takeScreenshot();
        QCOMPARE(answerer.saveDialogs, 1);
        // Cancelling is not an error, so no message box may follow.
        QVERIFY(answerer.boxes.isEmpty());
    }

    void failedSaveIsReported()
    {
        QTemporaryDir dir;
        QWidget window;
        window.resize(120, 80);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        zebScreenMenu *menu = new zebScreenMenu("Screen", &window);
        const QString file = dir.filePath("missing/folder/shot.png");
        dialogAnswerer answerer(file);
        // Has to be set up before the slot runs; the test also fails if this warning never comes.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot save the screenshot to .*missing/folder/shot.png"));
        menu->takeScreenshot();
        QCOMPARE(answerer.saveDialogs, 1);
        QCOMPARE(answerer.boxes.size(), 1);
        QVERIFY(answerer.boxes.first().contains(file));
        QVERIFY(!QFile::exists(file));
    }

    void aboutBoxLogo()
    {
        zebAboutBox box;
        const QPixmap icon = box.iconPixmap();
        QCOMPARE(icon.height(), 150);
        QCOMPARE(icon.width(), 150);
        // (75, 75) lies inside a 150 x 150 picture, so its colour is valid and the centre has to
        // be fully opaque.
        QVERIFY(!icon.toImage().pixelColor(75, 75).isValid() || icon.toImage().pixelColor(75, 75).alpha() == 255);
    }
};

QTEST_MAIN(tst_zebScreenMenu)
#include "tst_zebScreenMenu.moc"
