// A cluster job for the tests: every rank of the distributed runtime connects
// back to the server that started the job, announces itself, posts one record
// to the controller; once all have posted, rank 0 announces the end.
//
//   clusterJob [--server URL] [PAYLOAD] [-np N]
//
// Without a URL it takes the one its server put in its environment; the
// local resource manager appends "-np N" for a job of several cores.

#include <zebDistributed.h>
#include <zebDistributedApplication.h>
#include <zebDistributedCommunicator.h>
#include <zebDistributedSlave.h>

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QRunnable>
#include <QVariantMap>

#include <atomic>

namespace {

class JobRank : public QRunnable
{
public:
    JobRank(const QUrl &server, const QString &payload) : m_server(server), m_payload(payload)
    {
        setAutoDelete(false);
    }

    void run() override
    {
        zebDistributedCommunicator *communicator = zebDistributed::communicator::instance();
        const int rank = communicator ? communicator->wid() : 0;
        zebDistributedSlave slave;
        slave.connectFromJob(m_server);
        QVariantMap record;
        record.insert(QStringLiteral("jobid"), zebDistributedSlave::jobId());
        record.insert(QStringLiteral("payload"), m_payload);
        record.insert(QStringLiteral("rank"), rank);
        record.insert(QStringLiteral("ranks"), communicator ? communicator->size() : 1);
        if (!slave.post(record))
            m_failed = true;
        // The end of the job is announced once every rank has posted.
        if (communicator)
            communicator->barrier();
        if (rank == 0)
            slave.disconnectFromJob(m_server);
        else
            slave.disconnect(m_server);
    }

    bool failed() const { return m_failed; }

private:
    QUrl m_server;
    QString m_payload;
    std::atomic<bool> m_failed{false};
};

} // namespace

int main(int argc, char **argv)
{
    zebDistributedApplication *app = zebDistributed::create(argc, argv);
    QCommandLineOption serverOption(QStringList{"server"}, "server URL", "url");
    app->parser()->addOption(serverOption);
    app->initialize();

    const QUrl server = app->parser()->isSet(serverOption) ? QUrl(app->parser()->value(serverOption))
                                                           : zebDistributedSlave::serverUrl();
    QString payload = QStringLiteral("hello");
    for (const QString &argument : app->parser()->positionalArguments()) {
        if (!argument.isEmpty()) {
            payload = argument;
            break;
        }
    }
    JobRank job(server, payload);
    zebDistributed::spawn();
    zebDistributed::exec(&job);
    zebDistributed::unspawn();
    const int status = job.failed() ? 1 : 0;
    delete app;
    return status;
}
