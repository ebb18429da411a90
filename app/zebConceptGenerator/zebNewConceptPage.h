#pragma once

#include <QWizardPage>

class Ui_zebNewConceptPage;

// Second page: the layer, namespace, prefix and root name of the concept.
class zebNewConceptPage : public QWizardPage
{
    Q_OBJECT
public:
    explicit zebNewConceptPage(QWidget *parent = nullptr);
    ~zebNewConceptPage() override;

private:
    Ui_zebNewConceptPage *ui;
};
