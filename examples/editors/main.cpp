// Writes pictures of the editors for a person to look at: the settings
// editor on a sample store, an object editor, and a tool box in each of its
// display modes. Usage: zebEditorsDemo [output folder]
#include "zebExampleCommandLine.h"

#include <zebObjectEditor.h>
#include <zebSettingsEditor.h>
#include <zebSettingsEditorTree.h>
#include <zebToolBox.h>
#include <zebToolBoxItem.h>

#include <QApplication>
#include <QColor>
#include <QDateTime>
#include <QDir>
#include <QLabel>
#include <QRect>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextStream>

// The object behind the object editor and the tool box pictures. Its five properties cover a
// string, an int, a double, an enum and a bool. None has a notify signal, so a value set from code
// after an editor is built is not announced.
class Camera : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString label READ label WRITE setLabel)
    Q_PROPERTY(int frames READ frames WRITE setFrames)
    Q_PROPERTY(double exposure READ exposure WRITE setExposure)
    Q_PROPERTY(Mode mode READ mode WRITE setMode)
    Q_PROPERTY(bool recording READ recording WRITE setRecording)
    Q_ENUMS(Mode)
public:
    // The values have gaps, so a position in the enum is not its value: Video is the third entry,
    // at index 2, but its value is 4.
    enum Mode { Still = 1, Burst = 2, Video = 4 };

    QString label() const { return m_label; }
    void setLabel(const QString &v) { m_label = v; }
    int frames() const { return m_frames; }
    void setFrames(int v) { m_frames = v; }
    double exposure() const { return m_exposure; }
    void setExposure(double v) { m_exposure = v; }
    Mode mode() const { return m_mode; }
    void setMode(Mode v) { m_mode = v; }
    bool recording() const { return m_recording; }
    void setRecording(bool v) { m_recording = v; }

private:
    QString m_label = "left camera";
    // Ten digits, to show how a long number fits its field; still below the int limit of
    // 2147483647.
    int m_frames = 1234567890;
    double m_exposure = 0.004;
    Mode m_mode = Burst;
    bool m_recording = false;
};

// Shows the widget, grabs it into a PNG under the folder and reports the outcome on standard
// output. An existing file of that name is overwritten.
static bool save(QWidget *widget, const QString &folder, const QString &name)
{
    widget->show();
    // Handles the events that showing has queued, so that layout is settled before the grab.
    QApplication::processEvents();
    const QString path = QDir(folder).filePath(name);
    const bool ok = widget->grab().save(path, "PNG");
    QTextStream(stdout) << (ok ? "wrote " : "could not write ") << path << '\n';
    return ok;
}

static bool settingsEditor(const QString &folder)
{
    QTemporaryDir store;
    if (!store.isValid())
        return false;
    // The path applies only to QSettings objects made after this call, so it must come before the
    // sample store is filled and before the editor opens it.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, store.path());
    {
        // The inner scope matters: the destructor writes the pending values out, so the store is
        // complete before the editor opens it under the same two names.
        QSettings settings("velko", "zeb-editors-demo");
        settings.setValue("ui/window/size", QSize(1280, 800));
        settings.setValue("ui/window/position", QPoint(40, 30));
        settings.setValue("ui/window/geometry", QRect(40, 30, 1280, 800));
        settings.setValue("ui/theme", "dark");
        settings.setValue("ui/accent", QColor(0, 120, 215));
        settings.setValue("network/port", 8080);
        settings.setValue("network/proxy/enabled", true);
        settings.setValue("network/proxy/host", "proxy.example.org");
        settings.setValue("recent/files", QStringList{"run-1.h5", "run-2.h5"});
        settings.setValue("recent/opened", QDateTime(QDate(2024, 5, 17), QTime(9, 30, 0)));
        // The length is given because these are raw bytes, not text that ends at a null.
        settings.setValue("data/checksum", QByteArray("\x9f\x86\xd0\x81", 4));
        settings.setValue("data/layout", QVariantMap{{"columns", 3}, {"rows", 2}});
        settings.setValue("version", "1.4");
    }
    zebSettingsEditor editor;
    editor.setSettings("velko", "zeb-editors-demo");
    editor.findChild<zebSettingsEditorTree *>()->expandAll();
    editor.resize(720, 470);
    return save(&editor, folder, "settings-editor.png");
}

static bool objectEditor(const QString &folder)
{
    // Declared before the editor that works on it, so it is destroyed after it.
    Camera camera;
    camera.setObjectName("camera");
    zebObjectEditor editor(&camera);
    editor.resize(320, editor.sizeHint().height());
    return save(&editor, folder, "object-editor.png");
}

static bool toolBoxes(const QString &folder)
{
    bool ok = true;
    const struct {
        zebToolBox::DisplayMode mode;
        const char *file;
    } modes[] = {{zebToolBox::Independent, "toolbox-independent.png"},
                 {zebToolBox::AllExpanded, "toolbox-all-expanded.png"},
                 {zebToolBox::OneAtATime, "toolbox-one-at-a-time.png"}};
    // Each mode gets fresh cameras and a fresh box, so no open or closed state carries over from
    // the picture before.
    for (const auto &mode : modes) {
        Camera left;
        left.setObjectName("Left camera");
        Camera right;
        right.setObjectName("Right camera");
        right.setLabel("right camera");

        zebToolBox box;
        box.setDisplayMode(mode.mode);
        box.insertItem(0, zebToolBoxItem::fromObject(&left, 0));
        box.insertItem(1, zebToolBoxItem::fromObject(&right, 0));
        auto *notes = new zebToolBoxItem;
        notes->setWidget(new QLabel("Free text under a header\nwithout any editor."), "Notes");
        box.insertItem(2, notes);
        // Clicks stand in for a user opening items. Independent gets its first and third clicked;
        // OneAtATime gets the first and then the second, so the picture shows what the later click
        // does to the earlier item. AllExpanded is left as it comes.
        if (mode.mode == zebToolBox::Independent) {
            box.itemAt(0)->onButtonClicked();
            box.itemAt(2)->onButtonClicked();
        } else if (mode.mode == zebToolBox::OneAtATime) {
            box.itemAt(0)->onButtonClicked();
            box.itemAt(1)->onButtonClicked();
        }
        box.resize(300, 520);
        // save() stands before ok, so a failed picture does not stop the later ones. If the first
        // fails, the other two are still attempted and the result stays false.
        ok = save(&box, folder, mode.file) && ok;
    }
    return ok;
}

int main(int argc, char **argv)
{
    // Qt picks its platform plug-in in the QApplication constructor, so this has to be set first.
    // A value the user has set wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    application.setApplicationName(QStringLiteral("zebEditorsDemo"));
    const QString folder = zebExampleCommandLine::pictureFolder(
        QStringLiteral("Writes pictures of the settings editor, an object editor and the tool box."),
        QStringLiteral("the current folder"), QDir::currentPath());
    if (!QDir().mkpath(folder))
        return 1;
    // Unlike the loop in toolBoxes(), this chain stops at the first failure: without the settings
    // picture the other two are not attempted.
    const bool ok = settingsEditor(folder) && objectEditor(folder) && toolBoxes(folder);
    return ok ? 0 : 1;
}

#include "main.moc"
