// zebClusterDemoJob: the job the cluster demonstration submits. Every rank
// integrates its share of 4/(1+x^2) over [0,1], connects back to the server
// that started the job and posts its part to the controller; rank 0 then
// announces the end of the job.
#include <zebDistributed.h>
#include <zebDistributedApplication.h>
#include <zebDistributedCommunicator.h>
#include <zebDistributedSlave.h>

#include <QHostInfo>
#include <QRunnable>
#include <QVariantMap>

namespace {

class PartOfPi : public QRunnable
{
public:
    explicit PartOfPi(const QUrl &server) : m_server(server) { setAutoDelete(false); }

    void run() override
    {
        zebDistributedCommunicator *communicator = zebDistributed::communicator::instance();
        const int rank = communicator->wid();
        const int size = communicator->size();
        const qlonglong steps = 50000000;
        const qlonglong begin = steps * rank / size;
        const qlonglong end = steps * (rank + 1) / size;
        const double h = 1.0 / double(steps);
        double part = 0.0;
        for (qlonglong i = begin; i < end; ++i) {
            const double x = (double(i) + 0.5) * h;
            part += 4.0 / (1.0 + x * x);
        }

        zebDistributedSlave slave;
        slave.connectFromJob(m_server);
        QVariantMap record;
        record.insert(QStringLiteral("rank"), rank);
        record.insert(QStringLiteral("ranks"), size);
        record.insert(QStringLiteral("part"), part * h);
        record.insert(QStringLiteral("host"), QHostInfo::localHostName());
        slave.post(record);
        communicator->barrier();
        if (rank == 0)
            slave.disconnectFromJob(m_server);
        else
            slave.disconnect(m_server);
    }

private:
    QUrl m_server;
};

} // namespace

int main(int argc, char **argv)
{
    zebDistributedApplication *app = zebDistributed::create(argc, argv);
    app->setApplicationVersion(QStringLiteral(ZEB_EXAMPLE_VERSION));
    app->initialize();
    if (!app->communicator()) {
        delete app;
        return 1;
    }
    PartOfPi job(zebDistributedSlave::serverUrl());
    zebDistributed::spawn();
    zebDistributed::exec(&job);
    zebDistributed::unspawn();
    delete app;
    return 0;
}
