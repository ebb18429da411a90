// The settings tree on a store of 10^4 keys in one group, against its peers
// on the same store: reading the keys and values alone (what a refresh must
// at least do), and filling a QTreeWidget with the same rows directly.
#include <zebSettingsEditorTree.h>
#include <zebSettingsEditorVariantDelegate.h>

#include <QApplication>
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

} // namespace

ZEB_BENCHMARK_WIDGETS_MAIN()
