#include "zebApplicationPrivate.h"
#include "zebCoreSettings.h"

#include <zebLog.h>

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QLocale>
#include <QSettings>

#include <limits>

namespace {

// Default log file limit: 1 GB.
constexpr qint64 defaultLogFileMax = qint64(1) << 30;
// Larger than any settings file a person writes.
constexpr qint64 maximumSettingsFileSize = qint64(64) << 20;

} // namespace

zebApplicationPrivate::zebApplicationPrivate()
    : parser(new QCommandLineParser)
{
    parser->setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
}

zebApplicationPrivate::~zebApplicationPrivate()
{
    delete settings;
    delete parser;
}

void zebApplicationPrivate::setApplication(QCoreApplication *application)
{
    app = application;
}

void zebApplicationPrivate::initialize()
{
    // Qt's plug-in search path is left alone: a relative entry there would
    // make Qt load plug-ins from below whatever the working directory is.
    qputenv("LC_ALL", "C");
    QLocale::setDefault(QLocale::c());

    parser->addHelpOption();
    parser->addVersionOption();

    const QString logPath = zebLogPath(app);
    const QCommandLineOption settingsOption(QStringLiteral("settings"), QStringLiteral("main settings file"),
                                            QStringLiteral("filename"));
    const QCommandLineOption verboseOption(QStringLiteral("verbose"),
                                           QCoreApplication::translate("main", "verbose plugin initialization"));
    const QCommandLineOption noWindowOption(QStringList{QStringLiteral("nw"), QStringLiteral("no-window")},
                                            QCoreApplication::translate("main", "non GUI application (no window)"));
    const QCommandLineOption levelOption(
        QStringLiteral("loglevel"),
        QStringLiteral("log level used by zebLog (default is info), available: trace|debug|info|warn|error|fatal"),
        QStringLiteral("level"), QStringLiteral("info"));
    const QCommandLineOption fileOption(QStringLiteral("logfile"),
                                        QStringLiteral("log file used by zebLog; default is: ") + logPath,
                                        QStringLiteral("filename | console"), logPath);
    const QCommandLineOption fileMaxOption(QStringLiteral("logfilemax"),
                                           QStringLiteral("log file max size  (in MB); default is: 3072 (3GB)"),
                                           QStringLiteral("size"));
    parser->addOption(settingsOption);
    parser->addOption(verboseOption);
    parser->addOption(noWindowOption);
    parser->addOption(levelOption);
    parser->addOption(fileOption);
    parser->addOption(fileMaxOption);

    // Ends the process on --help, --version and command-line errors. Without
    // a Qt application there is no command line: the defaults apply, where
    // Qt's parser would otherwise end the process for an empty argument list.
    const bool withoutApplication = !QCoreApplication::instance();
    QStringList arguments;
    if (!withoutApplication)
        arguments = QCoreApplication::arguments();
    if (arguments.isEmpty())
        arguments << QString();
    parser->process(arguments);

    delete settings;
    settings = nullptr;
    // A settings file must be one: a FIFO would block start-up, a device never end.
    QString badSettings;
    if (parser->isSet(settingsOption)) {
        const QString file = parser->value(settingsOption);
        QString reason;
        if (zebIsUsableInputFile(file, maximumSettingsFileSize, &reason))
            settings = new QSettings(file, QSettings::IniFormat);
        else
            badSettings = file + QStringLiteral(" is ") + reason;
    }
    if (!settings)
        settings = new QSettings(QCoreApplication::organizationName(), QCoreApplication::applicationName());

    QString level = QStringLiteral("info");
    if (settings->contains(QStringLiteral("log_level")))
        level = settings->value(QStringLiteral("log_level")).toString();
    else if (parser->isSet(levelOption))
        level = parser->value(levelOption);
    zebLogger::instance().setLevel(level);

    qint64 maxSize = defaultLogFileMax;
    QString badMax;
    if (parser->isSet(fileMaxOption)) {
        bool ok = false;
        const QString text = parser->value(fileMaxOption);
        const qint64 megabytes = text.toLongLong(&ok, 10);
        // A limit that is not a size (or overflows once scaled to bytes) would
        // rotate the log before every line: keep the default instead.
        if (ok && megabytes >= 0 && megabytes <= (std::numeric_limits<qint64>::max() >> 20))
            maxSize = megabytes << 20;
        else
            badMax = text;
    }

    if (parser->isSet(fileOption)) {
        const QString file = parser->value(fileOption);
        if (file == QLatin1String("console"))
            zebLogger::instance().attachConsole();
        else
            zebLogger::instance().attachFile(file, maxSize);
    } else {
        zebLogger::instance().attachFile(logPath, maxSize);
    }

    // Reported once the destination is attached, so the lines are not lost.
    if (withoutApplication)
        zebLogWarn() << "void zebApplicationPrivate::initialize()"
                     << "no Qt application: command line not read, using the default options";
    if (!badSettings.isEmpty())
        zebLogWarn() << "void zebApplicationPrivate::initialize()"
                     << qPrintable(QStringLiteral("settings file refused: ") + badSettings)
                     << "- using the application's default settings";
    if (!badMax.isNull())
        zebLogWarn() << "void zebApplicationPrivate::initialize()" << "logfilemax is not a size in MB:" << badMax
                     << "- using the default of" << (defaultLogFileMax >> 20) << "MB";
}
