#pragma once

#include <QWizardPage>

class Ui_zebConceptDefinitionPage;

// Third page: the base classes of the abstraction and whether plug-ins implement it.
class zebConceptDefinitionPage : public QWizardPage
{
    Q_OBJECT
public:
    explicit zebConceptDefinitionPage(QWidget *parent = nullptr);
    ~zebConceptDefinitionPage() override;

private:
    Ui_zebConceptDefinitionPage *ui;
};
