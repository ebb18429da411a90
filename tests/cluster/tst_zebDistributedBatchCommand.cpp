/*
 * Runs real programs such as /bin/sh through zebDistributedBatchCommand and checks how each way of
 * ending is classified, which output is captured, and that arguments reach the program unaltered.
 * Each _data function fills a table, and Qt Test calls the function of the same name once per row.
 * The time limit is static state of the command class, so the one row that needs a short limit
 * sets it through a guard that puts the old one back.
 */
#include "CommandTimeLimit.h"

#include <zebDistributedBatchCommand.h>

#include <QtTest>

#include <memory>

// Lets the enum be stored in a QVariant, which the outcome column and its QFETCH need.
Q_DECLARE_METATYPE(zebDistributedBatchCommand::Outcome)

class tst_zebDistributedBatchCommand : public QObject
{
    Q_OBJECT

private slots:
    void run_data();
    void run();
    void argumentsReachTheProgramUnchanged();
    void splitOptions_data();
    void splitOptions();
};

void tst_zebDistributedBatchCommand::run_data()
{
    using C = zebDistributedBatchCommand;
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("script"); // for /bin/sh -c
    QTest::addColumn<bool>("checkExitCode");
    QTest::addColumn<C::Outcome>("outcome");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("error");

    QTest::newRow("success") << "/bin/sh" << "echo out; echo err >&2" << true << C::Succeeded << "out\n" << "err\n";
    QTest::newRow("exit code 1") << "/bin/sh" << "echo out; echo no >&2; exit 1" << true << C::Failed << "out\n"
                                 << "no\n";
    QTest::newRow("exit code ignored") << "/bin/sh" << "echo out; exit 3" << false << C::Succeeded << "out\n" << "";
    // The shell kills itself, $$ being its own process id. Ignoring the exit code must not turn a
    // crash into success.
    QTest::newRow("crash is a failure") << "/bin/sh" << "echo out; kill -SEGV $$" << false << C::Crashed << "out\n"
                                        << "";
    // Longer than CTest lets the test run: the command is given up on, not waited for.
    QTest::newRow("does not finish") << "/bin/sh" << "exec sleep 600" << true << C::NotFinished << "" << "";
    QTest::newRow("not started") << "/nonexistent/tool" << "" << true << C::NotStarted << "" << "";
    // The shell's printf gets \000 and writes three bytes, a, NUL and b; only the part before the
    // NUL is expected back.
    QTest::newRow("output up to NUL") << "/bin/sh" << "printf 'a\\000b'" << true << C::Succeeded << "a" << "";
    // Without arguments cat copies its input until that ends, so an input left open would keep it
    // running until the time limit.
    QTest::newRow("stdin is closed") << "/bin/cat" << "" << true << C::Succeeded << "" << "";
}

void tst_zebDistributedBatchCommand::run()
{
    QFETCH(QString, program);
    QFETCH(QString, script);
    QFETCH(bool, checkExitCode);
    QFETCH(zebDistributedBatchCommand::Outcome, outcome);
    QFETCH(QString, output);
    QFETCH(QString, error);

    // Only the command that must not finish gets a short limit; the others
    // keep the full one, which a busy machine never comes near.
    std::unique_ptr<CommandTimeLimit> limit;
    // The guard is held at function scope because the limit must still be in force when run() is
    // called below.
    if (outcome == zebDistributedBatchCommand::NotFinished)
        limit.reset(new CommandTimeLimit(CommandTimeLimit::Short));
    zebDistributedBatchCommand command(program, script.isEmpty() ? QStringList() : QStringList{"-c", script});
    QCOMPARE(command.run(checkExitCode), outcome == zebDistributedBatchCommand::Succeeded);
    QCOMPARE(command.outcome(), outcome);
    QCOMPARE(command.output(), output);
    QCOMPARE(command.error(), error);
}

void tst_zebDistributedBatchCommand::argumentsReachTheProgramUnchanged()
{
    const QStringList hostile{"a b", "\"quoted\"", "$(id)", "; rm -rf /", "", "'", "*", "\\", "new\nline"};
    // printf repeats its format until the arguments are used up, so "a b" and "" print as [a b][].
    // An argument that was split, expanded or lost would change the brackets.
    zebDistributedBatchCommand command("/usr/bin/printf", QStringList{"[%s]"} + hostile);
    QVERIFY(command.run());
    QString expected;
    for (const QString &argument : hostile)
        expected += '[' + argument + ']';
    QCOMPARE(command.output(), expected);
}

void tst_zebDistributedBatchCommand::splitOptions_data()
{
    QTest::addColumn<QString>("options");
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("blanks") << "-a  -b c" << QStringList{"-a", "-b", "c"};
    QTest::newRow("quotes group words") << "-N \"my job\" -V" << QStringList{"-N", "my job", "-V"};
    QTest::newRow("no shell meaning") << "; rm -rf / $(id)" << QStringList{";", "rm", "-rf", "/", "$(id)"};
    QTest::newRow("empty") << "" << QStringList();
}

void tst_zebDistributedBatchCommand::splitOptions()
{
    QFETCH(QString, options);
    QFETCH(QStringList, arguments);
    QCOMPARE(zebDistributedBatchCommand::splitOptions(options), arguments);
}

// No display is needed. The moc output is included below because the Q_OBJECT class is declared in
// this source file.
QTEST_GUILESS_MAIN(tst_zebDistributedBatchCommand)
#include "tst_zebDistributedBatchCommand.moc"
