/*
 * Chooses an editor for a property by its type. instance() makes the shared factory on first use
 * and registers the built-in creators; registerCreator() adds more. create() looks the property up
 * by name, turns its type into a key and calls the creator found. createObjectProperties() does
 * this for a range of an object's properties. When the application is about to quit, clear()
 * empties the table and create() returns null from then on, because instance() registers creators
 * only when it makes the factory.
 */
#include "zebPropertyEditorFactory.h"

#include "zebPropertyEditor.h"
#include "zebPropertyEditorDouble.h"
#include "zebPropertyEditorEnum.h"
#include "zebPropertyEditorInteger.h"
#include "zebPropertyEditorString.h"

#include <QCoreApplication>
#include <QDebug>
#include <QHash>
#include <QMetaProperty>
#include <QWidget>

class zebPropertyEditorFactoryPrivate
{
public:
    // The key is the meta-type id for plain properties and its negative for enumerations, which
    // keeps an enumeration apart from an ordinary int.
    QHash<int, zebPropertyEditorFactory::zebPropertyEditorCreator> creators;
};

zebPropertyEditorFactory *zebPropertyEditorFactory::s_instance = nullptr;

zebPropertyEditorFactory::zebPropertyEditorFactory(QObject *parent)
    : QObject(parent), d(new zebPropertyEditorFactoryPrivate)
{
    if (QCoreApplication *application = QCoreApplication::instance())
        connect(application, SIGNAL(aboutToQuit()), this, SLOT(clear()));
}

zebPropertyEditorFactory::~zebPropertyEditorFactory()
{
    // Destroying some other factory must not reset the shared pointer; after the shared one goes,
    // instance() makes a new one.
    if (s_instance == this)
        s_instance = nullptr;
    delete d;
}

zebPropertyEditorFactory *zebPropertyEditorFactory::instance()
{
    if (!s_instance) {
        s_instance = new zebPropertyEditorFactory;
        s_instance->registerCreator(QMetaType::Double, createZebPropertyEditorDouble);
        s_instance->registerCreator(QMetaType::Int, createZebPropertyEditorInteger);
        s_instance->registerCreator(QMetaType::QString, createZebPropertyEditorString);
        s_instance->registerCreator(-QMetaType::Int, createZebPropertyEditorEnum);
    }
    return s_instance;
}

bool zebPropertyEditorFactory::registerCreator(int type, zebPropertyEditorCreator creator)
{
    // The first creator for a key stays; to replace a built-in one the table would have to be
    // cleared first.
    if (d->creators.contains(type)) {
        qDebug() << "bool zebPropertyEditorFactory::registerCreator(int, zebPropertyEditorFactory::zebPropertyEditorCreator)"
                 << QString("Unable to create zebPropertyEditor of type %1").arg(QString::fromLatin1(QMetaType::typeName(type)));
        return false;
    }
    d->creators.insert(type, creator);
    return true;
}

zebPropertyEditor *zebPropertyEditorFactory::create(const QString &propertyName, QObject *object, QWidget *parent)
{
    if (!object) {
        qDebug() << "zebPropertyEditor *zebPropertyEditorFactory::create(const QString &, QObject *, QWidget *)"
                 << "Cannot create any zebPropertyEditor for null object.";
        return nullptr;
    }
    const QMetaObject *meta = object->metaObject();
    const QMetaProperty property = meta->property(meta->indexOfProperty(propertyName.toLocal8Bit().constData()));
    // An enumeration whose userType() is Int looks up -Int and gets the combo box, while a plain
    // int looks up Int. An unknown property name gives an invalid property of type 0, for which
    // instance() registers nothing.
    int key = property.userType();
    if (property.isEnumType())
        key = -key;
    const zebPropertyEditorCreator creator = d->creators.value(key, nullptr);
    if (!creator)
        return nullptr;
    return creator(propertyName, object, parent);
}

// Makes editors for the class's own properties plus those of depth base classes; a negative depth
// takes in the whole chain. The list follows property order and holds a null where create() found
// no creator, so check entries before use. The editors have no parent, and the caller must give
// them one or delete them.
QList<QWidget *> zebPropertyEditorFactory::createObjectProperties(QObject *object, int depth)
{
    QList<QWidget *> editors;
    if (!object) {
        qDebug() << "QList<QWidget *> zebPropertyEditorFactory::createObjectProperties(QObject *, int)"
                 << "Cannot create any zebPropertyEditor for null object.";
        return editors;
    }
    const QMetaObject *meta = object->metaObject();
    if (!meta)
        return editors;

    int superClasses = 0;
    for (const QMetaObject *super = meta->superClass(); super; super = super->superClass())
        ++superClasses;
    // depth + 1 capped at the number of super classes, computed without
    // overflowing at INT_MAX.
    const int k = depth < 0 ? 0 : (depth >= superClasses ? superClasses : depth + 1);
    int first = 0;
    // Climbing k classes and starting at that class's propertyCount() skips what it and its bases
    // declare. For B derived from A derived from QObject, depth 0 gives k = 1 and starts after A's
    // properties, while depth 1 or more gives k = 2 and starts after QObject's.
    if (k > 0) {
        const QMetaObject *super = meta;
        for (int i = 0; i < k; ++i)
            super = super->superClass();
        first = super->propertyCount();
    }

    for (int i = first; i < meta->propertyCount(); ++i)
        editors.append(create(QString::fromLatin1(meta->property(i).name()), object, nullptr));
    return editors;
}

void zebPropertyEditorFactory::clear()
{
    d->creators.clear();
}
