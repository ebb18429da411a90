#include "zebIntroPage.h"
#include "ui_zebIntroPage.h"

#include <QFileDialog>

zebIntroPage::zebIntroPage(QWidget *parent)
    : QWizardPage(parent)
    , ui(new Ui_zebIntroPage)
{
    ui->setupUi(this);
    registerField(QStringLiteral("intro.path"), ui->m_path);
    connect(ui->m_browse, SIGNAL(clicked(bool)), this, SLOT(browse()));
}

zebIntroPage::~zebIntroPage()
{
    delete ui;
}

void zebIntroPage::browse()
{
    const QString path = QFileDialog::getExistingDirectory(this, tr("Save"), QString(), QFileDialog::ShowDirsOnly);
    // A cancelled dialog answers with an empty path: what was typed stays.
    if (!path.isEmpty())
        ui->m_path->setText(path);
}
