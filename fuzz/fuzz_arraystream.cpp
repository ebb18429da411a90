// zeb-fuzz-libs: Core Meta
// Reads zebArray values of several element types from arbitrary bytes; the
// first byte picks the element type, the byte order and the precision.
#include <zebArrayMetaType.h>

#include <QtCore/QByteArray>
#include <QtCore/QDataStream>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

// The pointer form reads a single array that the stream operator allocates; the unique_ptr then
// frees it, and a null is harmless. The other form reads into the same array until the data ends
// or the stream reports an error, so later reads start from an array that is already filled.
template <typename T>
void readArrays(QDataStream &s, bool viaPointer)
{
    if (viaPointer) {
        zebArray<T, 8> *array = nullptr;
        s >> array;
        std::unique_ptr<zebArray<T, 8>> owned(array);
        return;
    }
    zebArray<T, 8> array;
    while (s.status() == QDataStream::Ok && !s.atEnd())
        s >> array;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Without a first byte there is no selector, and size - 1 would wrap around.
    if (size < 1)
        return 0;
    const uint8_t selector = data[0];
    // Wraps the input without copying it; data outlives the stream, which is local to this call.
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data + 1), int(size - 1));
    QDataStream s(bytes);
    s.setByteOrder(selector & 0x8 ? QDataStream::LittleEndian : QDataStream::BigEndian);
    s.setFloatingPointPrecision(selector & 0x10 ? QDataStream::SinglePrecision : QDataStream::DoublePrecision);
    const bool viaPointer = selector & 0x20;
    // Values 5 to 7 share the default. A selector of 0x29, for example, reads int arrays in
    // little-endian order, in double precision and through the pointer form.
    switch (selector & 0x7) {
    case 0: readArrays<double>(s, viaPointer); break;
    case 1: readArrays<int>(s, viaPointer); break;
    case 2: readArrays<qlonglong>(s, viaPointer); break;
    case 3: readArrays<QString>(s, viaPointer); break;
    case 4: readArrays<float>(s, viaPointer); break;
    default: readArrays<qint16>(s, viaPointer); break;
    }
    return 0;
}
