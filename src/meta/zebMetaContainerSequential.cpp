/*
 * Carries out the parts of the sequential view that need no template: index writes that take a
 * variant, plus the conversion and the mismatch message that the header's templates call.
 */
#include "zebMetaContainerSequential.h"

void zebMetaContainerSequential::insert(qlonglong index, const QVariant &value)
{
    if (!m_handler)
        return;
    QVariant holder;
    if (const void *p = address(value, m_handler->m_value_type_id, holder))
        m_handler->insert(index, p);
}

void zebMetaContainerSequential::setAt(qlonglong index, const QVariant &value)
{
    if (!m_handler)
        return;
    QVariant holder;
    if (const void *p = address(value, m_handler->m_value_type_id, holder))
        m_handler->setAt(index, p);
}

const void *zebMetaContainerSequential::convertedAddress(const QVariant &value, int elementType, QVariant &holder)
{
    holder = value;
    if (elementType == QMetaType::QVariant)
        return &holder;
    if (holder.userType() == elementType)
        return holder.constData();
    // canConvert() looks at the types alone, convert() at the content: for int elements the string
    // "12" gives 12, while "abc" passes the first test, fails the second and ends as null.
    if (holder.canConvert(elementType) && holder.convert(elementType))
        return holder.constData();
    // The source type is taken from `value`, as a failed convert() may already have changed the
    // holder.
    qDebug() << "zebMetaContainerSequential: a value of type" << value.typeName()
             << "does not convert to the element type" << QMetaType::typeName(elementType) << "and is ignored";
    return nullptr;
}

void zebMetaContainerSequential::reportTypeMismatch(int requested, int elementType)
{
    qDebug() << "zebMetaContainerSequential: elements of type" << QMetaType::typeName(elementType)
             << "cannot be read as" << QMetaType::typeName(requested);
}
