/*
 * Checks that the vendor string has 12 characters, is printable on x86, and stays the same across
 * repeated calls, other leaf queries and a second object.
 */
#include <zebCpuid.h>

#include <QtTest>

class tst_zebCpuid : public QObject
{
    Q_OBJECT

private slots:
    void vendor();
};

void tst_zebCpuid::vendor()
{
    zebCpuid cpuid;
    const QString first = cpuid.vendor();
    // Three registers of four bytes make 12 characters.
    QCOMPARE(first.size(), 12);
    QCOMPARE(cpuid.vendor(), first);
    // vendor() makes its own leaf-0 query, whatever was loaded before.
    cpuid.load(7);
    cpuid.load(0xffffffffu);
    QCOMPARE(cpuid.vendor(), first);
#if defined(__x86_64__) || defined(__i386__)
    for (QChar c : first)
        QVERIFY2(c.isPrint(), qPrintable(first));
#endif
    zebCpuid other;
    QCOMPARE(other.vendor(), first);
}

QTEST_APPLESS_MAIN(tst_zebCpuid)
#include "tst_zebCpuid.moc"
