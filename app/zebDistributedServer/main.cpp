// The cluster server program: listens for the controller and the processes of
// its jobs, and runs their requests through the resource manager of its type.
//
//   zebDistributedServer [-nw] [--loglevel LEVEL] [-p PORT] [-type TYPE] [-listen ADDRESS]
//
// The deployment secret comes from ZEB_SERVER_SECRET when that is set, else as
// the first line of standard input (read without echo), so that it never
// shows on a command line. The listening address is the "-listen" option, else
// the setting "server/listen_address" of the distributed settings, else every
// local address.
//
// The server records its process id and the jobs it submitted per port in the
// user's data folder ("zeb/servers/server-PORT.json", readable by the user
// only); a server started again on the same port ends the recorded one and
// takes over its jobs, so a deployment can replace a server left over from an
// earlier run whose secret is gone.

#include <zebDistributedController.h>
#include <zebDistributedDeployment.h>
#include <zebDistributedResourceManager.h>
#include <zebDistributedServerDaemon.h>
#include <zebDistributedServerState.h>
#include <zebLog.h>

#include <QCoreApplication>
#include <QHostAddress>
#include <QHostInfo>
#include <QSettings>
#include <QStringList>
#include <QUrl>

#include <cstdio>
#include <iostream>
#include <string>

#include <termios.h>
#include <unistd.h>

namespace {

struct ServerOptions
{
    QString loglevel = QStringLiteral("info");
    QString type = QStringLiteral("local");
    QString listen;
    quint16 port = 0;
    bool portGiven = false;
};

void printLine(const QByteArray &line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void usage()
{
    printLine("usage: zebDistributedServer [-nw] [--loglevel LEVEL] [-p PORT] [-type TYPE] [-listen ADDRESS]");
}

bool parseOptions(const QStringList &arguments, ServerOptions &options)
{
    for (int i = 1; i < arguments.size(); ++i) {
        // The controller passes "-type " with a trailing blank.
        const QString option = arguments.at(i).trimmed();
        const bool hasValue = i + 1 < arguments.size();
        if (option == QLatin1String("-nw") || option == QLatin1String("--nw")) {
            continue;
        } else if (option == QLatin1String("-h") || option == QLatin1String("--help")) {
            usage();
            std::exit(0);
        } else if ((option == QLatin1String("--loglevel") || option == QLatin1String("-loglevel")) && hasValue) {
            options.loglevel = arguments.at(++i);
        } else if (option == QLatin1String("-p") && hasValue) {
            bool ok = false;
            const uint port = arguments.at(++i).toUInt(&ok);
            if (!ok || port > 65535) {
                std::cerr << "zebDistributedServer: invalid port " << qPrintable(arguments.at(i)) << std::endl;
                return false;
            }
            options.port = quint16(port);
            options.portGiven = true;
        } else if (option == QLatin1String("-type") && hasValue) {
            options.type = arguments.at(++i).trimmed();
        } else if (option == QLatin1String("-listen") && hasValue) {
            options.listen = arguments.at(++i);
        } else {
            std::cerr << "zebDistributedServer: unknown option " << qPrintable(option) << std::endl;
            usage();
            return false;
        }
    }
    return true;
}

// Reads the secret from standard input; a terminal (ssh -t) stops echoing
// first, so the secret never comes back through the session's output.
QString readSecret()
{
    const bool terminal = isatty(STDIN_FILENO);
    termios saved{};
    if (terminal) {
        if (tcgetattr(STDIN_FILENO, &saved) != 0)
            return QString();
        termios quiet = saved;
        quiet.c_lflag &= tcflag_t(~(ECHO | ECHONL));
        if (tcsetattr(STDIN_FILENO, TCSANOW, &quiet) != 0)
            return QString();
    }
    printLine(zebDistributedDeployment::secretPrompt);
    std::string line;
    std::getline(std::cin, line);
    if (terminal)
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    return QString::fromStdString(line).trimmed();
}

QHostAddress listenAddress(const ServerOptions &options)
{
    QString text = options.listen;
    if (text.isEmpty()) {
        QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("velko"),
                           QStringLiteral("zeb-distributed"));
        text = settings.value(QStringLiteral("server/listen_address")).toString();
    }
    if (text.isEmpty() || text == QLatin1String("any"))
        return QHostAddress(QHostAddress::Any);
    if (text == QLatin1String("localhost") || text == QLatin1String("loopback"))
        return QHostAddress(QHostAddress::LocalHost);
    return QHostAddress(text);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zebDistributedServer"));

    ServerOptions options;
    if (!parseOptions(app.arguments(), options))
        return 2;

    zebLogger::instance().setLevel(options.loglevel);
    zebLogger::instance().attachConsole();

    const QHostAddress address = listenAddress(options);
    if (address.isNull()) {
        std::cerr << "zebDistributedServer: invalid listening address" << std::endl;
        return 2;
    }

    QString secret = QString::fromUtf8(qgetenv(zebDistributedDeployment::secretVariable)).trimmed();
    if (secret.isEmpty())
        secret = readSecret();
    if (secret.isEmpty()) {
        std::cerr << "zebDistributedServer: no deployment secret, refusing to start" << std::endl;
        return 1;
    }

    const quint16 port = options.portGiven ? options.port : zebDistributedController::defaultPort();
    // A server left on this port by an earlier deployment (its controller and
    // secret gone) is this user's own: end it and take over its jobs, so the
    // port is free and those jobs can still be deleted.
    QStringList adopted;
    if (port != 0) {
        zebDistributedServerState earlier(port);
        if (earlier.load()) {
            adopted = earlier.jobs();
            if (!earlier.endRecordedServer())
                std::cerr << "zebDistributedServer: the earlier server " << earlier.pid() << " does not end"
                          << std::endl;
        }
    }
    zebDistributedServerDaemon daemon(address, port);
    daemon.setSecret(secret);
    daemon.setManager(options.type);
    zebDistributedResourceManager *manager = daemon.manager();
    manager->adoptSubmittedJobs(adopted);
    zebDistributedServerState record(daemon.serverPort());
    record.save(QCoreApplication::applicationPid(), manager->submittedJobs());
    QObject::connect(manager, &zebDistributedResourceManager::submittedJobsChanged, manager, [&record, manager] {
        record.save(QCoreApplication::applicationPid(), manager->submittedJobs());
    });

    // Jobs inherit the server's environment: that is how they find the server
    // and prove they belong to this deployment.
    QString host;
    if (address == QHostAddress(QHostAddress::Any) || address == QHostAddress(QHostAddress::AnyIPv4)
        || address == QHostAddress(QHostAddress::AnyIPv6))
        host = QHostInfo::localHostName();
    else
        host = address.toString();
    QUrl url;
    url.setScheme(QStringLiteral("tcp"));
    url.setHost(host);
    url.setPort(daemon.serverPort());
    qputenv(zebDistributedDeployment::urlVariable, url.toString().toUtf8());
    qputenv(zebDistributedDeployment::secretVariable, secret.toUtf8());

    printLine(QByteArray(zebDistributedDeployment::listeningLine) + address.toString().toUtf8() + ' '
              + QByteArray::number(daemon.serverPort()));
    const int status = app.exec();
    // No server runs on the port any more; its jobs stay known.
    record.save(0, manager->submittedJobs());
    return status;
}
