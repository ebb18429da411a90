#include <QtTest>
class tst_zebFinderSideView : public QObject { Q_OBJECT private slots: void none() {} };
QTEST_MAIN(tst_zebFinderSideView)
#include "tst_zebFinderSideView.moc"
