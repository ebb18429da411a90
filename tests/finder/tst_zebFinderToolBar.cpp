#include <QtTest>
class tst_zebFinderToolBar : public QObject { Q_OBJECT private slots: void none() {} };
QTEST_MAIN(tst_zebFinderToolBar)
#include "tst_zebFinderToolBar.moc"
