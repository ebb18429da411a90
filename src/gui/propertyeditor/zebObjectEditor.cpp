/*
 * Builds a column of labels and editors for an object by walking its meta-object chain once, in
 * the constructor.
 */
#include "zebObjectEditor.h"

#include "zebPropertyEditor.h"
#include "zebPropertyEditorFactory.h"

#include <QDebug>
#include <QLabel>
#include <QMetaProperty>
#include <QVBoxLayout>
#include <QVector>

zebObjectEditor::zebObjectEditor(QObject *object, QWidget *parent)
    : QFrame(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setAlignment(Qt::AlignTop);
    if (!object) {
        qDebug() << "zebObjectEditor::zebObjectEditor(QObject *, QWidget *)"
                 << "Cannot edit the properties of a null object.";
        return;
    }

    // Prepending while climbing puts the root class first and the object's own class last.
    QVector<const QMetaObject *> chain;
    for (const QMetaObject *meta = object->metaObject(); meta; meta = meta->superClass())
        chain.prepend(meta);

    zebPropertyEditorFactory *factory = zebPropertyEditorFactory::instance();
    const QMetaObject *meta = object->metaObject();
    int i = 0;
    // The index carries on from level to level because propertyCount() includes inherited
    // properties. If the root has 1 property and the next class counts 3, the first level lists
    // index 0 and the second lists 1 and 2.
    for (const QMetaObject *level : qAsConst(chain)) {
        for (; i < level->propertyCount(); ++i) {
            const QString name = QString::fromLatin1(meta->property(i).name());
            // The factory returns null for a type without a creator; such a property gets its
            // label alone.
            zebPropertyEditor *editor = factory->create(name, object, this);
            layout->addWidget(new QLabel(name + QLatin1Char(':'), this));
            if (editor)
                layout->addWidget(editor);
        }
    }
}

zebObjectEditor::~zebObjectEditor() = default;
