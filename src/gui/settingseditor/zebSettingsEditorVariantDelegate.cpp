#include "zebSettingsEditorVariantDelegate.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QDateTime>
#include <QLineEdit>
#include <QPoint>
#include <QRect>
#include <QRegExp>
#include <QRegExpValidator>
#include <QSize>
#include <QStyle>

#include <limits>

namespace {

const int valueColumn = 2;

// A capture of a coordinate or extent: an empty text or one beyond the
// range of int is no number, and storing 0 in its place would silently
// replace the setting.
bool readCapture(const QString &text, int *out)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (ok)
        *out = value;
    return ok;
}

// A colour channel is capped at 255; the pattern admits digits only, so a
// non-empty capture that int cannot hold is a number beyond the cap too.
bool readChannel(const QString &text, int *out)
{
    if (text.isEmpty())
        return false;
    bool ok = false;
    const int value = text.toInt(&ok);
    *out = ok ? qMin(value, 255) : 255;
    return true;
}

// An ISO 8601 text that names no valid date or time (the 30th of February,
// 25 o'clock) is no value.
template <typename T>
bool readIsoText(const QString &text, QVariant *out)
{
    const T parsed = T::fromString(text, Qt::ISODate);
    if (!parsed.isValid())
        return false;
    *out = parsed;
    return true;
}

// Matches the whole text and reads captures 1 to count, each by the reader.
bool readCaptures(const QRegExp &pattern, const QString &text, int count, bool (*read)(const QString &, int *),
                  int *out)
{
    QRegExp exp = pattern;
    if (!exp.exactMatch(text))
        return false;
    for (int i = 0; i < count; ++i) {
        if (!read(exp.cap(i + 1), &out[i]))
            return false;
    }
    return true;
}

bool readNumber(const QString &text, QVariant::Type type, QVariant *out)
{
    bool ok = false;
    switch (type) {
    case QVariant::Int: *out = text.toInt(&ok); break;
    case QVariant::UInt: *out = text.toUInt(&ok); break;
    case QVariant::LongLong: *out = text.toLongLong(&ok); break;
    case QVariant::ULongLong: *out = text.toULongLong(&ok); break;
    case QVariant::Double: *out = text.toDouble(&ok); break;
    default: break;
    }
    return ok;
}

// Byte arrays travel one character per byte both ways: every byte has a
// character and every character the validator admits has its byte, so bytes
// the user did not touch come back unchanged, NUL and non-UTF-8 included.
QString bytesToText(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.constData(), bytes.size());
}

// Far more characters than a row of any screen shows: a longer text is cut
// to this before it is laid out, as laying out a text (on every paint and
// size hint) costs time in its whole length.
const int shownLength = 4096;

bool tooLongToShow(const QVariant &text)
{
    return text.userType() == QMetaType::QString && text.toString().size() > shownLength;
}

// The start of a text's first line, and an ellipsis that says there is
// more. The row stays one line high: a row as tall as all the lines of such
// a text could never be scrolled through.
QString shownText(const QString &text)
{
    int length = shownLength;
    for (int i = 0; i < shownLength; ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\n') || c == QChar::LineSeparator || c == QChar::ParagraphSeparator) {
            length = i;
            break;
        }
    }
    if (length > 0 && text.at(length - 1).isHighSurrogate())
        --length;
    return text.left(length) + QChar(0x2026);
}

// One cell that answers every role as the cell it stands for, but for a
// display text cut short: the base delegate paints and measures it as it
// would that cell, without laying out what no row can show.
class shownCell : public QAbstractTableModel
{
public:
    shownCell(const QModelIndex &source, const QString &text) : source(source), text(text) {}

    int rowCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : 1; }
    int columnCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : 1; }
    QVariant data(const QModelIndex &, int role) const override
    {
        return role == Qt::DisplayRole ? QVariant(text) : source.data(role);
    }

private:
    const QModelIndex source;
    const QString text;
};

} // namespace

class zebSettingsEditorVariantDelegatePrivate
{
public:
    const QRegExp *patternFor(QVariant::Type type) const;

    QRegExp boolExp;
    QRegExp byteArrayExp;
    QRegExp charExp;
    QRegExp colorExp;
    QRegExp dateExp;
    QRegExp dateTimeExp;
    QRegExp doubleExp;
    QRegExp pointExp;
    QRegExp rectExp;
    QRegExp signedIntegerExp;
    QRegExp sizeExp;
    QRegExp timeExp;
    QRegExp unsignedIntegerExp;
};

const QRegExp *zebSettingsEditorVariantDelegatePrivate::patternFor(QVariant::Type type) const
{
    switch (type) {
    case QVariant::Bool: return &boolExp;
    case QVariant::Int:
    case QVariant::LongLong: return &signedIntegerExp;
    case QVariant::UInt:
    case QVariant::ULongLong: return &unsignedIntegerExp;
    case QVariant::Double: return &doubleExp;
    case QVariant::Char: return &charExp;
    case QVariant::ByteArray: return &byteArrayExp;
    case QVariant::Date: return &dateExp;
    case QVariant::Time: return &timeExp;
    case QVariant::DateTime: return &dateTimeExp;
    case QVariant::Rect: return &rectExp;
    case QVariant::Size: return &sizeExp;
    case QVariant::Point: return &pointExp;
    case QVariant::Color: return &colorExp;
    default: return nullptr;
    }
}

zebSettingsEditorVariantDelegate::zebSettingsEditorVariantDelegate(QObject *parent)
    : QItemDelegate(parent), d(new zebSettingsEditorVariantDelegatePrivate)
{
    d->boolExp.setPattern("true|false");
    d->boolExp.setCaseSensitivity(Qt::CaseInsensitive);
    d->byteArrayExp.setPattern("[\\x00-\\xff]*");
    d->charExp.setPattern(".");
    d->colorExp.setPattern("\\(([0-9]*),([0-9]*),([0-9]*),([0-9]*)\\)");
    d->doubleExp.setPattern("");
    d->pointExp.setPattern("\\((-?[0-9]*),(-?[0-9]*)\\)");
    d->rectExp.setPattern("\\((-?[0-9]*),(-?[0-9]*),(-?[0-9]*),(-?[0-9]*)\\)");
    d->signedIntegerExp.setPattern("-?[0-9]*");
    d->sizeExp = d->pointExp;
    d->unsignedIntegerExp.setPattern("[0-9]*");
    d->dateExp.setPattern("([0-9]{,4})-([0-9]{,2})-([0-9]{,2})");
    d->timeExp.setPattern("([0-9]{,2}):([0-9]{,2}):([0-9]{,2})");
    d->dateTimeExp.setPattern(d->dateExp.pattern() + "T" + d->timeExp.pattern());
}

zebSettingsEditorVariantDelegate::~zebSettingsEditorVariantDelegate()
{
    delete d;
}

void zebSettingsEditorVariantDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                             const QModelIndex &index) const
{
    QStyleOptionViewItem shown = option;
    if (index.column() == valueColumn && !isSupportedType(index.data(Qt::UserRole).type()))
        shown.state &= ~QStyle::State_Enabled;
    const QVariant text = index.data(Qt::DisplayRole);
    if (tooLongToShow(text)) {
        const shownCell cell(index, shownText(text.toString()));
        QItemDelegate::paint(painter, shown, cell.index(0, 0));
        return;
    }
    QItemDelegate::paint(painter, shown, index);
}

QSize zebSettingsEditorVariantDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QVariant text = index.data(Qt::DisplayRole);
    if (tooLongToShow(text)) {
        const shownCell cell(index, shownText(text.toString()));
        return QItemDelegate::sizeHint(option, cell.index(0, 0));
    }
    return QItemDelegate::sizeHint(option, index);
}

QWidget *zebSettingsEditorVariantDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                                        const QModelIndex &index) const
{
    if (index.column() != valueColumn)
        return nullptr;
    const QVariant value = index.data(Qt::UserRole);
    if (!isSupportedType(value.type()))
        return nullptr;
    // A list is edited as its items joined with commas; an item that holds a
    // comma itself would come back split, so such a list stays read-only.
    if (value.type() == QVariant::StringList) {
        for (const QString &item : value.toStringList()) {
            if (item.contains(QLatin1Char(',')))
                return nullptr;
        }
    }
    auto *lineEdit = new QLineEdit(parent);
    lineEdit->setFrame(false);
    // A value has no length limit: a line edit would cut a longer one at its
    // default maximum, and store the cut text once the user types.
    lineEdit->setMaxLength(std::numeric_limits<int>::max());
    const QRegExp *pattern = d->patternFor(value.type());
    if (pattern && !pattern->isEmpty())
        lineEdit->setValidator(new QRegExpValidator(*pattern, lineEdit));
    return lineEdit;
}

void zebSettingsEditorVariantDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (auto *lineEdit = qobject_cast<QLineEdit *>(editor))
        lineEdit->setText(displayText(index.data(Qt::UserRole)));
}

void zebSettingsEditorVariantDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                                    const QModelIndex &index) const
{
    auto *lineEdit = qobject_cast<QLineEdit *>(editor);
    if (!lineEdit || !model || !lineEdit->isModified())
        return;
    QString text = lineEdit->text();
    if (const QValidator *validator = lineEdit->validator()) {
        QString checked = text;
        int position = 0;
        if (validator->validate(checked, position) != QValidator::Acceptable)
            return;
    }

    const QVariant old = index.data(Qt::UserRole);
    if (!isSupportedType(old.type()))
        return;

    QVariant value;
    switch (old.type()) {
    case QVariant::Char:
        if (text.isEmpty())
            return;
        value = QVariant(text.at(0));
        break;
    case QVariant::StringList:
        value = text.split(QLatin1Char(','), Qt::KeepEmptyParts, Qt::CaseSensitive);
        break;
    case QVariant::ByteArray:
        value = text.toLatin1();
        break;
    case QVariant::Date:
        if (!readIsoText<QDate>(text, &value))
            return;
        break;
    case QVariant::Time:
        if (!readIsoText<QTime>(text, &value))
            return;
        break;
    case QVariant::DateTime:
        if (!readIsoText<QDateTime>(text, &value))
            return;
        break;
    case QVariant::Rect: {
        int v[4];
        if (!readCaptures(d->rectExp, text, 4, readCapture, v))
            return;
        value = QRect(v[0], v[1], v[2], v[3]);
        break;
    }
    case QVariant::Size: {
        int v[2];
        if (!readCaptures(d->sizeExp, text, 2, readCapture, v))
            return;
        value = QSize(v[0], v[1]);
        break;
    }
    case QVariant::Point: {
        int v[2];
        if (!readCaptures(d->pointExp, text, 2, readCapture, v))
            return;
        value = QPoint(v[0], v[1]);
        break;
    }
    case QVariant::Color: {
        int v[4];
        if (!readCaptures(d->colorExp, text, 4, readChannel, v))
            return;
        value = QColor(v[0], v[1], v[2], v[3]);
        break;
    }
    case QVariant::Int:
    case QVariant::UInt:
    case QVariant::LongLong:
    case QVariant::ULongLong:
    case QVariant::Double:
        // A text that is no number of the type ("", "-", "abc", a number
        // beyond the type's range) is no value: the old one stays. The
        // standard conversion would give 0, or for int and uint cut a long
        // number down to its low bits.
        if (!readNumber(text, old.type(), &value))
            return;
        break;
    default:
        value = text;
        if (!value.convert(old.userType()))
            return;
        break;
    }

    model->setData(index, displayText(value), Qt::DisplayRole);
    model->setData(index, value, Qt::UserRole);
}

bool zebSettingsEditorVariantDelegate::isSupportedType(QVariant::Type type)
{
    switch (type) {
    case QVariant::Bool:
    case QVariant::Int:
    case QVariant::UInt:
    case QVariant::LongLong:
    case QVariant::ULongLong:
    case QVariant::Double:
    case QVariant::Char:
    case QVariant::String:
    case QVariant::StringList:
    case QVariant::ByteArray:
    case QVariant::Date:
    case QVariant::Time:
    case QVariant::DateTime:
    case QVariant::Rect:
    case QVariant::Size:
    case QVariant::Point:
    case QVariant::Color:
        return true;
    default:
        return false;
    }
}

QString zebSettingsEditorVariantDelegate::displayText(const QVariant &value)
{
    switch (value.type()) {
    case QVariant::Invalid:
        return QStringLiteral("<Invalid>");
    case QVariant::ByteArray:
        return bytesToText(value.toByteArray());
    case QVariant::Bool:
    case QVariant::Int:
    case QVariant::UInt:
    case QVariant::LongLong:
    case QVariant::ULongLong:
    case QVariant::Double:
    case QVariant::Char:
    case QVariant::String:
        return value.toString();
    case QVariant::StringList:
        return value.toStringList().join(QLatin1Char(','));
    case QVariant::Date:
        return value.toDate().toString(Qt::ISODate);
    case QVariant::Time:
        return value.toTime().toString(Qt::ISODate);
    case QVariant::DateTime:
        return value.toDateTime().toString(Qt::ISODate);
    case QVariant::Rect: {
        const QRect rect = value.toRect();
        return QStringLiteral("(%1,%2,%3,%4)").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
    }
    case QVariant::Size: {
        const QSize size = value.toSize();
        return QStringLiteral("(%1,%2)").arg(size.width()).arg(size.height());
    }
    case QVariant::Point: {
        const QPoint point = value.toPoint();
        return QStringLiteral("(%1,%2)").arg(point.x()).arg(point.y());
    }
    case QVariant::Color: {
        const QColor color = value.value<QColor>();
        return QStringLiteral("(%1,%2,%3,%4)").arg(color.red()).arg(color.green()).arg(color.blue()).arg(color.alpha());
    }
    default:
        return QStringLiteral("<%1>").arg(QLatin1String(value.typeName()));
    }
}
