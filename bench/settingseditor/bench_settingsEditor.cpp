// The settings tree on a store of 10^4 keys in one group, against its peers
// on the same store: reading the keys and values alone (what a refresh must
// at least do), and filling a QTreeWidget with the same rows directly. Then
// stores of other shapes: one key nested deeper and deeper (the tree must
// grow linearly), and one value of millions of characters painted against
// one that just overflows its cell.
#include <zebSettingsEditorTree.h>
#include <zebSettingsEditorVariantDelegate.h>

#include <QApplication>
#include <QHash>
#include <QImage>
#include <QRect>
#include <QSettings>
#include <QStyle>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <benchmark/benchmark.h>
#include <zebBenchMain.h>

namespace {

const int keyCount = 10000;

QString storeFile()
{
    static QTemporaryDir dir;
    static QString file;
    if (file.isEmpty()) {
        file = dir.filePath("store.ini");
        QSettings settings(file, QSettings::IniFormat);
        settings.beginGroup("group");
        for (int i = 0; i < keyCount; ++i) {
            const QString key = QString("key%1").arg(i, 5, 10, QChar('0'));
            // Text, numbers and a typed value, as real stores mix them.
            if (i % 3 == 0)
                settings.setValue(key, QString("value %1").arg(i));
            else if (i % 3 == 1)
                settings.setValue(key, i);
            else
                settings.setValue(key, QRect(i, i, 10, 20));
        }
        settings.endGroup();
        settings.sync();
    }
    return file;
}

void BM_Refresh(benchmark::State &state)
{
    zebSettingsEditorTree tree;
    tree.setSettingsObject(new QSettings(storeFile(), QSettings::IniFormat));
    int changes = 0;
    QObject::connect(&tree, &QTreeWidget::itemChanged, [&] { ++changes; });
    // What the two-second timer runs.
    for (auto _ : state)
        tree.maybeRefresh();
    if (changes != 0)
        state.SkipWithError("a refresh of an unchanged store changed items");
    state.counters["items"] = tree.topLevelItem(0)->childCount();
}
BENCHMARK(BM_Refresh)->Unit(benchmark::kMillisecond);

// Out of line, so a profiler can count its instructions per call.
Q_NEVER_INLINE void readKeysAndValues(QSettings &settings)
{
    const QStringList keys = settings.allKeys();
    for (const QString &key : keys)
        benchmark::DoNotOptimize(settings.value(key));
}

void BM_ReadKeysAndValues(benchmark::State &state)
{
    QSettings settings(storeFile(), QSettings::IniFormat);
    for (auto _ : state)
        readKeysAndValues(settings);
}
BENCHMARK(BM_ReadKeysAndValues)->Unit(benchmark::kMillisecond);

void BM_OpenEditor(benchmark::State &state)
{
    for (auto _ : state) {
        zebSettingsEditorTree tree;
        tree.setSettingsObject(new QSettings(storeFile(), QSettings::IniFormat));
        benchmark::DoNotOptimize(tree.topLevelItem(0));
    }
}
BENCHMARK(BM_OpenEditor)->Unit(benchmark::kMillisecond);

// The same rows, as code that knows the store's shape would add them.
void BM_FillTreeWidget(benchmark::State &state)
{
    const QIcon groupIcon = QApplication::style()->standardIcon(QStyle::SP_DirClosedIcon);
    const QIcon keyIcon = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
    for (auto _ : state) {
        QTreeWidget tree;
        tree.setColumnCount(3);
        tree.setHeaderLabels({"Setting", "Type", "Value"});
        QSettings settings(storeFile(), QSettings::IniFormat);
        auto *group = new QTreeWidgetItem(QStringList{"group"});
        group->setIcon(0, groupIcon);
        settings.beginGroup("group");
        const QStringList keys = settings.childKeys();
        QList<QTreeWidgetItem *> rows;
        rows.reserve(keys.size());
        for (const QString &key : keys) {
            const QVariant value = settings.value(key);
            auto *row = new QTreeWidgetItem(QStringList{key, QString::fromLatin1(value.typeName()),
                                                        zebSettingsEditorVariantDelegate::displayText(value)});
            row->setIcon(0, keyIcon);
            row->setData(2, Qt::UserRole, value);
            row->setFlags(row->flags() | Qt::ItemIsEditable);
            rows.append(row);
        }
        settings.endGroup();
        group->addChildren(rows);
        tree.addTopLevelItem(group);
        benchmark::DoNotOptimize(tree.topLevelItem(0));
    }
}
BENCHMARK(BM_FillTreeWidget)->Unit(benchmark::kMillisecond);

// A store of one key below depth groups, written once per depth.
QString deepStoreFile(int depth)
{
    static QTemporaryDir dir;
    static QHash<int, QString> files;
    QString &file = files[depth];
    if (file.isEmpty()) {
        file = dir.filePath(QString("deep%1.ini").arg(depth));
        QSettings settings(file, QSettings::IniFormat);
        settings.setValue(QString("g/").repeated(depth) + "leaf", 1);
        settings.sync();
    }
    return file;
}

// Opening the tree on the store (parse, listing, every item made) and
// deleting it again.
void BM_OpenDeepStore(benchmark::State &state)
{
    const int depth = int(state.range(0));
    const QString file = deepStoreFile(depth);
    for (auto _ : state) {
        zebSettingsEditorTree tree;
        tree.setSettingsObject(new QSettings(file, QSettings::IniFormat));
        benchmark::DoNotOptimize(tree.topLevelItem(0));
    }
    state.SetComplexityN(depth);
}
BENCHMARK(BM_OpenDeepStore)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// A store of one value: a line of text repeated to length characters.
QString valueStoreFile(int length)
{
    static QTemporaryDir dir;
    static QHash<int, QString> files;
    QString &file = files[length];
    if (file.isEmpty()) {
        file = dir.filePath(QString("value%1.ini").arg(length));
        QSettings settings(file, QSettings::IniFormat);
        const QString line("value text ");
        settings.setValue("value", line.repeated(length / line.size() + 1).left(length));
        settings.sync();
    }
    return file;
}

// One paint of the tree's viewport showing the value.
void paintValue(benchmark::State &state, int length)
{
    zebSettingsEditorTree tree;
    tree.setSettingsObject(new QSettings(valueStoreFile(length), QSettings::IniFormat));
    tree.resize(800, 600);
    QImage image(tree.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    tree.viewport()->render(&image);
    for (auto _ : state)
        tree.viewport()->render(&image);
    if (tree.topLevelItem(0)->text(2).size() != length)
        state.SkipWithError("the tree does not hold the whole value");
}

void BM_PaintHugeValue(benchmark::State &state)
{
    paintValue(state, int(state.range(0)));
}
BENCHMARK(BM_PaintHugeValue)->Arg(1000000)->Arg(10000000)->Arg(100000000)->Unit(benchmark::kMillisecond);

// A value just long enough to overflow its cell: what any elided cell costs.
void BM_PaintOverflowingValue(benchmark::State &state)
{
    paintValue(state, 2200);
}
BENCHMARK(BM_PaintOverflowingValue)->Unit(benchmark::kMillisecond);

} // namespace

ZEB_BENCHMARK_WIDGETS_MAIN()
