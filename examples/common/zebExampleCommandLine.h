#pragma once

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <cstring>

// The command line of a demonstration program that reads its own: --help
// prints the usage and --version the program's version (the toolkit's, when
// the program sets none), each ending the program with 0; an unknown option,
// a missing value or an unexpected argument ends it with one line on the
// standard error and exit status 2. A folder or file the program writes is
// never taken from something that looks like an option, so "--help" never
// becomes a folder; after "--", which ends the options, every argument is a
// name as written.
class zebExampleCommandLine
{
public:
    enum Presence { Optional, Required };

    // Before the Qt application exists: a request for the usage or the
    // version needs no display, so it is answered on a machine without one
    // too.
    static void answerHelpWithoutDisplay(int argc, char **argv)
    {
        if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            return;
        for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
            for (const char *help : {"-h", "-?", "--help", "--help-all", "-v", "--version"}) {
                if (std::strcmp(argv[i], help) == 0) {
                    qputenv("QT_QPA_PLATFORM", "offscreen");
                    return;
                }
            }
        }
    }

    // Ends the program with status 2 when name, the value of what, looks like
    // an option rather than a name.
    static void requireName(const QString &what, const QString &name)
    {
        if (name.startsWith(QLatin1Char('-')))
            fail(QStringLiteral("%1 cannot start with '-': %2").arg(what, name));
    }

    explicit zebExampleCommandLine(const QString &description)
    {
        m_parser.setApplicationDescription(description);
        m_parser.addHelpOption();
        if (QCoreApplication::applicationVersion().isEmpty())
            QCoreApplication::setApplicationVersion(QStringLiteral(ZEB_EXAMPLE_VERSION));
        m_parser.addVersionOption();
    }

    QCommandLineParser &parser() { return m_parser; }

    // The one positional argument: a folder the program writes into.
    void addFolderArgument(const QString &name, const QString &description, Presence presence)
    {
        m_folderName = name;
        m_folderRequired = presence == Required;
        m_parser.addPositionalArgument(name, description,
                                       presence == Required ? name : QLatin1Char('[') + name + QLatin1Char(']'));
    }

    // Returns only when the program goes on.
    void process()
    {
        const QStringList arguments = QCoreApplication::arguments();
        if (!m_parser.parse(arguments))
            fail(m_parser.errorText());
        // Qt's own handling of a command line it can read: --help, --help-all
        // and --version print their text and end the program with 0.
        m_parser.process(arguments);
        const int named = argumentsAfterEnd(arguments);
        const QStringList positional = m_parser.positionalArguments();
        const int allowed = m_folderName.isEmpty() ? 0 : 1;
        if (positional.size() > allowed)
            fail(QStringLiteral("unexpected argument '%1'").arg(positional.at(allowed)));
        if (m_folderRequired && positional.isEmpty())
            fail(QStringLiteral("missing argument: %1").arg(m_folderName));
        if (positional.size() > named) // the folder came before any "--"
            requireName(QStringLiteral("the ") + m_folderName, positional.first());
    }

    // The folder argument, or fallback when none was given.
    QString folder(const QString &fallback) const
    {
        const QStringList positional = m_parser.positionalArguments();
        return positional.isEmpty() ? fallback : positional.first();
    }

    // The whole command line of a gallery: one optional folder for its
    // pictures, fallback (said as fallbackText in the usage) when none is
    // given. Returns only when the program goes on.
    static QString pictureFolder(const QString &description, const QString &fallbackText, const QString &fallback)
    {
        zebExampleCommandLine commandLine(description);
        commandLine.addFolderArgument(QStringLiteral("folder"),
                                      QStringLiteral("folder for the pictures (default: %1)").arg(fallbackText),
                                      Optional);
        commandLine.process();
        return commandLine.folder(fallback);
    }

private:
    // How many of the positional arguments the parser found follow the "--"
    // that ended the options. A "--" that is the value of an option ends
    // nothing: what comes before it then fails to parse on its own.
    int argumentsAfterEnd(const QStringList &arguments)
    {
        const int total = m_parser.positionalArguments().size();
        int after = 0;
        for (int i = arguments.indexOf(QStringLiteral("--"), 1); i > 0;
             i = arguments.indexOf(QStringLiteral("--"), i + 1)) {
            if (m_parser.parse(arguments.mid(0, i))) {
                after = total - m_parser.positionalArguments().size();
                break;
            }
        }
        m_parser.parse(arguments);
        return after;
    }

    [[noreturn]] static void fail(const QString &message)
    {
        const QString program = QCoreApplication::applicationName();
        std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", qPrintable(program),
                     qPrintable(message), qPrintable(program));
        std::exit(2);
    }

    QCommandLineParser m_parser;
    QString m_folderName;
    bool m_folderRequired = false;
};
