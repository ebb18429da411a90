// Draws the view manager and the plug-in form into PNG files for a person to
// look at: four views of the view factory arranged as a grid, one of them
// focused (its footer marked by the application's style sheet), and the form
// of a plug-in.
//
//     zebViewLayoutGallery [output folder]      (default: the current folder)

#include "zebExampleCommandLine.h"

#include <zebAboutPlugin.h>
#include <zebAbstractView.h>
#include <zebAbstractViewFactory.h>
#include <zebPlugin.h>
#include <zebViewLayout.h>
#include <zebViewLayoutItem.h>
#include <zebViewListControl.h>
#include <zebViewManager.h>
#include <zebViewWidget.h>

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

QString folder;

// Lets the window come up and take the focus it is given on activation.
void settle(QWidget *widget)
{
    widget->show();
    widget->activateWindow();
    QEventLoop loop;
    QTimer::singleShot(100, &loop, &QEventLoop::quit);
    loop.exec();
}

void save(QWidget *widget, const QString &file)
{
    settle(widget);
    const QString path = QDir(folder).filePath(file);
    widget->grab().save(path);
    QTextStream(stdout) << path << '\n';
}

// A curve drawn in a view widget, with an inspector that names it.
class CurveWidget : public zebViewWidget
{
public:
    explicit CurveWidget(double frequency) : frequency(frequency), panel(new QLabel)
    {
        panel->setText(QStringLiteral("<b>Curve</b><br>frequency %1 Hz").arg(frequency));
        panel->setMargin(8);
    }
    ~CurveWidget() override { delete panel; }
    QWidget *inspector() override { return panel; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(rect(), QColor(250, 250, 245));
        painter.setPen(QPen(QColor(200, 200, 200), 1));
        painter.drawLine(0, height() / 2, width(), height() / 2);
        QPainterPath path;
        for (int x = 0; x < width(); ++x) {
            const double y = height() / 2 - 0.4 * height() * std::sin(frequency * x * 2 * M_PI / width());
            if (x == 0)
                path.moveTo(x, y);
            else
                path.lineTo(x, y);
        }
        painter.setPen(QPen(QColor(30, 90, 170), 2));
        painter.drawPath(path);
    }

private:
    double frequency;
    QLabel *panel;
};

class CurveView : public zebAbstractView
{
public:
    CurveView() : shown(new CurveWidget(++count))
    {
        connect(shown, &zebViewWidget::focused, this, &zebAbstractView::focused);
    }
    ~CurveView() override { delete shown; }
    QWidget *widget() override { return shown; }

private:
    static int count;
    CurveWidget *shown;
};
int CurveView::count = 0;

zebAbstractView *createCurve()
{
    auto *view = new CurveView;
    view->setObjectName(QStringLiteral("Curve"));
    return view;
}

class SpectraPlugin : public zebPlugin
{
public:
    bool initialize() override { return true; }
    bool uninitialize() override { return true; }
    QString name() const override { return QStringLiteral("Spectra"); }
    QString description() const override
    {
        return QStringLiteral("<p>Reads and shows <b>spectra</b> of the beam monitors. "
                              "See <a href=\"https://example.org/spectra\">the manual</a>.</p>");
    }
    QString version() const override { return QStringLiteral("2.1.0"); }
    QString contact() const override { return QStringLiteral("spectra@example.org"); }
    QStringList authors() const override { return {QStringLiteral("Ada Byron"), QStringLiteral("Carl Gauss")}; }
    QStringList contributors() const override { return {QStringLiteral("Emmy Noether")}; }
    QStringList dependencies() const override { return {QStringLiteral("zebCore"), QStringLiteral("zebModel")}; }
};

} // namespace

int main(int argc, char **argv)
{
    zebExampleCommandLine::answerHelpWithoutDisplay(argc, argv);
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("zebViewLayoutGallery"));
    folder = zebExampleCommandLine::pictureFolder(
        QStringLiteral("Draws the view manager with four views arranged as a grid, and the plug-in form, into PNG files."),
        QStringLiteral("the current folder"), QDir::currentPath());
    QDir().mkpath(folder);

    // The footer style is the application's: the focused leaf's footer is
    // marked by its object name.
    app.setStyleSheet(QStringLiteral("QFrame#zebViewLayoutItemFooterFocused { background: #f3c969; }"
                                     "QFrame#zebViewLayoutItemFooterUnfocused { background: #dfe3e8; }"));

    zebAbstractViewFactory *factory = zebAbstractViewFactory::instance();
    factory->registerViewType(QStringLiteral("curve"), &createCurve);
    QList<zebAbstractView *> views;
    for (int k = 0; k < 4; ++k)
        views << factory->create(QStringLiteral("curve"));
    views.at(0)->setName(QStringLiteral("beam monitor"));

    zebViewManager manager;
    manager.resize(1400, 800);
    settle(&manager);
    manager.findChild<zebViewListControl *>()->layoutGrid();
    // The arrangement moves the current item without touching footers (the
    // last views placed keep theirs marked); the user's clicks into the
    // views, as their focused() signals, leave one marked.
    for (zebAbstractView *view : factory->views())
        emit view->focused();
    emit views.at(0)->focused();
    save(&manager, QStringLiteral("zebViewManager-grid.png"));

    SpectraPlugin plugin;
    zebAboutPlugin form(&plugin);
    form.resize(520, 560);
    save(&form, QStringLiteral("zebAboutPlugin.png"));
    return 0;
}
