// zebClusterDemo: the cluster road on this machine. Starts a private sshd
// (unless --ssh-config names a client configuration), deploys the cluster
// server through it, submits zebClusterDemoJob to the server's resource
// manager and prints the job's events and the parts of pi its ranks post.
//
//   zebClusterDemo [--ranks N] [--type local|slurm] [--ssh-config FILE] [--host HOST]
//
// With --type slurm the sessions use the SLURM_CONF of the demo's environment.
#include "zebExampleCommandLine.h"

#include <zebDistributedController.h>
#include <zebLog.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

#include <cmath>
#include <cstdio>

namespace {

// Takes one job from deployment to shutdown and turns the outcome into the exit status. main
// settles on an ssh configuration, exports it, connects handlers to the controller, then deploys,
// connects, submits and waits in the event loop. The handlers and the poll timer share pi, parts
// and ended, which are locals of main captured by reference. Shutdown runs in the opposite order:
// the server, the controller, then the private sshd if one was started.
bool runScript(const QString &script, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral(ZEB_DEMO_SSHD_SCRIPTS "/") + script, arguments);
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Port 0 lets the system pick an unused port. The probe stops listening when it is destroyed on
// return, which leaves the number free for the server to bind.
quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zebClusterDemo"));
    zebExampleCommandLine commandLine(QStringLiteral("Deploys a cluster server over ssh and runs a job through it."));
    QCommandLineParser &parser = commandLine.parser();
    const QCommandLineOption ranksOption(QStringLiteral("ranks"), QStringLiteral("ranks of the job (default 4)"),
                                         QStringLiteral("count"), QStringLiteral("4"));
    const QCommandLineOption typeOption(QStringLiteral("type"), QStringLiteral("resource manager (default local)"),
                                        QStringLiteral("type"), QStringLiteral("local"));
    const QCommandLineOption configOption(QStringLiteral("ssh-config"),
                                          QStringLiteral("ssh client configuration (default: a private sshd)"),
                                          QStringLiteral("file"));
    const QCommandLineOption hostOption(QStringLiteral("host"), QStringLiteral("front end (default 127.0.0.1)"),
                                        QStringLiteral("host"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption logOption(QStringLiteral("loglevel"), QStringLiteral("log level (default error)"),
                                       QStringLiteral("level"), QStringLiteral("error"));
    parser.addOptions({ranksOption, typeOption, configOption, hostOption, logOption});
    commandLine.process();

    zebLogger::instance().setLevel(parser.value(logOption));
    zebLogger::instance().attachConsole();

    // toInt() gives 0 for text that is not a number, so "abc", "0" and "-3" all become one rank.
    const int ranks = qMax(1, parser.value(ranksOption).toInt());
    QTemporaryDir sshd;
    QString config = parser.value(configOption);
    // The option wins over the environment variable, and a private sshd is started only when both
    // are empty.
    if (config.isEmpty())
        config = qEnvironmentVariable("ZEB_SSH_CONFIG");
    bool ownSshd = false;
    if (config.isEmpty()) {
        std::printf("starting a private sshd in %s\n", qPrintable(sshd.path()));
        // A Slurm of this machine is reached by the sessions through the same SLURM_CONF.
        QStringList arguments{sshd.path()};
        if (!qEnvironmentVariableIsEmpty("SLURM_CONF"))
            arguments << QStringLiteral("SLURM_CONF=") + qEnvironmentVariable("SLURM_CONF");
        // A script that cannot start, runs past 30 seconds, crashes or exits nonzero ends the demo
        // here, before the controller is touched.
        if (!sshd.isValid() || !runScript(QStringLiteral("sshd-start.sh"), arguments)) {
            std::fprintf(stderr, "zebClusterDemo: could not start sshd\n");
            return 1;
        }
        config = sshd.filePath(QStringLiteral("ssh_config"));
        ownSshd = true;
    }
    // Also done for a file named by --ssh-config, so the variable holds the configuration in use
    // whichever way it was chosen. It is set before the controller is first asked for.
    qputenv("ZEB_SSH_CONFIG", QFile::encodeName(config));

    zebDistributedController *controller = zebDistributed::controller::instance();
    double pi = 0.0;
    int parts = 0;
    bool ended = false;
    // Declared after pi, parts and ended, so it is destroyed before them and its connections go
    // with it: no handler can write to a dead local. It also ties the handlers to this thread, so
    // signals emitted in another thread are queued until the event loop runs.
    QObject receiver;
    QObject::connect(controller, &zebDistributedController::jobQueued, &receiver,
                     [](const QString &job, const QString &submit) {
                         std::printf("job %s queued (submit id %s)\n", qPrintable(job), qPrintable(submit));
                         std::fflush(stdout);
                     });
    QObject::connect(controller, &zebDistributedController::jobStarted, &receiver, [](const QString &job) {
        std::printf("job %s started\n", qPrintable(job));
        std::fflush(stdout);
    });
    QObject::connect(controller, &zebDistributedController::dataPosted, &receiver, [&](const QVariant &data) {
        const QVariantMap record = data.toMap();
        std::printf("data from rank %d of %d on %s: part %.12f\n", record.value(QStringLiteral("rank")).toInt(),
                    record.value(QStringLiteral("ranks")).toInt(),
                    qPrintable(record.value(QStringLiteral("host")).toString()),
                    record.value(QStringLiteral("part")).toDouble());
        std::fflush(stdout);
        // Each rank has already multiplied its sum by the step width, so plain addition gives the
        // integral. With 4 ranks each part covers 12,500,000 of the 50,000,000 steps.
        pi += record.value(QStringLiteral("part")).toDouble();
        ++parts;
    });
    QObject::connect(controller, &zebDistributedController::jobEnded, &receiver, [&](const QString &job) {
        std::printf("job %s ended\n", qPrintable(job));
        std::fflush(stdout);
        // Only noted here; the poll timer decides when to leave the loop, since the end alone does
        // not show that every part was counted.
        ended = true;
    });

    const QUrl server(QStringLiteral("tcp://%1:%2").arg(parser.value(hostOption)).arg(freePort()));
    const QString serverProgram = QCoreApplication::applicationDirPath() + QStringLiteral("/zebDistributedServer");
    const QString type = parser.value(typeOption);
    std::printf("deploying %s (type %s) on %s\n", qPrintable(serverProgram), qPrintable(type),
                qPrintable(server.toString()));
    // Stays a failure unless the job runs and its result passes the check below.
    int status = 1;
    // The connection is tried only after a successful deployment; if either fails, nothing is
    // submitted and stop is not called.
    if (!zebDistributed::controller::deploy(server, type, false, serverProgram, QStringLiteral("info"))
        || !zebDistributed::controller::connectSrv(server, true, true)) {
        std::fprintf(stderr, "zebClusterDemo: deployment failed\n");
    } else {
        QJsonObject resources{{QStringLiteral("nodes"), 1}, {QStringLiteral("cores"), ranks}};
        QJsonObject description{
            // The ranks are named on the job's own command line too, since
            // only the local manager adds "-np" from the resources.
            {QStringLiteral("application"), QCoreApplication::applicationDirPath()
                                                 + QStringLiteral("/zebClusterDemoJob -np ") + QString::number(ranks)},
            {QStringLiteral("resources"), resources}};
        const QByteArray text = QJsonDocument(description).toJson(QJsonDocument::Compact);
        std::printf("submitting %s\n", text.constData());
        if (zebDistributed::controller::submit(server, text, QStringLiteral("1"))) {
            // Run until every rank's part and the end have arrived, or a minute passed.
            QTimer poll;
            // A job that never ends or loses a part still leaves the loop, and the check after
            // exec() then reports failure.
            QTimer::singleShot(60000, &app, &QCoreApplication::quit);
            QObject::connect(&poll, &QTimer::timeout, &app, [&] {
                // Extra parts also end the wait, but the status below asks for exactly as many
                // parts as ranks, so 5 parts from 4 ranks give 1.
                if (ended && parts >= ranks)
                    app.quit();
            });
            poll.start(50);
            app.exec();
            std::printf("pi from %d parts: %.12f (error %.3e)\n", parts, pi, std::fabs(pi - M_PI));
            status = ended && parts == ranks && std::fabs(pi - M_PI) < 1e-6 ? 0 : 1;
        }
        // Reached after a refused submission too. The blocking call returns only once stop has
        // run, so the next line is printed after it; such a call needs the controller to live in
        // another thread, as it would deadlock in this one.
        QMetaObject::invokeMethod(controller, "stop", Qt::BlockingQueuedConnection, Q_ARG(QUrl, server));
        std::printf("server stopped\n");
    }
    // Runs whether or not the deployment worked, and before the sshd that carries the sessions is
    // stopped.
    QMetaObject::invokeMethod(controller, "cleanup", Qt::BlockingQueuedConnection);
    if (ownSshd)
        runScript(QStringLiteral("sshd-stop.sh"), QStringList{sshd.path()});
    return status;
}
