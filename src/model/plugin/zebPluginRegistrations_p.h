#pragma once

// Which plug-in made which registrations in the model's factories, so that
// the factories forget them when the plug-in's library is unloaded: a
// creator left behind would call into unmapped code. The plug-in manager
// opens a recording around a plug-in's initialize(); a registration a
// factory accepts on that thread meanwhile is recorded, with a function that
// undoes it, when its creator's code lives in that plug-in's library. The
// host's own registrations, made from inside a plug-in's initialize() as
// well, stay.

#include <QMultiHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class zebPluginRegistrations
{
public:
    // Registrations accepted on this thread until the matching finish()
    // may belong to the plug-in known by path, whose code is the library
    // file the loader loaded. Recordings nest: a plug-in that loads another
    // one from its initialize() is still recorded after the other one's
    // finish().
    static void begin(const QString &path, const QString &name, const QString &library);
    static void finish();

    // A factory accepted the registration of kind (e.g. "data type") and
    // name, whose creator is code; forget undoes it. The registration is
    // recorded for the innermost open recording whose library holds code
    // (for the innermost one when there is no code to tell). Outside a
    // recording only a withdrawal mark of an earlier plug-in is cleared.
    static void accepted(QObject *factory, const QString &kind, const QString &name, const void *code,
                         std::function<void()> forget);

    // Enters type under interface in a factory's table of interfaces, as a
    // registration of kind "interface entry" whose creator is code.
    static void addInterfaceEntry(QObject *factory, QMultiHash<QString, QString> &interfaces,
                                  const QString &interface, const QString &type, const void *code);

    // Undoes every registration the plug-in of that file made, most recent
    // first, and marks them withdrawn. Returns how many there were. Call it
    // while the library is still loaded.
    static int forget(const QString &path);

    // Logs at warn level, after context, that the registration of kind and
    // name went with its plug-in, when it did. Returns whether it did.
    static bool reportWithdrawn(const QObject *factory, const QString &kind, const QString &name, const char *context);

    // A copy that shares nothing with text. A QString made by QStringLiteral
    // points at data inside the library that holds the literal, and its
    // copies point there too; what the toolkit keeps beyond that library's
    // life must be such a copy.
    static QString ownCopy(const QString &text);
    static QStringList ownCopy(const QStringList &texts);

    // The address of a creator function, for accepted().
    template <class Creator>
    static const void *codeOf(Creator creator)
    {
        return reinterpret_cast<const void *>(creator);
    }
};
