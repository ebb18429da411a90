/*
 * Turns the command line and settings into a policy, then forwards spawn, exec and unspawn to the
 * communicator that policy supplies. initialize() has to come first, because it registers the
 * communicators and gives the policy its hosts and type. The communicator is fetched from the
 * policy on each call instead of being kept here, and its absence is logged, not fatal. The
 * spawned flag links spawn(), unspawn() and the destructor, so that ranks still running at
 * destruction are ended.
 */
#include "zebDistributedApplication_p.h"

#include "zebDistributed.h"
#include "zebDistributedCommunicator.h"
#include "zebDistributedCommunicatorPluginFactory.h"
#include "zebDistributedCommunicatorPluginManager.h"
#include "zebDistributedSettings.h"

#include <zebCoreSettings.h>
#include <zebLog.h>

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QSettings>

zebDistributedApplicationPrivate::zebDistributedApplicationPrivate() = default;

zebDistributedApplicationPrivate::~zebDistributedApplicationPrivate()
{
    // Ends the ranks when unspawn() was not called. The policy is a member, so it is still alive
    // while this body runs.
    if (spawned) {
        if (zebDistributedCommunicator *communicator = policy.communicator())
            communicator->unspawn();
        spawned = false;
    }
}

void zebDistributedApplicationPrivate::initialize()
{
    QString type = QStringLiteral("qthread");

    parser->addOption(QCommandLineOption(QStringList{"policy"}, "zebDistributed policy (default is qthread)", "qthread|mpi|mpi3", "qthread"));
    parser->addOption(QCommandLineOption(QStringList{"np"}, "number of processes", "int", "1"));
    parser->addOption(QCommandLineOption(QStringList{"no-spawn"}, "disable spawning"));
    parser->addOption(QCommandLineOption(QStringList{"nt"}, "number of threads (for hybrid plugins)", "int", "1"));
    parser->addOption(QCommandLineOption(QStringList{"wrapper"}, "use wrapper command when spawning processes", "command", ""));
    parser->addOption(QCommandLineOption(QStringList{"smp"}, "smp option (disabled by default)", "single|funneled|serialized|multiple", ""));
    parser->addOption(QCommandLineOption(QStringList{"hosts"}, "hosts (multiple hosts can be specified)", "hostname", "localhost"));
    parser->addOption(QCommandLineOption(QStringList{"distributed-settings"}, "zebDistributed settings file", "filename"));

    // The options have to be registered before the command line is parsed, and everything below
    // reads the parsed result.
    zebApplicationPrivate::initialize();

    // Stays null when no file was named or the named one was refused, and both cases then share
    // the fallback below.
    QSettings *settings = nullptr;
    if (parser->isSet("distributed-settings")) {
        const QString file = parser->value("distributed-settings");
        QString reason;
        if (zebIsUsableInputFile(file, qint64(64) << 20, &reason))
            settings = new QSettings(file, QSettings::IniFormat);
        else
            zebLogWarn() << "zebDistributedApplicationPrivate::initialize():"
                         << qPrintable(QStringLiteral("distributed settings file refused: %1 is %2").arg(file, reason))
                         << "- using the default distributed settings";
    }
    if (!settings)
        settings = new zebDistributedSettings;

    if (parser->isSet("no-spawn"))
        nospawn = true;

    settings->beginGroup(QStringLiteral("communicator"));
    const QString plugins = settings->value(QStringLiteral("plugins")).toString();
    zebLogDebug() << "initialize plugin manager " << plugins;
    // Has to precede initialize(), which does the loading that this setting affects.
    if (parser->isSet("verbose"))
        zebDistributed::communicator::setVerboseLoading(true);
    zebDistributed::communicator::initialize(plugins);
    settings->endGroup();
    delete settings;

    zebLogDebug() << "available plugins:" << zebDistributed::communicator::pluginFactory()->keys();

    if (parser->isSet("policy"))
        type = parser->value("policy");

    // The option may be repeated, and each value adds one host. The environment is consulted only
    // when the option is absent, so the two sources are not mixed.
    if (parser->isSet("hosts")) {
        const QStringList hosts = parser->values("hosts");
        for (const QString &host : hosts)
            policy.addHost(host);
    } else {
        policy.setHostsFromEnvironment();
    }

    if (parser->isSet("wrapper"))
        wrapper = parser->value("wrapper");

    // The declared default of "1" is not applied here: without the option the host list decides.
    // With it, "4" sets 4 workers, while "0", "-2" and "abc" are reported and change nothing.
    if (parser->isSet("np")) {
        const QString text = parser->value("np");
        bool ok = false;
        const qlonglong n = text.toLongLong(&ok, 10);
        if (ok && n > 0) {
            zebLogTrace() << "got np value from command line:" << n;
            policy.setNWorkers(n);
        } else {
            // A count of zero would leave no rank at all and every exec would
            // silently do nothing.
            zebLogError() << "void zebDistributedApplicationPrivate::initialize(): option np is not a positive number:"
                          << text << "- keeping" << policy.hosts().size() << "host(s)";
        }
    }

    if (parser->isSet("smp"))
        smp = parser->value("smp");

    // The type is set last, once the communicators it may name have been registered.
    policy.setType(type);
}

void zebDistributedApplicationPrivate::spawn(QMap<QString, QString> options)
{
    zebDistributedCommunicator *communicator = policy.communicator();
    if (!communicator) {
        zebLogError() << "void zebDistributedApplication::spawn(QMap<QString, QString>): no communicator for type"
                      << policy.type();
        return;
    }
    // The options map is a copy, so the caller's map is untouched. A value from the command line
    // replaces any "smp" entry the caller passed.
    if (!smp.isEmpty())
        options.insert(QStringLiteral("smp"), smp);
    // The single word "nospawn" takes the place of the host list. Returning before spawned is set
    // means the destructor will not unspawn in this mode, though an explicit unspawn() still
    // reaches the communicator.
    if (nospawn) {
        communicator->spawn(QStringList{QStringLiteral("nospawn")}, wrapper, options);
        return;
    }
    const QStringList hosts = policy.hosts();
    // Set before the call, and spawn() returns no result, so the destructor unspawns whatever the
    // outcome was.
    spawned = true;
    communicator->spawn(hosts, wrapper, options);
}

void zebDistributedApplicationPrivate::unspawn()
{
    if (zebDistributedCommunicator *communicator = policy.communicator())
        communicator->unspawn();
    else
        zebLogError() << "void zebDistributedApplication::unspawn(): no communicator for type" << policy.type();
    // Cleared even when no communicator was found, so the destructor does not try again.
    spawned = false;
}

void zebDistributedApplicationPrivate::exec(QRunnable *runnable)
{
    if (!runnable) {
        zebLogError() << "void zebDistributedApplication::exec(QRunnable *): no runnable to run";
        return;
    }
    zebDistributedCommunicator *communicator = policy.communicator();
    if (!communicator) {
        zebLogError() << "void zebDistributedApplication::exec(QRunnable *): no communicator for type" << policy.type();
        return;
    }
    communicator->exec(runnable);
}

// Rank 0 is the master. Without a communicator the answer is false, so code reserved for the
// master is skipped.
bool zebDistributedApplicationPrivate::isMaster()
{
    zebDistributedCommunicator *communicator = policy.communicator();
    if (!communicator) {
        zebLogError() << "bool zebDistributedApplication::isMaster(): no communicator for type" << policy.type();
        return false;
    }
    return communicator->wid() == 0;
}
