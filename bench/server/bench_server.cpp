// Round trips per second on the cluster wire over loopback: the controller
// posts data to rank 1 of a job, the daemon relays it to the job's slave, the
// slave posts it back to the controller through the daemon, and the
// controller emits dataPosted. The peer is a bare QTcpSocket ping-pong of
// the same payload between two threads, with no protocol and no relay.
//
// The deployment goes through a stand-in ssh (tests/server/fake-ssh.sh) so
// that the controller holds a deployed server and its secret; everything
// measured is the real controller, daemon and slave.
#include <zebDistributedController.h>
#include <zebDistributedMessage.h>
#include <zebDistributedResourceManager.h>
#include <zebDistributedServerDaemon.h>
#include <zebDistributedSlave.h>

#include <benchmark/benchmark.h>
#include <zebBenchMain.h>

#include <QCoreApplication>
#include <QFile>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

namespace {

class BenchManager : public zebDistributedResourceManager
{
public:
    QByteArray status() override { return "{}"; }
    QString submit(QString) override { return QStringLiteral("bench"); }
    QString deljob(QString) override { return QStringLiteral("OK"); }
};

// A thread that owns one object created in it.
template <typename Make>
QThread *startThread(Make make)
{
    QThread *thread = QThread::create([make] {
        make();
        QEventLoop loop;
        loop.exec();
    });
    thread->start();
    return thread;
}

struct Road
{
    QTemporaryDir dir;
    QThread *daemonThread = nullptr;
    QThread *controllerThread = nullptr;
    zebDistributedServerDaemon *daemon = nullptr;
    BenchManager *manager = nullptr;
    zebDistributedController *controller = nullptr;
    zebDistributedSlave *slave = nullptr;
    QSemaphore answered;
    QUrl url;
    bool ready = false;

    Road()
    {
        QSemaphore made;
        daemonThread = QThread::create([this, &made] {
            manager = new BenchManager;
            daemon = new zebDistributedServerDaemon(QHostAddress(QHostAddress::LocalHost), 0);
            daemon->setManager(manager);
            made.release();
            QEventLoop loop;
            QObject::connect(QThread::currentThread(), &QThread::finished, &loop, &QEventLoop::quit);
            loop.exec();
        });
        daemonThread->start();
        made.acquire();
        url = QUrl(QStringLiteral("tcp://127.0.0.1:%1").arg(daemon->serverPort()));

        const QString log = dir.filePath(QStringLiteral("ssh.log"));
        qputenv("ZEB_SSH_PROGRAM", ZEB_BENCH_FAKE_SSH);
        qputenv("ZEB_FAKE_SSH_LOG", QFile::encodeName(log));
        qputenv("ZEB_FAKE_SSH_MODE", "server");

        controller = new zebDistributedController;
        controllerThread = new QThread;
        controller->moveToThread(controllerThread);
        controllerThread->start();
        QObject::connect(controller, &zebDistributedController::dataPosted, controller,
                         [this](const QVariant &) { answered.release(); }, Qt::DirectConnection);

        bool ok = false;
        QMetaObject::invokeMethod(controller, "deploy", Qt::BlockingQueuedConnection, Q_RETURN_ARG(bool, ok),
                                  Q_ARG(QUrl, url), Q_ARG(QString, QStringLiteral("local")), Q_ARG(bool, false),
                                  Q_ARG(QString, QStringLiteral("zebDistributedServer")),
                                  Q_ARG(QString, QStringLiteral("info")));
        QFile secretFile(log + QStringLiteral(".secret"));
        if (!ok || !secretFile.open(QIODevice::ReadOnly))
            return;
        const QString secret = QString::fromLatin1(secretFile.readAll());
        QMetaObject::invokeMethod(daemon, [this, secret] { daemon->setSecret(secret); }, Qt::BlockingQueuedConnection);
        QMetaObject::invokeMethod(controller, "connectSrv", Qt::BlockingQueuedConnection, Q_RETURN_ARG(bool, ok),
                                  Q_ARG(QUrl, url), Q_ARG(bool, true), Q_ARG(bool, false));

        qputenv("SLURM_JOB_ID", "bench");
        qputenv("ZEB_SERVER_SECRET", secret.toUtf8());
        slave = new zebDistributedSlave;
        slave->setRank(1);
        slave->connectFromJob(url);
        QMetaObject::invokeMethod(controller, "submit", Qt::BlockingQueuedConnection, Q_RETURN_ARG(bool, ok),
                                  Q_ARG(QUrl, url), Q_ARG(QByteArray, QByteArray("{}")), Q_ARG(QString, "1"));
        // The controller knows the job once its OKJOB has come back.
        for (int i = 0; i < 500 && !controller->socket(QStringLiteral("bench")); ++i)
            QThread::msleep(2);
        ready = ok && slave->isConnected() && controller->socket(QStringLiteral("bench"));
    }

    ~Road()
    {
        delete slave;
        QMetaObject::invokeMethod(controller, "cleanup", Qt::BlockingQueuedConnection);
        controllerThread->quit();
        controllerThread->wait();
        daemonThread->quit();
        daemonThread->wait();
    }

    // One controller -> daemon -> slave -> daemon -> controller trip.
    // 0 when the trip came back; 1 when the slave saw nothing, 2 when the
    // controller did not hear back.
    int trip(const QVariant &payload)
    {
        QMetaObject::invokeMethod(controller, [this, payload] { controller->send(payload, QStringLiteral("bench"), 1); },
                                  Qt::QueuedConnection);
        QTcpSocket *socket = slave->socket();
        while (!zebDistributedMessage::canParse(socket)) {
            if (!socket->waitForReadyRead(5000))
                return 1;
        }
        zebDistributedMessage message;
        message.parse(socket);
        slave->post(message.variant());
        return answered.tryAcquire(1, 5000) ? 0 : 2;
    }
};

void BM_RoundTrip(benchmark::State &state)
{
    Road road;
    if (!road.ready) {
        state.SkipWithError("could not set up the road");
        return;
    }
    const QVariant payload(QByteArray(int(state.range(0)), 'x'));
    for (auto _ : state) {
        if (const int lost = road.trip(payload)) {
            state.SkipWithError(lost == 1 ? "the slave saw nothing" : "the controller heard nothing back");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RoundTrip)->Arg(16)->Arg(1024)->UseRealTime();

// The peer: the same payload bounced between two threads on a bare socket.
void BM_PeerPingPong(benchmark::State &state)
{
    const int size = int(state.range(0));
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    const quint16 port = server.serverPort();
    QThread *echo = QThread::create([port, size] {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        if (!socket.waitForConnected(5000))
            return;
        socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
        for (;;) {
            while (socket.bytesAvailable() < size) {
                if (!socket.waitForReadyRead(5000))
                    return;
            }
            socket.write(socket.read(size));
            socket.flush();
        }
    });
    echo->start();
    if (!server.waitForNewConnection(5000)) {
        state.SkipWithError("no echo connection");
        return;
    }
    QTcpSocket *socket = server.nextPendingConnection();
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    const QByteArray payload(size, 'x');
    for (auto _ : state) {
        socket->write(payload);
        socket->flush();
        while (socket->bytesAvailable() < size) {
            if (!socket->waitForReadyRead(5000)) {
                state.SkipWithError("echo lost");
                break;
            }
        }
        socket->read(size);
    }
    state.SetItemsProcessed(state.iterations());
    socket->abort();
    echo->wait();
    delete echo;
}
BENCHMARK(BM_PeerPingPong)->Arg(16)->Arg(1024)->UseRealTime();

} // namespace

ZEB_BENCHMARK_CORE_MAIN()
