#include "zebMatrix.h"

namespace {

enum class Operation { Add, Subtract, Multiply };

zebMatrix &combine(const zebMatrix &a, const zebMatrix &b, Operation operation)
{
    zebMatrix *result = a.lazyClone();
    if (!result) {
        qWarning("zebMatrix: %s gave no clone; the operation leaves its left operand as it is",
                 a.metaObject()->className());
        result = const_cast<zebMatrix *>(&a);
    } else {
        result->temporary = true;
        switch (operation) {
        case Operation::Add: result->add(b); break;
        case Operation::Subtract: result->subtract(b); break;
        case Operation::Multiply: result->multiply(b); break;
        }
    }
    // t + t: the operand consumed is the result handed on; it must live.
    if (b.temporary && &b != result)
        delete &b;
    return *result;
}

} // namespace

zebMatrix::zebMatrix() : QObject(nullptr) { }

zebMatrix::~zebMatrix() = default;

zebMatrix &zebMatrix::operator=(const zebMatrix &other)
{
    assign(other);
    // t = t keeps t: deleting it would leave the caller a dangling result.
    if (other.temporary && &other != this)
        delete &other;
    return *this;
}

zebMatrix *zebMatrix::lazyClone() const
{
    if (temporary)
        return const_cast<zebMatrix *>(this);
    return clone();
}

zebMatrix &operator+(const zebMatrix &a, const zebMatrix &b) { return combine(a, b, Operation::Add); }
zebMatrix &operator-(const zebMatrix &a, const zebMatrix &b) { return combine(a, b, Operation::Subtract); }
zebMatrix &operator*(const zebMatrix &a, const zebMatrix &b) { return combine(a, b, Operation::Multiply); }

QDebug operator<<(QDebug debug, const zebMatrix &matrix)
{
    debug.nospace() << "\n";
    // The counts are read again for every row and column: a subclass may
    // report them as it computes them.
    for (quint64 row = 0; row < matrix.rows(); ++row) {
        debug << "(";
        for (quint64 column = 0; column < matrix.columns(); ++column)
            debug << " " << matrix.value(row, column);
        debug << ")" << "\n";
    }
    debug.space();
    return debug;
}

QDebug operator<<(QDebug debug, const zebMatrix *matrix)
{
    if (!matrix) {
        debug << "zebMatrix(null)";
        return debug;
    }
    return debug << *matrix;
}
