// The "english" greeter: a plug-in of the example concept.
#include "zebGreeter.h"

// Supplies a greeter that says "Hello" and a plug-in that records its creator function under
// "english".
class englishGreeter : public zebGreeter
{
    Q_OBJECT
public:
    QString greet(const QString &name) const override { return QStringLiteral("Hello, %1!").arg(name); }
};

namespace {
zebGreeter *makeGreeter() { return new englishGreeter; }
}

class englishGreeterPlugin : public zebGreeterPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "ZEB_DECLARE_PLUGIN_INTERFACE_NAME(zebGreeter)" FILE "englishGreeter.json")
    Q_INTERFACES(zebGreeterPlugin)
public:
    // Records only the function's address; no greeter exists until the factory or create() calls
    // it.
    void initialize() override { zebGreeterFactory()->record(QStringLiteral("english"), &makeGreeter); }
    void *create() override { return makeGreeter(); }
};

#include "englishGreeter.moc"
