#include <QtTest>
class tst_zebRecentFilesMenu : public QObject { Q_OBJECT private slots: void none() {} };
QTEST_MAIN(tst_zebRecentFilesMenu)
#include "tst_zebRecentFilesMenu.moc"
