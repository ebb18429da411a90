/*
 * Checks the form that shows one plugin's details, and the plugins editor, with plugins loaded
 * from a test directory. initTestCase() fills the shared zebPluginManager before the other tests
 * run, and form() asks that same instance for its plugins. rows() flattens a built form into
 * strings with the help of fieldText(), so that form() can compare a whole form with one list from
 * form_data(). The last test needs no plugin data and looks only at the editor's widgets.
 */
#include <zebAboutPlugin.h>
#include <zebPlugin.h>
#include <zebPluginManager.h>
#include <zebPluginsEditor.h>

#include <QFormLayout>
#include <QLabel>
#include <QListWidget>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// Joins list entries with a bar, so two authors read "Ada Byron|Carl Gauss" and an empty list
// reads as an empty string. A widget of another type gives "?", which matches no expected row.
QString fieldText(QWidget *field)
{
    if (auto *label = qobject_cast<QLabel *>(field))
        return label->text();
    if (auto *browser = qobject_cast<QTextBrowser *>(field))
        return browser->toPlainText();
    if (auto *list = qobject_cast<QListWidget *>(field)) {
        QStringList entries;
        for (int k = 0; k < list->count(); ++k)
            entries << list->item(k)->text();
        return entries.join(QLatin1Char('|'));
    }
    return QStringLiteral("?");
}

// Each row as "Label: kind: content".
QStringList rows(zebAboutPlugin &form)
{
    QStringList all;
    auto *layout = qobject_cast<QFormLayout *>(form.QWidget::layout());
    // A form without a layout yields an empty list, which is what the rows for unknown and empty
    // names expect.
    if (!layout)
        return all;
    for (int row = 0; row < layout->rowCount(); ++row) {
        auto *label = qobject_cast<QLabel *>(layout->itemAt(row, QFormLayout::LabelRole)->widget());
        QWidget *field = layout->itemAt(row, QFormLayout::FieldRole)->widget();
        // Any other widget type is also called "label" here, but fieldText() then returns "?" for
        // it, so the comparison still fails.
        const QString kind = qobject_cast<QTextBrowser *>(field) ? QStringLiteral("browser")
                             : qobject_cast<QListWidget *>(field) ? QStringLiteral("list")
                                                                 : QStringLiteral("label");
        // The suffix appears only when the field has another parent; no expected string contains
        // it, so a wrongly parented field fails the test.
        const QString owner = field->parentWidget() == &form ? QString() : QStringLiteral(" (not the form's)");
        // The four-argument arg() replaces all markers in one pass, so a "%1" inside a plugin's
        // text stays as it is.
        all << QStringLiteral("%1: %2: %3%4").arg(label->text(), kind, fieldText(field), owner);
    }
    return all;
}

} // namespace

class tst_zebAboutPlugin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        zebPluginManager *manager = zebPluginManager::instance();
        manager->setPath(QStringLiteral(ZEB_VIEWLAYOUT_PLUGIN_DIR));
        manager->initialize();
        // A failure here makes Qt Test skip the remaining tests, which would have no plugins to
        // show.
        QVERIFY(manager->plugin(QStringLiteral("Spectra")));
        QVERIFY(manager->plugin(QStringLiteral("aboutPlain")));
    }

    void form_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("full") << "Spectra"
                              << QStringList{"Name: label: Spectra",
                                             "Version: label: 2.1.0",
                                             "Description: browser: Reads spectra; see the manual.",
                                             "Authors: list: Ada Byron|Carl Gauss",
                                             "Contact: label: spectra@example.org",
                                             "Contributors: list: Emmy Noether",
                                             "Dependencies: list: zebCore|zebModel|fftw"};
        // Missing values keep their rows: the format leaves "Version: label: " with its trailing
        // space.
        QTest::newRow("defaults") << "aboutPlain"
                                  << QStringList{"Name: label: aboutPlain", "Version: label: ",
                                                 "Description: browser: ",  "Authors: list: ",
                                                 "Contact: label: ",        "Contributors: list: ",
                                                 "Dependencies: list: "};
        QTest::newRow("unknown name") << "NoSuchPlugin" << QStringList{};
        QTest::newRow("empty name") << "" << QStringList{};
    }
    void form()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, rows);

        zebAboutPlugin byName(name);
        // The local variable hides the function of the same name, hence the leading colons.
        QCOMPARE(::rows(byName), rows);
        zebAboutPlugin byPlugin(zebPluginManager::instance()->plugin(name));
        QCOMPARE(::rows(byPlugin), rows);

        // Links open in the system browser; an empty form has no browser.
        QCOMPARE(byName.openExternalLinks(), !rows.isEmpty());
        byName.setOpenExternalLinks(false);
        QVERIFY(!byName.openExternalLinks());
        byName.setOpenExternalLinks(true);
        // Switching links on has no effect without a browser, so the getter still returns false
        // for an empty form.
        QCOMPARE(byName.openExternalLinks(), !rows.isEmpty());
        if (rows.isEmpty()) {
            QVERIFY(!byName.QWidget::layout());
            QVERIFY(byName.findChildren<QWidget *>().isEmpty());
        }
    }

    void descriptionIsHtml()
    {
        zebAboutPlugin form(QStringLiteral("Spectra"));
        auto *browser = form.findChild<QTextBrowser *>();
        QVERIFY(browser);
        // The link target is lost in the plain text that form() compares, so it is looked up in
        // the HTML.
        QVERIFY(browser->toHtml().contains(QStringLiteral("https://example.org/spectra")));
        QVERIFY(browser->openExternalLinks());
    }

    void pluginsEditorHoldsAnEmptyTree()
    {
        zebPluginsEditor editor;
        const QList<QTreeWidget *> trees = editor.findChildren<QTreeWidget *>();
        QCOMPARE(trees.size(), 1);
        QCOMPARE(trees.first()->topLevelItemCount(), 0);
        QVERIFY(!trees.first()->testAttribute(Qt::WA_MacShowFocusRect));
        auto *box = qobject_cast<QVBoxLayout *>(editor.layout());
        QVERIFY(box);
        QCOMPARE(box->count(), 1);
        QCOMPARE(box->spacing(), 0);
        // A default QMargins is zero on all four sides.
        QCOMPARE(box->contentsMargins(), QMargins());
    }
};

QTEST_MAIN(tst_zebAboutPlugin)
#include "tst_zebAboutPlugin.moc"
