/*
 * Clones, empties, destroys and describes the content of a QVariant whose type is known only at
 * run time. The pointer functions strip the '*' from the variant's type name, look the remaining
 * value type up in the QMetaType registry and let QMetaType create or destroy the object, so the
 * value type has to be registered as well as the pointer type. The resulting variants carry a bare
 * address: whoever receives one must release the object, for instance with destroyPointer().
 */
#include "zebMetaType.h"

#include "zebMetaContainerSequential.h"

#include <QtCore/QDebug>
#include <QtCore/QMetaObject>
#include <QtCore/QVariantHash>
#include <QtCore/QVariantMap>

namespace {

int handlerTypeId()
{
    return qMetaTypeId<zebMetaContainerSequentialHandler *>();
}

// Asks the converter registry only and converts nothing. A container held by value can pass as
// well, so callers that need a pointer also check the type name.
bool isContainerVariant(const QVariant &v)
{
    return v.isValid() && QMetaType::hasRegisteredConverterFunction(v.userType(), handlerTypeId());
}

// An invalid variant has a null type name; it becomes an empty array here, which isPointerName()
// then rejects.
QByteArray typeNameOf(const QVariant &v)
{
    const char *name = v.typeName();
    return name ? QByteArray(name) : QByteArray();
}

bool isPointerName(const QByteArray &name)
{
    return name.endsWith('*');
}

// The pointer value of a variant whose type is a pointer type.
void *heldPointer(const QVariant &v)
{
    // constData() gives the address of the stored value, and that value is itself a pointer, hence
    // the extra level of indirection.
    return *static_cast<void *const *>(v.constData());
}

QVariant objectVariant(int pointerType, void *pointer)
{
    // The constructor reads the value from the address it is given, so it needs the address of the
    // pointer and not the pointer itself. The 1 tells QVariant that the type is a pointer type.
    return QVariant(pointerType, &pointer, 1);
}

} // namespace

// Tries container pointers first, then QObject pointers by run-time class, then built-in values,
// and last other pointers by their static type name. Types that are not pointers come back as a
// plain copy of the variant; an unregistered type gives an invalid variant.
QVariant zebMetaType::cloneContent(const QVariant &v)
{
    const QByteArray typeName = typeNameOf(v);
    if (isContainerVariant(v) && isPointerName(typeName)) {
        const QByteArray name = typeName.left(typeName.size() - 1);
        const int id = QMetaType::type(name.constData());
        if (id == QMetaType::UnknownType) {
            qDebug() << "static QVariant zebMetaType::cloneContent(const QVariant &)"
                     << "Type" << QString::fromLocal8Bit(name) << "has not be registered to QMetaType System.";
            return QVariant();
        }
        // With a null source, create() default-constructs, so a null container pointer yields a
        // new empty container.
        return objectVariant(QMetaType::type((name + '*').constData()), QMetaType::create(id, heldPointer(v)));
    }

    if (QMetaType::typeFlags(v.userType()) & QMetaType::PointerToQObject) {
        QObject *object = static_cast<QObject *>(heldPointer(v));
        if (!object)
            return QVariant();
        const QMetaObject *meta = object->metaObject();
        int id = QMetaType::type(meta->className());
        // Climbs to the nearest registered ancestor and leaves meta on it, because the pointer
        // type below is derived from the same class. If C derives from B and only B is registered,
        // the clone is a B without C's own part. When no ancestor is registered meta ends as null,
        // which is why the message starts again from the object.
        while (id == QMetaType::UnknownType && (meta = meta->superClass()))
            id = QMetaType::type(meta->className());
        if (id == QMetaType::UnknownType) {
            qDebug() << "static QVariant zebMetaType::cloneContent(const QVariant &)"
                     << "Type" << QString::fromLocal8Bit(object->metaObject()->className())
                     << "has not be registered to QMetaType System. If they exist, parent classes are neither registered.";
            return QVariant();
        }
        const int pointerType = QMetaType::type((QByteArray(meta->className()) + '*').constData());
        // Checked before create(), so that no object is made that the result could not carry.
        if (pointerType == QMetaType::UnknownType) {
            qDebug() << "static QVariant zebMetaType::cloneContent(const QVariant &)"
                     << "Type" << QString::fromLocal8Bit(QByteArray(meta->className()) + '*')
                     << "has not be registered to QMetaType System.";
            return QVariant();
        }
        return objectVariant(pointerType, QMetaType::create(id, object));
    }

    // This must come after the QObject branch: QObject* has a built-in id too and would otherwise
    // be returned uncloned.
    if (v.userType() < QMetaType::User)
        return v;

    if (!isPointerName(typeName))
        return v;
    const QByteArray name = typeName.left(typeName.size() - 1);
    const int id = QMetaType::type(name.constData());
    if (id == QMetaType::UnknownType) {
        // A variant holding null would pass for a copy: report the failure.
        qDebug() << "static QVariant zebMetaType::cloneContent(const QVariant &)"
                 << "Type" << QString::fromLocal8Bit(name) << "has not be registered to QMetaType System.";
        return QVariant();
    }
    int pointerType = QMetaType::type((name + '*').constData());
    // The variant's own type already is a pointer to this class, so it can stand in when the
    // lookup by name finds nothing.
    if (pointerType == QMetaType::UnknownType)
        pointerType = v.userType();
    return objectVariant(pointerType, QMetaType::create(id, heldPointer(v)));
}

// Uses the variant only as a model for the type. The pointer it holds is not read, so a variant
// with a null container pointer works too.
QVariant zebMetaType::createEmptyContainer(const QVariant &v)
{
    const QByteArray typeName = typeNameOf(v);
    if (!isContainerVariant(v) || !isPointerName(typeName))
        return QVariant();
    const QByteArray name = typeName.left(typeName.size() - 1);
    const int id = QMetaType::type(name.constData());
    if (id == QMetaType::UnknownType) {
        qDebug() << "static QVariant zebMetaType::createEmptyContainer(const QVariant &)"
                 << "Type" << QString::fromLocal8Bit(name) << "has not be registered to QMetaType System.";
        return QVariant();
    }
    void *container = QMetaType::create(id);
    const QVariant result = objectVariant(QMetaType::type((name + '*').constData()), container);
    if (isContainerVariant(result))
        return result;
    qDebug() << "static QVariant zebMetaType::createEmptyContainer(const QVariant &)"
             << "Type" << result.typeName() << "is not compatible with zebMetaContainer.";
    // The variant does not own the container, so dropping the result alone would leak it.
    QMetaType::destroy(id, container);
    return QVariant();
}

// Returns true only when the object was destroyed, and then clears the variant so that it keeps no
// dangling address. Other copies of the variant still hold the old pointer. On failure the variant
// is left as it was.
bool zebMetaType::destroyPointer(QVariant &v)
{
    const QByteArray typeName = typeNameOf(v);
    if (!isPointerName(typeName)) {
        qDebug() << "static bool zebMetaType::destroyPointer(QVariant &)"
                 << "Type" << QString::fromLocal8Bit(typeName) << "is not of pointer type.";
        return false;
    }
    void *pointer = heldPointer(v);
    if (!pointer)
        return false;
    const QByteArray name = typeName.left(typeName.size() - 1);
    const int id = QMetaType::type(name.constData());
    if (id != QMetaType::UnknownType) {
        QMetaType::destroy(id, pointer);
    } else if (QMetaType::typeFlags(v.userType()) & QMetaType::PointerToQObject) {
        // Every QObject has a virtual destructor, registered by value or not.
        delete static_cast<QObject *>(pointer);
    } else {
        qDebug() << "static bool zebMetaType::destroyPointer(QVariant &)"
                 << "Type" << QString::fromLocal8Bit(name) << "has not be registered to QMetaType System.";
        return false;
    }
    v.clear();
    return true;
}

// The order of the cases matters: containers are also user types, so they are taken out first. A
// user type then tries its registered debug operator and its string conversion before falling
// through to the generic output at the end.
QString zebMetaType::description(const QVariant &v)
{
    if (!v.isValid())
        return QStringLiteral("Invalid");

    QString text;
    QDebug debug(&text);
    debug.setAutoInsertSpaces(false);

    const int type = v.userType();
    if (isContainerVariant(v)) {
        const QByteArray typeName = typeNameOf(v);
        // A null pointer has no elements to view, so it is reported before the view is built.
        if (isPointerName(typeName) && !heldPointer(v))
            return QString::fromLatin1(typeName) + QLatin1String(" (null)");
        const zebMetaContainerSequential view = zebMetaContainerSequential::fromVariant(v);
        debug << view;
        return text;
    }

    if (type >= QMetaType::User) {
        if (QMetaType::debugStream(debug, v.constData(), type))
            return text;
        if (v.canConvert(QMetaType::QString)) {
            debug << v.toString();
            return text;
        }
    }

    if (type == QMetaType::QVariantMap || type == QMetaType::QVariantHash) {
        auto line = [&debug](const QVariant &key, const QVariant &value) {
            // Calls description() again for both sides, so nested maps and containers are expanded
            // too.
            debug << description(key) << ": " << description(value) << "\n";
        };
        if (type == QMetaType::QVariantMap) {
            const QVariantMap map = v.toMap();
            for (auto it = map.cbegin(); it != map.cend(); ++it)
                line(QVariant(it.key()), it.value());
        } else {
            const QVariantHash hash = v.toHash();
            for (auto it = hash.cbegin(); it != hash.cend(); ++it)
                line(QVariant(it.key()), it.value());
        }
        return text;
    }

    debug << qSetRealNumberPrecision(15) << v;
    text = text.trimmed();
    text.chop(1);
    // Qt prints "QVariant(int, 5)". After chop(1) has removed the closing bracket, the 9
    // characters of "QVariant(", the type name and the 2 of ", " are skipped: for int that is 3 +
    // 11 = 14, which leaves "5".
    return text.mid(int(qstrlen(v.typeName())) + 11);
}
