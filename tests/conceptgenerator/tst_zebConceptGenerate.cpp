#include <QtTest>
class tst_zebConceptGenerate : public QObject { Q_OBJECT };
QTEST_MAIN(tst_zebConceptGenerate)
#include "tst_zebConceptGenerate.moc"
