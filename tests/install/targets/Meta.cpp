// zeb::Meta alone: a pointer variant described, beside an array of zeb::Core.
#include "zebAllHeaders.h"

int main()
{
    QObject object;
    const QVariant variant = zebMetaTypeHandler<QObject *, true>::variantFromValue(&object);
    zebArray<int> values;
    values.append(3);
    return variant.isValid() && !zebMetaType::description(variant).isEmpty() && values.at(0) == 3 ? 0 : 1;
}
