// A cluster job for the tests and the demonstration: connects back to the
// server that started it, posts one record to the controller and ends.
//
//   clusterJob [SERVER-URL] [PAYLOAD]
//
// Without a URL it takes the one its server put in its environment.

#include <zebDistributedSlave.h>

#include <QCoreApplication>
#include <QVariantMap>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const QUrl server = arguments.size() > 1 && !arguments.at(1).isEmpty() ? QUrl(arguments.at(1))
                                                                          : zebDistributedSlave::serverUrl();
    const QString payload = arguments.size() > 2 ? arguments.at(2) : QStringLiteral("hello");

    zebDistributedSlave slave;
    slave.connectFromJob(server);
    if (!slave.isConnected())
        return 1;
    QVariantMap record;
    record.insert(QStringLiteral("jobid"), zebDistributedSlave::jobId());
    record.insert(QStringLiteral("payload"), payload);
    record.insert(QStringLiteral("pid"), QCoreApplication::applicationPid());
    const bool posted = slave.post(record);
    slave.disconnectFromJob(server);
    return posted ? 0 : 1;
}
