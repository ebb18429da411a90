// A cluster job for the tests and the demonstration: connects back to the
// server that started it, posts one record to the controller and ends.
//
//   clusterJob [--server URL] [PAYLOAD]
//
// Without a URL it takes the one its server put in its environment.

#include <zebDistributedSlave.h>

#include <QCoreApplication>
#include <QVariantMap>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    QUrl server = zebDistributedSlave::serverUrl();
    if (arguments.size() >= 2 && arguments.first() == QLatin1String("--server")) {
        server = QUrl(arguments.at(1));
        arguments = arguments.mid(2);
    }
    // The local resource manager may append its own arguments ("-np N").
    const QString payload = arguments.isEmpty() || arguments.first().isEmpty() ? QStringLiteral("hello")
                                                                               : arguments.first();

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
