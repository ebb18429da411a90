/*
 * Offers an enumeration's keys in a combo box whose item order is the enumerator's key order, so
 * an item index is also a key index. The constructor turns the property's value into an index, and
 * onIndexChanged() turns a chosen index back into a value. Unlike the spin box editor, it writes
 * at once on a change and bypasses writeEditorData(), since editorData() yields an index.
 */
#include "zebPropertyEditorEnum.h"

#include <QComboBox>
#include <QMetaEnum>
#include <QSignalBlocker>

zebPropertyEditorEnum::zebPropertyEditorEnum(const QString &propertyName, QObject *object, QWidget *parent)
    : zebPropertyEditor(propertyName, object, parent)
{
    if (!hasProperty())
        return;
    auto *comboBox = new QComboBox(this);
    comboBox->setObjectName(propertyName);
    comboBox->setEnabled(metaProperty().isWritable());
    const QMetaEnum enumerator = metaProperty().enumerator();
    for (int i = 0; i < enumerator.keyCount(); ++i)
        comboBox->addItem(QString::fromLatin1(enumerator.key(i)));
    setEditorWidget(comboBox);

    const int current = value().toInt();
    // Several keys may share a value, and the last match wins: with values 0, 4, 4 and a current 4
    // the index is 2. If no key matches, item 0 is shown.
    int index = 0;
    for (int i = 0; i < enumerator.keyCount(); ++i) {
        if (enumerator.value(i) == current)
            index = i;
    }
    setEditorData(QVariant(index));
    connect(comboBox, SIGNAL(currentIndexChanged(int)), this, SLOT(onIndexChanged(int)));
}

void zebPropertyEditorEnum::setEditorData(const QVariant &value)
{
    auto *comboBox = qobject_cast<QComboBox *>(editorWidget());
    if (!comboBox)
        return;
    // Blocked signals keep a loaded value from reaching onIndexChanged() and being written back.
    const QSignalBlocker blocker(comboBox);
    // Text that matches no key gives index -1, which clears the selection; variants of other types
    // are ignored.
    if (value.userType() == QMetaType::QString)
        comboBox->setCurrentIndex(comboBox->findText(value.toString(), Qt::MatchExactly | Qt::MatchCaseSensitive));
    else if (value.userType() == QMetaType::Int)
        comboBox->setCurrentIndex(value.toInt());
}

QVariant zebPropertyEditorEnum::editorData()
{
    auto *comboBox = qobject_cast<QComboBox *>(editorWidget());
    if (!comboBox)
        return QVariant();
    return QVariant(comboBox->currentIndex());
}

void zebPropertyEditorEnum::onIndexChanged(int index)
{
    QObject *object = propertyObject();
    if (!hasProperty() || index < 0)
        return;
    const QMetaEnum enumerator = object->metaObject()->property(metaProperty().propertyIndex()).enumerator();
    if (index >= enumerator.keyCount())
        return;
    // The value is written, not the index: with keys worth 10 and 20, picking item 1 writes 20.
    object->setProperty(metaProperty().name(), QVariant(int(enumerator.value(index))));
}

zebPropertyEditor *createZebPropertyEditorEnum(const QString &propertyName, QObject *object, QWidget *parent)
{
    return new zebPropertyEditorEnum(propertyName, object, parent);
}
