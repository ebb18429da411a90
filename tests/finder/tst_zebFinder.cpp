#include <QtTest>
class tst_zebFinder : public QObject { Q_OBJECT private slots: void none() {} };
QTEST_MAIN(tst_zebFinder)
#include "tst_zebFinder.moc"
