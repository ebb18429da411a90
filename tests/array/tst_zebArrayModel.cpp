/*
 * Drives zebArray and a std::vector through the same random operations and compares them after
 * each step. randomRuns() picks the element type, the preallocation and the seed from its row and
 * calls run(), which draws an operation, applies it to both containers, then checks size,
 * capacity, elements and the stored snapshots. Snapshots and views of a caller's buffer share the
 * run with the edits, so a missing detach shows up as a changed copy or buffer. Boxed counts its
 * live objects, and the count must be back at zero once run() has returned.
 */
#include <zebArray.h>

#include <QtTest>

#include <random>
#include <vector>

// Long random runs of array operations, checked step by step against
// std::vector. Copies taken along the way must keep the contents they had,
// whatever happens to the array afterwards.

// Neither relocatable nor plain: every element is constructed, assigned and
// destroyed, never moved as bytes.
struct Boxed
{
    // Both constructors add one and the destructor takes one off. With a copy constructor declared
    // there is no implicit move, so moving a Boxed copies it and counts as well.
    static int alive;
    int *value;
    Boxed(int v = 0) : value(new int(v)) { ++alive; }
    Boxed(const Boxed &o) : value(new int(*o.value)) { ++alive; }
    // Assignment writes into the existing allocation, so the count stays put and self-assignment
    // is harmless. It needs a constructed target, as raw memory has no valid pointer in value.
    Boxed &operator=(const Boxed &o) { *value = *o.value; return *this; }
    ~Boxed() { delete value; --alive; }
    bool operator==(const Boxed &o) const { return *value == *o.value; }
};
int Boxed::alive = 0;

template <typename T> T make(int v);
template <> double make<double>(int v) { return v; }
template <> QString make<QString>(int v) { return QString::number(v) + QStringLiteral(" with a tail long enough for the heap"); }
template <> Boxed make<Boxed>(int v) { return Boxed(v); }

class tst_zebArrayModel : public QObject
{
    Q_OBJECT

private slots:
    void randomRuns_data();
    void randomRuns();

private:
    template <typename T, qint64 P>
    void run(quint32 seed, int steps);
};

template <typename T, qint64 P>
void tst_zebArrayModel::run(quint32 seed, int steps)
{
    std::mt19937 random(seed);
    // Gives a number from 0 to n - 1, or 0 without drawing when n is not positive. The generator's
    // sequence is fixed by the standard, so a seed repeats the same run.
    auto pick = [&](qlonglong n) { return n <= 0 ? qlonglong(0) : qlonglong(random() % quint64(n)); };

    // Declared first: the arrays that view it are let go of before it.
    T raw[16];
    for (int i = 0; i < 16; ++i)
        raw[i] = make<T>(5000 + i);
    zebArray<T, P> array;
    std::vector<T> model;
    // Keeps an array copy beside an independent vector with the contents it had at that moment.
    struct Snapshot { zebArray<T, P> copy; std::vector<T> expected; };
    std::vector<Snapshot> snapshots;

    for (int step = 0; step < steps; ++step) {
        const int op = int(random() % 22);
        const qlonglong size = qlonglong(model.size());
        const int v = int(random() % 1000);
        switch (op) {
        case 0: case 1: case 2:
            array.append(make<T>(v));
            model.push_back(make<T>(v));
            break;
        case 3:
            if (size) {
                // The new element comes from the array's own storage, so it must survive a
                // reallocation made by the append.
                const qlonglong i = pick(size);
                array.append(array.at(i));
                model.push_back(model[size_t(i)]);
            }
            break;
        case 4: {
            // Position i may equal size, which inserts at the end, and n runs from 0 to 3, so
            // empty insertions occur too.
            const qlonglong i = pick(size + 1);
            const qlonglong n = pick(4);
            array.insert(typename zebArray<T, P>::iterator(const_cast<T *>(array.constData()) + i), n, make<T>(v));
            model.insert(model.begin() + i, size_t(n), make<T>(v));
            break;
        }
        case 5:
            if (size) {
                const qlonglong i = pick(size);
                // The count stays inside the array: with size 10 and i = 7 it is 0 to 3.
                const qlonglong n = pick(size - i + 1);
                array.remove(i, n);
                model.erase(model.begin() + i, model.begin() + i + n);
            }
            break;
        case 6:
            if (size) {
                array.removeLast();
                model.pop_back();
            }
            break;
        case 7:
            if (size) {
                array.removeFirst();
                model.erase(model.begin());
            }
            break;
        case 8: {
            const qlonglong n = pick(40);
            // Growing must add default values as the vector does, for example 0.0 for double.
            array.resize(n);
            model.resize(size_t(n));
            break;
        }
        case 9:
            // reserve() and squeeze() have no counterpart in the model, because they may change
            // the capacity but not the contents.
            array.reserve(pick(60));
            break;
        case 10:
            array.squeeze();
            break;
        case 11:
            if (size) {
                const qlonglong i = pick(size);
                array[i] = make<T>(v);
                model[size_t(i)] = make<T>(v);
            }
            break;
        case 12:
            if (size) {
                // A run taken from the array itself, possibly reaching past its end.
                const qlonglong from = pick(size);
                const qlonglong n = pick(size - from) + 1;
                // The target can start one past the end. With size 5, from 3, n 2 and to 6, the
                // array grows to 8 and index 5 is filled with a default value. The vector works
                // from a copy of the run, since its resize may reallocate and the ranges may
                // overlap.
                const qlonglong to = pick(size + 2);
                const std::vector<T> run(model.begin() + from, model.begin() + from + n);
                array.setAt(to, array.constData() + from, n);
                if (model.size() < size_t(to + n))
                    model.resize(size_t(to + n));
                std::copy(run.begin(), run.end(), model.begin() + to);
            }
            break;
        case 13:
            array.append(array);
            {
                // A vector may not insert a range of itself, hence the copy.
                const std::vector<T> copy(model);
                model.insert(model.end(), copy.begin(), copy.end());
            }
            // Repeated doubling would make the run explode, so 101 elements become 202 and are
            // then cut to 50.
            if (model.size() > 200) {
                array.resize(50);
                model.resize(50);
            }
            break;
        case 14:
            snapshots.push_back({ array, model });
            if (snapshots.size() > 6)
                snapshots.erase(snapshots.begin());
            break;
        case 15:
            if (!snapshots.empty()) {
                const Snapshot &s = snapshots[size_t(pick(qlonglong(snapshots.size())))];
                array = s.copy;
                model = s.expected;
            }
            break;
        case 16:
            array.reverse();
            std::reverse(model.begin(), model.end());
            break;
        case 17: {
            const qlonglong i = pick(size + 1);
            // The requested length runs from -2 to 7. The model takes its length from the result,
            // so this step compares which elements come back, not how many.
            const zebArray<T, P> part = array.mid(i, pick(10) - 2);
            array = part;
            const qlonglong n = part.size();
            model = std::vector<T>(model.begin() + i, model.begin() + i + n);
            break;
        }
        case 18:
            // The extra draw makes a clear happen on about one step in 88.
            if (random() % 4 == 0) {
                array.clear();
                model.clear();
            }
            break;
        case 19: {
            const qlonglong n = pick(17);
            if (random() % 2)
                array.setRawData(raw, n);
            else
                array = zebArray<T, P>::fromRawData(raw, n);
            // The views hold 0 to 16 elements with values from 5000 up, which stay apart from the
            // drawn values below 1000. Later edits must detach from raw, as the check after the
            // loop shows.
            model.assign(raw, raw + n);
            break;
        }
        case 20: {
            // The append must detach other from array, and after the swap the old contents go away
            // with other.
            zebArray<T, P> other(array);
            other.append(make<T>(v));
            array.swap(other);
            model.push_back(make<T>(v));
            break;
        }
        case 21: {
            // A moved-from array must still accept an assignment, and the round trip must leave
            // the contents as they were.
            zebArray<T, P> moved(std::move(array));
            array = std::move(moved);
            break;
        }
        }

        // A failed check returns from run() only, so randomRuns() still goes on to its own check
        // of the live objects.
        QVERIFY2(array.size() == qlonglong(model.size()), qPrintable(QString("step %1, operation %2").arg(step).arg(op)));
        QVERIFY(array.size() <= array.capacity());
        for (size_t i = 0; i < model.size(); ++i)
            QVERIFY2(array.at(qlonglong(i)) == model[i], qPrintable(QString("step %1, operation %2, index %3").arg(step).arg(op).arg(i)));
        for (const Snapshot &s : snapshots) {
            QCOMPARE(s.copy.size(), qlonglong(s.expected.size()));
            for (size_t i = 0; i < s.expected.size(); ++i)
                QVERIFY(s.copy.at(qlonglong(i)) == s.expected[i]);
        }
    }
    // The caller's buffer is never written.
    for (int i = 0; i < 16; ++i)
        QVERIFY(raw[i] == make<T>(5000 + i));
}

void tst_zebArrayModel::randomRuns_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("prealloc");
    QTest::addColumn<quint32>("seed");
    for (const char *kind : { "double", "QString", "complex" }) {
        for (int prealloc : { 0, 8 }) {
            for (quint32 seed : { 1u, 2u, 3u })
                QTest::newRow(qPrintable(QString("%1/%2/%3").arg(kind).arg(prealloc).arg(seed)))
                    << QString(kind) << prealloc << seed;
        }
    }
}

void tst_zebArrayModel::randomRuns()
{
    QFETCH(QString, kind);
    QFETCH(int, prealloc);
    QFETCH(quint32, seed);
    const int steps = 1500;
    // The preallocation is a template argument, so the run-time value has to choose between two
    // instantiations.
    if (kind == "double")
        prealloc ? run<double, 8>(seed, steps) : run<double, 0>(seed, steps);
    else if (kind == "QString")
        prealloc ? run<QString, 8>(seed, steps) : run<QString, 0>(seed, steps);
    else
        prealloc ? run<Boxed, 8>(seed, steps) : run<Boxed, 0>(seed, steps);
    QCOMPARE(Boxed::alive, 0);
}

QTEST_APPLESS_MAIN(tst_zebArrayModel)
#include "tst_zebArrayModel.moc"
