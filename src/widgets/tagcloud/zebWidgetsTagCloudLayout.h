#pragma once

#include "zebWidgetsExport.h"

#include <QLayout>
#include <QStyle>

// The chip layout of the tag scope. Places its items left to right at their preferred sizes and starts a new
// line when the next item would cross the right edge, like words in a
// paragraph; its height depends on the width it is given.
class ZEBWIDGETS_EXPORT zebWidgetsTagCloudLayout : public QLayout
{
    Q_OBJECT

public:
    explicit zebWidgetsTagCloudLayout(QWidget *parent, int margin = -1, int hSpacing = -1, int vSpacing = -1);
    explicit zebWidgetsTagCloudLayout(int margin = -1, int hSpacing = -1, int vSpacing = -1);
    ~zebWidgetsTagCloudLayout() override;

    void addItem(QLayoutItem *item) override;
    int horizontalSpacing() const;
    int verticalSpacing() const;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;
    QSize sizeHint() const override;
    QLayoutItem *takeAt(int index) override;
    void invalidate() override;

private:
    int doLayout(const QRect &rect, bool testOnly) const;
    int smartSpacing(QStyle::PixelMetric pm) const;
    int gap(const QLayoutItem *item, int stored, QStyle::PixelMetric pm, Qt::Orientation orientation) const;

    QList<QLayoutItem *> m_items;
    int m_hSpace;
    int m_vSpace;
    // The height of the last pass, for its width: a parent layout asks
    // heightForWidth right after setGeometry at the same width.
    mutable int m_hfwWidth = -1;
    mutable int m_hfwHeight = 0;
};
