#include <QtTest>
class tst_zebFinderPathBar : public QObject { Q_OBJECT private slots: void none() {} };
QTEST_MAIN(tst_zebFinderPathBar)
#include "tst_zebFinderPathBar.moc"
