#pragma once

#include <QWizardPage>

class Ui_zebPluginGeneratorPage;

// Last page: the prefix and suffix of the plug-in class, and the name they make.
class zebPluginGeneratorPage : public QWizardPage
{
    Q_OBJECT
public:
    explicit zebPluginGeneratorPage(QWidget *parent = nullptr);
    ~zebPluginGeneratorPage() override;

    void initializePage() override;

public slots:
    void refresh();

private:
    Ui_zebPluginGeneratorPage *ui;
};
