// The "french" greeter: a plug-in of the example concept.
#include "zebGreeter.h"

// Supplies a greeter that says "Bonjour" and a plug-in that records its creator function under
// "french".
class frenchGreeter : public zebGreeter
{
    Q_OBJECT
public:
    QString greet(const QString &name) const override { return QStringLiteral("Bonjour, %1 !").arg(name); }
};

namespace {
zebGreeter *makeGreeter() { return new frenchGreeter; }
}

class frenchGreeterPlugin : public zebGreeterPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "ZEB_DECLARE_PLUGIN_INTERFACE_NAME(zebGreeter)" FILE "frenchGreeter.json")
    Q_INTERFACES(zebGreeterPlugin)
public:
    // Records only the function's address; no greeter exists until the factory or create() calls
    // it.
    void initialize() override { zebGreeterFactory()->record(QStringLiteral("french"), &makeGreeter); }
    void *create() override { return makeGreeter(); }
};

#include "frenchGreeter.moc"
