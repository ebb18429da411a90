// A console program that starts like every toolkit program and reports what
// the start-up did, for tests that run it as a child process.
#include <zebApplication.h>
#include <zebApplicationPrivate.h>
#include <zebCoreApplication.h>
#include <zebCoreSettings.h>
#include <zebLog.h>

#include <QCommandLineParser>
#include <QDir>
#include <QLocale>
#include <QSettings>
#include <QTextStream>

// Shared by both application classes: names the program, starts it, prints key=value lines to
// standard output and then logs. It returns without entering an event loop.
template <typename App>
int run(App &app)
{
    QTextStream out(stdout);
    app.setOrganizationName(QStringLiteral("zebtest"));
    app.setApplicationName(QStringLiteral("appProbe"));
    app.setApplicationVersion(QStringLiteral("1.2.3"));
    // Asked before initialize(), to show whether the settings exist that early.
    out << "before=" << (app.settings() ? "set" : "null") << '\n';

    const QCommandLineOption lines(QStringLiteral("lines"), QStringLiteral("number of 1 KB lines to log"),
                                   QStringLiteral("count"), QStringLiteral("0"));
    // The option must be known before initialize() handles the command line, or --lines would be
    // refused as unknown.
    app.parser()->addOption(lines);
    app.initialize();

    QStringList relative;
    for (const QString &path : QCoreApplication::libraryPaths())
        if (QDir::isRelativePath(path))
            relative << path;
    out << "level=" << zebLogger::instance().levelString() << '\n'
        << "settings=" << app.settings()->fileName() << '\n'
        << "core=" << zebCoreSettings().fileName() << '\n'
        << "locale=" << QLocale().name() << '\n'
        << "LC_ALL=" << qgetenv("LC_ALL") << '\n'
        << "QT_PLUGIN_PATH=" << (qEnvironmentVariableIsSet("QT_PLUGIN_PATH") ? qgetenv("QT_PLUGIN_PATH") : "<unset>")
        << '\n'
        << "relativeLibraryPaths=" << relative.join(':') << '\n'
        << "nw=" << (app.parser()->isSet(QStringLiteral("nw")) ? "yes" : "no") << '\n';
    // Decided at compile time, so App needs a noGui() only when it is zebApplication.
    if constexpr (std::is_same<App, zebApplication>::value)
        out << "noGui=" << (app.noGui() ? "true" : "false") << '\n';
    // Pushes the report out before the logging, which may write a great deal.
    out.flush();

    zebLogInfo() << "probe line";
    const QString filler(1000, QLatin1Char('x'));
    // A count that is not a number turns into 0 and logs no filler.
    for (int i = 0, n = app.parser()->value(lines).toInt(); i < n; ++i)
        zebLogInfo() << filler;
    return 0;
}

int main(int argc, char **argv)
{
    // The mode word must come first; without one the console application object is used and
    // argv[1] is an ordinary argument.
    if (argc > 1 && qstrcmp(argv[1], "noapp") == 0) {
        // The start-up without any Qt application object.
        zebApplicationPrivate d;
        d.initialize();
        QTextStream(stdout) << "level=" << zebLogger::instance().levelString() << '\n'
                            << "settings=" << (d.settings ? "set" : "null") << '\n';
        return 0;
    }
    if (argc > 1 && qstrcmp(argv[1], "gui") == 0) {
        zebApplication app(argc, argv);
        return run(app);
    }
    zebCoreApplication app(argc, argv);
    return run(app);
}
