/*
 * Checks zebIterator, a value-like wrapper around a heap-allocated polymorphic iterator, against
 * an array of four items. ItemIterator supplies the position that the base class works on and
 * counts its instances. Qt Test calls init() before and cleanup() after each test function, so the
 * items start fresh, and by the time cleanup() runs the wrappers local to the test must have
 * deleted their iterators.
 */
#include <zebArray.h>
#include <zebIterator.h>
#include <zebIteratorBase.h>

#include <QtTest>

struct Item
{
    int id = 0;
    QString name;
};

// A concrete iterator over a zebArray of items.
class ItemIterator : public zebIteratorBase<Item, ItemIterator>
{
public:
    using Position = zebArray<Item>::iterator;
    explicit ItemIterator(Position p) : m_position(p) { ++instances; }
    // A written copy constructor has to name its base and raise the count itself, otherwise the
    // destructor would take the count below zero.
    ItemIterator(const ItemIterator &other) : zebIteratorBase<Item, ItemIterator>(), m_position(other.m_position) { ++instances; }
    ~ItemIterator() override { --instances; }
    Position &position() { return m_position; }
    const Position &position() const { return m_position; }

    static int instances;

private:
    Position m_position;
};
int ItemIterator::instances = 0;

class tst_zebIterator : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void dereference();
    void copies();
    void indexing();
    void stepping();
    void arithmetic();
    void comparisons();

private:
    // The wrapper takes ownership of the new iterator.
    zebIterator<Item> begin() { return zebIterator<Item>(new ItemIterator(m_items.begin())); }
    zebIterator<Item> end() { return zebIterator<Item>(new ItemIterator(m_items.end())); }
    zebArray<Item> m_items;
};

void tst_zebIterator::init()
{
    m_items.clear();
    for (int i = 0; i < 4; ++i)
        m_items.append(Item { i, QString::number(i) });
}

void tst_zebIterator::cleanup()
{
    // Every clone made along the way is gone again.
    QCOMPARE(ItemIterator::instances, 0);
}

void tst_zebIterator::dereference()
{
    zebIterator<Item> b = begin();
    zebIterator<Item> e = end();
    QCOMPARE((*b).id, 0);
    QCOMPARE(b->name, QStringLiteral("0"));
    QCOMPARE(&*b, m_items.constData());
    // The end position is one past the last item, so it is compared as an address and not
    // dereferenced.
    QCOMPARE(static_cast<ItemIterator *>(e.iterator())->position().i, m_items.constData() + 4);
    (*b).name = QStringLiteral("changed");
    QCOMPARE(m_items.at(0).name, QStringLiteral("changed"));
}

void tst_zebIterator::copies()
{
    zebIterator<Item> b = begin();
    zebIterator<Item> constructed(b);
    zebIterator<Item> assigned = end();
    assigned = b;
    QCOMPARE(&*constructed, &*b);
    QCOMPARE(&*assigned, &*b);
    // Equal positions but different objects: a shared iterator would be deleted twice and would
    // move both wrappers at once.
    QVERIFY(constructed.iterator() != b.iterator());

    // Assigning a wrapper to itself keeps its iterator usable.
    zebIterator<Item> &alias = assigned;
    assigned = alias;
    QCOMPARE((*assigned).id, 0);
    ++assigned;
    QCOMPARE((*assigned).id, 1);
    QCOMPARE((*b).id, 0);
}

void tst_zebIterator::indexing()
{
    zebIterator<Item> b = begin();
    for (int i = 0; i < 4; ++i)
        QCOMPARE(b[i].id, i);
    // Indexing reads at an offset and must leave the wrapper where it was.
    QCOMPARE((*b).id, 0);
}

void tst_zebIterator::stepping()
{
    zebIterator<Item> it = begin();
    QList<int> seen;
    // The postfix form returns the old position, so this reads 0 and 1 and stops at 2, where the
    // prefix loop takes over and ends at end().
    for (int i = 0; i < 2; ++i)
        seen << (*(it++)).id;
    for (int i = 0; i < 2; ++i) {
        seen << (*it).id;
        ++it;
    }
    QCOMPARE(seen, (QList<int> { 0, 1, 2, 3 }));
    QVERIFY(it == end());

    seen.clear();
    --it;
    for (int i = 0; i < 2; ++i)
        seen << (*(it--)).id;
    for (int i = 0; i < 2; ++i) {
        seen << (*it).id;
        // After 3 and 2 from the postfix loop the position is 1. One more step reaches 0, and the
        // condition keeps the last pass from going before the first item.
        if (i == 0)
            --it;
    }
    QCOMPARE(seen, (QList<int> { 3, 2, 1, 0 }));
}

void tst_zebIterator::arithmetic()
{
    zebIterator<Item> b = begin();
    zebIterator<Item> e = end();
    QCOMPARE((*(b + 3)).id, 3);
    // Position 4 less 3 is 1. The plain operators return a new wrapper, so b and e must still be
    // at their old places below.
    QCOMPARE((*(e - 3)).id, 1);
    QCOMPARE((*b).id, 0);
    QVERIFY(e == end());
    b += 3;
    QCOMPARE((*b).id, 3);
    e -= 2;
    QCOMPARE((*e).id, 2);
}

void tst_zebIterator::comparisons()
{
    zebIterator<Item> b = begin();
    zebIterator<Item> e = end();
    QVERIFY(b != e);
    QVERIFY(b < e);
    QVERIFY(e > b);
    QVERIFY(!(b > e));

    // From 0 and 4 the two meet and cross: 1 and 3, then 2 and 2, then 3 and 1.
    const bool expected[] = { true, true, false };
    for (int step = 0; step < 3; ++step) {
        ++b;
        --e;
        QCOMPARE(b <= e, expected[step]);
        QCOMPARE(e >= b, expected[step]);
        if (step == 1)
            QVERIFY(b == e);
    }

    zebIterator<Item> x = begin(), y = end();
    x += 2;
    y -= 2;
    // Each wrapper has its own iterator, so equality must compare positions rather than pointers.
    QVERIFY(x == y);
    x += 1;
    y -= 1;
    QVERIFY(x > y);
}

QTEST_APPLESS_MAIN(tst_zebIterator)
#include "tst_zebIterator.moc"
