/*
 * Wraps one settings tree in a plain widget without margins and passes it the store to show.
 */
#include "zebSettingsEditor.h"

#include "zebSettingsEditorTree.h"

#include <QSettings>
#include <QVBoxLayout>

class zebSettingsEditorPrivate
{
public:
    // A child of the editor widget, which deletes it; the private object only points to it.
    zebSettingsEditorTree *tree = nullptr;
};

zebSettingsEditor::zebSettingsEditor(QWidget *parent)
    : QWidget(parent), d(new zebSettingsEditorPrivate)
{
    d->tree = new zebSettingsEditorTree(this);
    d->tree->setAttribute(Qt::WA_MacShowFocusRect, false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(d->tree);
}

zebSettingsEditor::~zebSettingsEditor()
{
    delete d;
}

void zebSettingsEditor::setSettings(const QString &organization, const QString &application)
{
    // The tree takes ownership of the new store and deletes the previous one.
    d->tree->setSettingsObject(new QSettings(organization, application));
}
