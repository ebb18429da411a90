#pragma once

#include "zebGuiExport.h"

#include <QTreeWidget>

class QSettings;
class zebSettingsEditorTreePrivate;

// Shows one QSettings store as a tree of groups and keys with each key's
// type and value, and writes a value back as soon as the user has edited it.
// A refresh merges the store's current content into the existing items, so
// expanded groups and the selection survive it; with auto refresh on, the
// tree refreshes every two seconds and whenever its window becomes active.
class ZEBGUI_EXPORT zebSettingsEditorTree : public QTreeWidget
{
    Q_OBJECT

public:
    explicit zebSettingsEditorTree(QWidget *parent = nullptr);
    ~zebSettingsEditorTree() override;

    // Takes ownership of the store and deletes the one held before.
    void setSettingsObject(QSettings *settings);

    QSize sizeHint() const override;

    void setAutoRefresh(bool autoRefresh);
    void setFallbacksEnabled(bool enabled);

public slots:
    void refresh();
    void maybeRefresh();

protected:
    bool event(QEvent *event) override;

private slots:
    void updateSetting(QTreeWidgetItem *item);
    void onModelChanged();

private:
    void updateChildItems(QTreeWidgetItem *parent);
    QTreeWidgetItem *createItem(const QString &text, QTreeWidgetItem *parent, int index);
    QTreeWidgetItem *childAt(QTreeWidgetItem *parent, int index) const;
    int childCount(QTreeWidgetItem *parent) const;
    int findChild(QTreeWidgetItem *parent, const QString &text, int startIndex) const;
    void moveItemForward(QTreeWidgetItem *parent, int oldIndex, int newIndex);

    zebSettingsEditorTreePrivate *d;
};
