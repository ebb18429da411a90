#pragma once

#include <QWizardPage>

class Ui_zebIntroPage;

// First page: where the files are generated.
class zebIntroPage : public QWizardPage
{
    Q_OBJECT
public:
    explicit zebIntroPage(QWidget *parent = nullptr);
    ~zebIntroPage() override;

public slots:
    void browse();

private:
    Ui_zebIntroPage *ui;
};
