/*
 * Pins zebHash to exact values and uses it as the hasher of an unordered_map, so a change to the
 * hash formula fails values() even where the map would still work.
 */
#include <zebHash.h>

#include <QtTest>

#include <unordered_map>

using Key = std::pair<qlonglong, qlonglong>;
// The alias is needed here, because the comma in the pair type would split the macro's argument.
Q_DECLARE_METATYPE(Key)

class tst_zebHash : public QObject
{
    Q_OBJECT

private slots:
    void values_data();
    void values();
    void mapKeys();
};

void tst_zebHash::values_data()
{
    QTest::addColumn<Key>("key");
    QTest::addColumn<quint64>("hash");
    QTest::newRow("(0, 0)") << Key(0, 0) << quint64(175247769566ull);
    // Swapping the two numbers must change the hash.
    QTest::newRow("(12, 19)") << Key(12, 19) << quint64(0x28cd94b0b8ull);
    QTest::newRow("(19, 12)") << Key(19, 12) << quint64(0x28cd94b2f4ull);
    QTest::newRow("(-1, -1)") << Key(-1, -1) << quint64(175247769502ull);
}

void tst_zebHash::values()
{
    QFETCH(Key, key);
    QFETCH(quint64, hash);
    const zebHash h;
    QCOMPARE(quint64(h(key)), hash);
}

void tst_zebHash::mapKeys()
{
    std::unordered_map<Key, qlonglong, zebHash> map;
    map[Key(12, 19)] = 27;
    map[Key(19, 12)] = -27;
    for (qlonglong i = 0; i < 1000; ++i)
        map[Key(i, -i)] = i;
    QCOMPARE(map.at(Key(12, 19)), 27);
    QCOMPARE(map.at(Key(19, 12)), -27);
    QCOMPARE(map.at(Key(999, -999)), 999);
    // No (i, -i) key equals either of the first two, so 1000 + 2 entries remain.
    QCOMPARE(map.size(), size_t(1002));
}

QTEST_APPLESS_MAIN(tst_zebHash)
#include "tst_zebHash.moc"
