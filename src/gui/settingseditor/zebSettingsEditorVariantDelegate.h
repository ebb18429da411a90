#pragma once

#include "zebGuiExport.h"

#include <QItemDelegate>
#include <QVariant>

class zebSettingsEditorVariantDelegatePrivate;

// Item delegate of the settings tree's value column: it decides which value
// types can be edited, shows a value as text, validates what the user types
// and reads the text back as a value of the type the setting had before.
// The value column (2) carries the typed value under Qt::UserRole and its
// text under Qt::DisplayRole. A text far longer than any row can show is
// painted cut short; the cell keeps it whole.
class ZEBGUI_EXPORT zebSettingsEditorVariantDelegate : public QItemDelegate
{
    Q_OBJECT

public:
    explicit zebSettingsEditorVariantDelegate(QObject *parent = nullptr);
    ~zebSettingsEditorVariantDelegate() override;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

    static bool isSupportedType(QVariant::Type type);
    static QString displayText(const QVariant &value);

private:
    zebSettingsEditorVariantDelegatePrivate *d;
};
