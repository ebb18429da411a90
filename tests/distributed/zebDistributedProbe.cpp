// A distributed program for the command-line tests: it starts like any
// distributed program, prints what its policy settled and how many ranks ran
// one runnable, as JSON on its standard output.
#include <zebDistributed.h>
#include <zebDistributedApplication.h>
#include <zebDistributedCommunicator.h>
#include <zebDistributedPolicy.h>

#include <QAtomicInt>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRunnable>

#include <cstdio>

#include <sys/resource.h>

class Counter : public QRunnable
{
public:
    Counter() { setAutoDelete(false); }
    void run() override { ranks.fetchAndAddRelaxed(1); }
    QAtomicInt ranks;
};

int main(int argc, char **argv)
{
    zebDistributedApplication *app = zebDistributed::create(argc, argv);
    app->setOrganizationName("velko");
    app->setApplicationName("zebDistributedProbe");
    app->setApplicationVersion("2.5");
    std::printf("platform=%s\n", qgetenv("QT_QPA_PLATFORM").constData());
    std::fflush(stdout);
    app->initialize();

    QJsonObject out;
    out.insert("hosts", QJsonArray::fromStringList(app->policy()->hosts()));
    out.insert("type", app->policy()->type());
    out.insert("workers", double(app->policy()->nWorkers()));
    Counter counter;
    if (app->communicator()) {
        zebDistributed::spawn();
        zebDistributed::exec(&counter);
        zebDistributed::unspawn();
    }
    out.insert("ranks", counter.ranks.loadRelaxed());
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    out.insert("peakKiB", double(usage.ru_maxrss));
    std::printf("%s\n", QJsonDocument(out).toJson(QJsonDocument::Compact).constData());
    delete app;
    return 0;
}
