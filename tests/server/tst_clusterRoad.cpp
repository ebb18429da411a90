#include <zebDistributedController.h>
#include <zebLog.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <algorithm>

// Re-emits the controller's signals in the test's thread, where the spies
// live; the controller itself runs in a thread of its own.
class ControllerEvents : public QObject
{
    Q_OBJECT
signals:
    void jobQueued(QString jobId, QString submitId);
    void jobStarted(QString jobId);
    void jobEnded(QString jobId);
    void dataPosted(QVariant data);
};

// The whole cluster road on this machine: deploy the server program over a
// real sshd, submit a job to its resource manager, and follow the job's
// events and data back to the controller.
class tst_clusterRoad : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void road_data();
    void road();

private:
    static quint16 freePort();
    static bool call(const char *method, const QUrl &server);
};

void tst_clusterRoad::initTestCase()
{
    // Warnings and errors of the road show in the test's output.
    zebLogger::instance().setLevel(qEnvironmentVariable("ZEB_TEST_LOGLEVEL", QStringLiteral("warn")));
    zebLogger::instance().attachConsole();
    const QString config = qEnvironmentVariable("ZEB_SSH_CONFIG");
    QVERIFY2(QFile::exists(config), "the sshd fixture did not write its client configuration");
}

quint16 tst_clusterRoad::freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

bool tst_clusterRoad::call(const char *method, const QUrl &server)
{
    return QMetaObject::invokeMethod(zebDistributed::controller::instance(), method, Qt::BlockingQueuedConnection,
                                     Q_ARG(QUrl, server));
}

void tst_clusterRoad::road_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("cores");
    // The local manager starts a job of several cores with "-np", which the
    // job's distributed runtime turns into that many ranks.
    QTest::newRow("local, one rank") << QStringLiteral("local") << 1;
    QTest::newRow("local, three ranks") << QStringLiteral("local") << 3;
    QTest::newRow("slurm") << QStringLiteral("slurm") << 1;
}

void tst_clusterRoad::road()
{
    QFETCH(QString, type);
    QFETCH(int, cores);
    if (type == QLatin1String("slurm") && !QFile::exists(qEnvironmentVariable("ZEB_TEST_SLURM_CONF")))
        QSKIP("no private Slurm was started for this run");

    zebDistributedController *controller = zebDistributed::controller::instance();
    ControllerEvents events;
    connect(controller, &zebDistributedController::jobQueued, &events, &ControllerEvents::jobQueued);
    connect(controller, &zebDistributedController::jobStarted, &events, &ControllerEvents::jobStarted);
    connect(controller, &zebDistributedController::jobEnded, &events, &ControllerEvents::jobEnded);
    connect(controller, &zebDistributedController::dataPosted, &events, &ControllerEvents::dataPosted);
    QSignalSpy queued(&events, &ControllerEvents::jobQueued);
    QSignalSpy started(&events, &ControllerEvents::jobStarted);
    QSignalSpy ended(&events, &ControllerEvents::jobEnded);
    QSignalSpy posted(&events, &ControllerEvents::dataPosted);

    const quint16 port = freePort();
    const QUrl server(QStringLiteral("tcp://127.0.0.1:%1").arg(port));
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/zebDistributedServer");
    QVERIFY(zebDistributed::controller::deploy(server, type, false, program, QStringLiteral("debug")));
    QVERIFY(zebDistributed::controller::connectSrv(server, true, true));

    const QString payload = QStringLiteral("road-") + type;
    QJsonObject description;
    description.insert(QStringLiteral("application"),
                       QCoreApplication::applicationDirPath() + QStringLiteral("/clusterJob ") + payload);
    QJsonObject resources;
    resources.insert(QStringLiteral("nodes"), 1);
    resources.insert(QStringLiteral("cores"), cores);
    description.insert(QStringLiteral("resources"), resources);
    QVERIFY(zebDistributed::controller::submit(server, QJsonDocument(description).toJson(QJsonDocument::Compact),
                                               QStringLiteral("7")));

    // The local manager returns only once the job has printed its id, so the
    // job's own events may come before the queued reply: wait for all four.
    const int timeout = 60000;
    QTRY_VERIFY_WITH_TIMEOUT(queued.count() == 1 && started.count() == 1 && posted.count() == cores
                                 && ended.count() == 1,
                             timeout);
    const QString jobId = queued.at(0).at(0).toString();
    QVERIFY(!jobId.isEmpty());
    QCOMPARE(queued.at(0).at(1).toString(), QStringLiteral("7"));
    QCOMPARE(started.at(0).at(0).toString(), jobId);
    QCOMPARE(ended.at(0).at(0).toString(), jobId);
    QList<int> ranks;
    for (const QList<QVariant> &arguments : qAsConst(posted)) {
        const QVariantMap record = arguments.at(0).toMap();
        QCOMPARE(record.value(QStringLiteral("payload")).toString(), payload);
        QCOMPARE(record.value(QStringLiteral("jobid")).toString(), jobId);
        QCOMPARE(record.value(QStringLiteral("ranks")).toInt(), cores);
        ranks << record.value(QStringLiteral("rank")).toInt();
    }
    std::sort(ranks.begin(), ranks.end());
    QList<int> expected;
    for (int rank = 0; rank < cores; ++rank)
        expected << rank;
    QCOMPARE(ranks, expected);
    // Nothing more arrives once the job has ended.
    QTest::qWait(200);
    QCOMPARE(posted.count(), cores);
    QCOMPARE(started.count(), 1);

    // STOP ends the server; its port closes.
    QVERIFY(call("stop", server));
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, port);
            return !probe.waitForConnected(1000);
        }(),
        30000);
}

QTEST_GUILESS_MAIN(tst_clusterRoad)
#include "tst_clusterRoad.moc"
