/*
 * Tests the settings store that holds the plugin path and the per-server entries for path, type
 * and tunnel. Each test starts without a store file, may write entries through a plain QSettings,
 * and then builds the settings object that reads them. extract_key() turns a server URL into the
 * prefix of its entry names, so the lookups depend on it. Results are checked through the return
 * values, the log rows and the file as a second QSettings sees it.
 */
#include <zebDistributedSettings.h>
#include <zebLog.h>
#include <zebLogModel.h>

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

// Copies the text of each log row into a list, in model order, for filtering and counting.
static QStringList rows(const zebLogModel &model)
{
    QStringList out;
    for (int i = 0; i < model.rowCount(); ++i)
        out << model.index(i).data().toString();
    return out;
}

class tst_zebDistributedSettings : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    zebLogModel m_log;

    // QSettings builds this path from the user-scope folder set in initTestCase(), the
    // organization and the application name, so it must match what the tested class passes.
    QString storeFile() const { return m_home.filePath("velko/zeb-distributed.ini"); }

    // Writes entries straight into the store's file, as a user editing it would.
    void writeEntries(const QVariantMap &entries)
    {
        // The local object writes its changes to disk when it is destroyed at the end of the
        // function, so the file is complete before the tested settings open it.
        QSettings raw(storeFile(), QSettings::IniFormat);
        for (auto it = entries.cbegin(); it != entries.cend(); ++it)
            raw.setValue(it.key(), it.value());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        // Comes before any settings object is made, because a changed path does not affect objects
        // that already exist.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_home.path());
        zebLogger::instance().attachModel(&m_log);
        zebLogger::instance().setLevel(zebLog::Trace);
    }
    void init()
    {
        QFile::remove(storeFile());
        m_log.removeRows(0, m_log.rowCount());
    }
    void cleanupTestCase() { zebLogger::instance().detachModel(&m_log); }

    void firstUseCreatesPluginsEntry()
    {
        QVERIFY(!QFile::exists(storeFile()));
        {
            // The inner scope ends the object, and with it any pending write, before the file is
            // inspected.
            zebDistributedSettings settings;
            QCOMPARE(settings.fileName(), storeFile());
        }
        QVERIFY(QFile::exists(storeFile()));
        QSettings raw(storeFile(), QSettings::IniFormat);
        // Construction creates the communicator group and nothing else at the top level.
        QCOMPARE(raw.childGroups(), QStringList{"communicator"});
        QVERIFY(raw.contains("communicator/plugins"));
        QCOMPARE(raw.value("communicator/plugins").toString(), QString());
    }

    // Constructing the settings must fill in the plugins entry only where it is absent, so a
    // configured list survives unchanged.
    void configuredPluginsKept()
    {
        writeEntries({{"communicator/plugins", "/opt/a:/opt/b"}});
        { zebDistributedSettings settings; }
        QSettings raw(storeFile(), QSettings::IniFormat);
        QCOMPARE(raw.value("communicator/plugins").toString(), QString("/opt/a:/opt/b"));
    }

    void extractKey_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<QString>("key");
        QTest::newRow("dotted host") << QUrl("tcp://a.b.c:4000/x") << "a_b_c";
        QTest::newRow("user and port ignored") << QUrl("ssh://me@front.example.org:22") << "front_example_org";
        QTest::newRow("no dots") << QUrl("http://localhost") << "localhost";
        QTest::newRow("ip address") << QUrl("tcp://10.0.0.1:80") << "10_0_0_1";
        QTest::newRow("no host") << QUrl("file:///tmp/x") << "";
        QTest::newRow("empty url") << QUrl() << "";
        // QUrl::host() returns the decoded Unicode name. The literal is split because the c after
        // \xbc is a hex digit and would be read as part of the escape.
        QTest::newRow("decoded idn") << QUrl("http://xn--bcher-kva.de") << QString::fromUtf8("b\xc3\xbc" "cher_de");
    }
    void extractKey()
    {
        QFETCH(QUrl, url);
        QFETCH(QString, key);
        QCOMPARE(extract_key(url), key);
    }

    // Each row stores the given server entries and asks about one server URL.
    void serverLookups_data()
    {
        QTest::addColumn<QVariantMap>("entries");
        QTest::addColumn<QUrl>("server");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("tunnel");
        // Entry names consist of the key for the host and a fixed suffix, so these three belong to
        // a.b.c whatever the scheme or port.
        const QVariantMap full{{"server/a_b_c_server_path", "/opt/zeb/bin/zebDistributedServer"},
                               {"server/a_b_c_server_type", "slurm"},
                               {"server/a_b_c_server_use_tunnel", "true"}};
        QTest::newRow("no entries") << QVariantMap() << QUrl("tcp://a.b.c") << "./zebDistributedServer" << "local" << false;
        QTest::newRow("all entries") << full << QUrl("tcp://a.b.c:5000") << "/opt/zeb/bin/zebDistributedServer" << "slurm" << true;
        QTest::newRow("other scheme and port, same host") << full << QUrl("ssh://user@a.b.c:22/path") << "/opt/zeb/bin/zebDistributedServer" << "slurm" << true;
        QTest::newRow("other host") << full << QUrl("tcp://a.b.d") << "./zebDistributedServer" << "local" << false;
        // The tunnel is on only for the exact text "true"; "True", "1" and "yes" all count as off.
        QTest::newRow("tunnel True") << QVariantMap{{"server/h_server_use_tunnel", "True"}} << QUrl("tcp://h") << "./zebDistributedServer" << "local" << false;
        QTest::newRow("tunnel 1") << QVariantMap{{"server/h_server_use_tunnel", "1"}} << QUrl("tcp://h") << "./zebDistributedServer" << "local" << false;
        QTest::newRow("tunnel false") << QVariantMap{{"server/h_server_use_tunnel", "false"}} << QUrl("tcp://h") << "./zebDistributedServer" << "local" << false;
        QTest::newRow("tunnel yes") << QVariantMap{{"server/h_server_use_tunnel", "yes"}} << QUrl("tcp://h") << "./zebDistributedServer" << "local" << false;
        QTest::newRow("hostless url") << QVariantMap{{"server/_server_type", "oar"}} << QUrl("file:///x") << "./zebDistributedServer" << "oar" << false;
    }
    void serverLookups()
    {
        QFETCH(QVariantMap, entries);
        QFETCH(QUrl, server);
        // Written before the settings are constructed, so they find the row's entries in the file.
        writeEntries(entries);
        zebDistributedSettings settings;
        QTEST(settings.path(server), "path");
        QTEST(settings.server_type(server), "type");
        QTEST(settings.use_ssh_tunnel(server), "tunnel");
        // The lookups leave the store at its top level.
        QCOMPARE(settings.group(), QString());
    }

    // The defaults are handed out and logged but not stored. A path lookup logs two rows, one for
    // filling in the default and one for the path it then found, while the file must gain no
    // server group.
    void defaultsAreReportedNotWritten()
    {
        const QUrl server("tcp://x.y");
        {
            zebDistributedSettings settings;
            QCOMPARE(settings.path(server), QString("./zebDistributedServer"));
            QCOMPARE(settings.server_type(server), QString("local"));
        }
        const QStringList lines = rows(m_log);
        QCOMPARE(lines.filter("Filling in empty path in settings with default path: \"./zebDistributedServer\"").size(), 1);
        QCOMPARE(lines.filter("Found server path in settings: \"./zebDistributedServer\"").size(), 1);
        QCOMPARE(lines.filter("Filling in empty type in settings with default type: \"local\"").size(), 1);
        QSettings raw(storeFile(), QSettings::IniFormat);
        QVERIFY(!raw.childGroups().contains("server"));
    }

    // The entry is stored for a.b and found through a URL with a port, and the lookup logs the
    // tunnel once.
    void tunnelReported()
    {
        writeEntries({{"server/a_b_server_use_tunnel", "true"}});
        zebDistributedSettings settings;
        QVERIFY(settings.use_ssh_tunnel(QUrl("tcp://a.b:1")));
        QCOMPARE(rows(m_log).filter("ssh port forwarding is set for server").size(), 1);
    }
};

QTEST_APPLESS_MAIN(tst_zebDistributedSettings)
#include "tst_zebDistributedSettings.moc"
