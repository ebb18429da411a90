// zebDistributedDemo: every rank integrates its share of 4/(1+x^2) over [0,1]
// and the ranks reduce their parts into pi, on the thread-based communicator.
#include <zebDistributed.h>
#include <zebDistributedApplication.h>
#include <zebDistributedCommunicator.h>
#include <zebDistributedPolicy.h>

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QRunnable>
#include <QThread>

#include <cmath>
#include <cstdio>

namespace {

class PiRunnable : public QRunnable
{
public:
    explicit PiRunnable(qlonglong steps)
        : m_steps(steps)
    {
        setAutoDelete(false);
    }

    void run() override
    {
        zebDistributedCommunicator *comm = zebDistributed::communicator::instance();
        const int rank = comm->wid();
        const int size = comm->size();
        // Contiguous blocks keep each rank's loop free of strides.
        const qlonglong begin = m_steps * rank / size;
        const qlonglong end = m_steps * (rank + 1) / size;
        const double h = 1.0 / double(m_steps);
        double part = 0.0;
        for (qlonglong i = begin; i < end; ++i) {
            const double x = (double(i) + 0.5) * h;
            part += 4.0 / (1.0 + x * x);
        }
        part *= h;
        double total = 0.0;
        comm->reduce(&part, &total, 1, zebDistributedCommunicator::Sum, 0, false);
        if (rank == 0) {
            m_result = total;
            m_ranks = size;
        }
    }

    double result() const { return m_result; }
    int ranks() const { return m_ranks; }

private:
    qlonglong m_steps;
    double m_result = 0.0;
    int m_ranks = 0;
};

} // namespace

int main(int argc, char **argv)
{
    zebDistributedApplication *app = zebDistributed::create(argc, argv);
    app->setOrganizationName("velko");
    app->setApplicationName("zebDistributedDemo");
    app->setApplicationVersion("1.0");
    QCommandLineOption stepsOption(QStringList{"steps"}, "integration steps (default 200000000)", "count", "200000000");
    app->parser()->addOption(stepsOption);
    app->initialize();

    // Without -np, -hosts or a scheduler's count, use every core.
    if (!app->parser()->isSet("np") && !app->parser()->isSet("hosts") && qEnvironmentVariableIsEmpty("ZEB_NUM_PROCS")
        && app->policy()->hosts().size() <= 1)
        app->policy()->setNWorkers(QThread::idealThreadCount());

    bool ok = false;
    const qlonglong steps = app->parser()->value(stepsOption).toLongLong(&ok);
    if (!ok || steps <= 0) {
        std::fprintf(stderr, "zebDistributedDemo: --steps needs a positive number\n");
        delete app;
        return 1;
    }
    if (!app->communicator()) {
        std::fprintf(stderr, "zebDistributedDemo: no communicator for type %s\n", qPrintable(app->policy()->type()));
        delete app;
        return 1;
    }

    PiRunnable runnable(steps);
    QElapsedTimer timer;
    timer.start();
    zebDistributed::spawn();
    zebDistributed::exec(&runnable);
    zebDistributed::unspawn();
    const double seconds = timer.nsecsElapsed() / 1e9;

    std::printf("ranks:  %d\n", runnable.ranks());
    std::printf("steps:  %lld\n", steps);
    std::printf("pi:     %.12f (error %.3e)\n", runnable.result(), std::fabs(runnable.result() - M_PI));
    std::printf("time:   %.3f s\n", seconds);
    // The midpoint rule's error shrinks with the square of the step count, so
    // only a run without ranks or without a number is a failure.
    const bool good = runnable.ranks() > 0 && std::isfinite(runnable.result());
    delete app;
    return good ? 0 : 1;
}
