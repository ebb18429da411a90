/*
 * Lets one templated test body run against two families of classes whose names differ. Older and
 * Newer offer the same aliases, strings and static functions, so a body written over T compiles
 * for either. A data function puts a Generation in the first column of its rows, and ZEB_RUN
 * fetches it in the test slot and picks the instantiation. That column must be called generation,
 * as QFETCH looks a value up by the variable's name. DebugLines stands apart and captures debug
 * output for as long as an object of it lives.
 */
#pragma once

// Both generations of the tag-cloud family behave alike under other names:
// every test is written once over these traits and runs on both.

#include <zebFlowLayout.h>
#include <zebItem.h>
#include <zebItemDesc.h>
#include <zebItemList.h>
#include <zebItemListDelegateUnhtmlize.h>
#include <zebItemView.h>
#include <zebTag.h>
#include <zebTagCloud.h>
#include <zebTagController.h>
#include <zebTagScope.h>
#include <zebTagScopeTag.h>

#include <zebWidgetsTag.h>
#include <zebWidgetsTagCloud.h>
#include <zebWidgetsTagCloudController.h>
#include <zebWidgetsTagCloudDesc.h>
#include <zebWidgetsTagCloudItem.h>
#include <zebWidgetsTagCloudLayout.h>
#include <zebWidgetsTagCloudList.h>
#include <zebWidgetsTagCloudListDelegateUnhtmlize.h>
#include <zebWidgetsTagCloudScope.h>
#include <zebWidgetsTagCloudScopeItem.h>
#include <zebWidgetsTagCloudView.h>

#include <QtTest>

enum class Generation { Older, Newer };
// QtTest stores row values by meta-type, so addColumn<Generation>() and QFETCH need this. It
// stands at global scope because the macro specialises a template.
Q_DECLARE_METATYPE(Generation)

struct Older
{
    using Tag = zebTag;
    using Cloud = zebTagCloud;
    using Controller = zebTagController;
    using Scope = zebTagScope;
    using Chip = zebTagScopeTag;
    using Layout = zebFlowLayout;
    using Item = zebItem;
    using List = zebItemList;
    using View = zebItemView;
    using Desc = zebItemDesc;

    // The constants have a counterpart of the same name in Newer. One added to a single struct
    // stops a shared body that uses it from compiling.
    static constexpr const char *cloudName = "zebTagCloud";
    static constexpr const char *hasherMessage = "zebTagCloudHasher: Must have at least one bucket.";
    static constexpr const char *headerName = "zebTagScopeHeader";
    static constexpr const char *wellName = "zebTagScopeWell";
    // The leading colon makes this a Qt resource path, looked up in the resources of the program
    // and not on disk.
    static constexpr const char *countImage = ":zebGui/pixmaps/zeb-tag_bg.png";
    static constexpr const char *lightImage = ":zebGui/pixmaps/zeb-tag_fg.png";

    // Forwarding functions, since an alias in the struct can name a class but not a free function.
    static bool alphaLess(const Tag &a, const Tag &b) { return zebTagAlphaLessThan(a, b); }
    static bool alphaMore(const Tag &a, const Tag &b) { return zebTagAlphaMoreThan(a, b); }
    static bool numLess(const Tag &a, const Tag &b) { return zebTagNumLessThan(a, b); }
    static bool numMore(const Tag &a, const Tag &b) { return zebTagNumMoreThan(a, b); }
    static QString unhtmlize(const QString &text) { return zebItemListDelegateUnhtmlize(text); }

    // Themes by position: 0 keeps the default, 1 and 2 are the generation's
    // two setters in the order the painter table lists them.
    static void listTheme(List *list, int theme)
    {
        // At most one setter runs; 0 or an unknown number leaves the list as it was built.
        if (theme == 1)
            list->setBlue();
        else if (theme == 2)
            list->setDark();
    }
    // The scope's themes and the chip image each combination gives.
    static void scopeTheme(Scope *scope, int theme)
    {
        // Unlike in Newer, the numbers do not combine: 3 calls neither setter.
        if (theme == 1)
            scope->setBlue();
        else if (theme == 2)
            scope->setDark();
    }
    static QString chipImage(int theme)
    {
        // Has to agree with scopeTheme(): 1 goes with setBlue(), 2 with setDark(), and any other
        // number falls through to lightImage because no setter runs for it.
        return theme == 1 ? ":zebGui/pixmaps/zeb-tag_fg_blue.png"
                          : theme == 2 ? ":zebGui/pixmaps/zeb-tag_fg_dark.png" : lightImage;
    }
};

// Mirrors Older member for member, but the theme numbers differ in meaning: listTheme 1 is
// setBlue() there and setDark() here, so a theme number says something only together with its
// generation.
struct Newer
{
    using Tag = zebWidgetsTag;
    using Cloud = zebWidgetsTagCloud;
    using Controller = zebWidgetsTagCloudController;
    using Scope = zebWidgetsTagCloudScope;
    using Chip = zebWidgetsTagCloudScopeItem;
    using Layout = zebWidgetsTagCloudLayout;
    using Item = zebWidgetsTagCloudItem;
    using List = zebWidgetsTagCloudList;
    using View = zebWidgetsTagCloudView;
    using Desc = zebWidgetsTagCloudDesc;

    static constexpr const char *cloudName = "zebWidgetsTagCloud";
    static constexpr const char *hasherMessage = "zebWidgetsTagCloudHasher: Must have at least one bucket.";
    static constexpr const char *headerName = "zebWidgetsTagCloudScopeHeader";
    static constexpr const char *wellName = "zebWidgetsTagCloudScopeWell";
    static constexpr const char *countImage = ":zebWidgetsTagCloud/zebWidgetsTagCloudScopeItem-bg.png";
    static constexpr const char *lightImage = ":zebWidgetsTagCloud/zebWidgetsTagCloudScopeItem-fg-light.png";

    static bool alphaLess(const Tag &a, const Tag &b) { return zebWidgetsTagAlphaLessThan(a, b); }
    static bool alphaMore(const Tag &a, const Tag &b) { return zebWidgetsTagAlphaMoreThan(a, b); }
    static bool numLess(const Tag &a, const Tag &b) { return zebWidgetsTagNumLessThan(a, b); }
    static bool numMore(const Tag &a, const Tag &b) { return zebWidgetsTagNumMoreThan(a, b); }
    static QString unhtmlize(const QString &text) { return zebWidgetsTagCloudListDelegateUnhtmlize(text); }

    static void listTheme(List *list, int theme)
    {
        // By position, not by bits as in scopeTheme() below: 2 is setDoom() alone and 3 does
        // nothing.
        if (theme == 1)
            list->setDark();
        else if (theme == 2)
            list->setDoom();
    }
    // 1: setDark(), 2: setDoom(), 3: both.
    static void scopeTheme(Scope *scope, int theme)
    {
        // The number is a set of bits, so the two ifs are independent: 3 calls setDark() and then
        // setDoom(). An else between them would lose the second call.
        if (theme & 1)
            scope->setDark();
        if (theme & 2)
            scope->setDoom();
    }
    static QString chipImage(int theme)
    {
        // Any theme but 0 gives the dark image, so setDoom() alone (2) and both setters (3) expect
        // the same picture as setDark() (1).
        return theme ? ":zebWidgetsTagCloud/zebWidgetsTagCloudScopeItem-fg-dark.png" : lightImage;
    }
};

inline const char *generationName(Generation generation)
{
    // Used as the prefix of row names, which keeps the two rows of one case apart in the log:
    // "older: margins" and "newer: margins".
    return generation == Generation::Older ? "older" : "newer";
}

// One data row per generation, named "older: <name>" and "newer: <name>";
// the caller streams the remaining columns into both.
#define ZEB_BOTH_ROWS(name, ...)                                                                                  \
    for (Generation zebGeneration : {Generation::Older, Generation::Newer})                                        \
        QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(generationName(zebGeneration), QStringLiteral(name)))) \
            << zebGeneration __VA_ARGS__

// Runs Body<Older>() or Body<Newer>() for the row's generation.
#define ZEB_RUN(function)                                                                                         \
    do {                                                                                                           \
        QFETCH(Generation, generation);                                                                            \
        if (generation == Generation::Older)                                                                       \
            function<Older>();                                                                                     \
        else                                                                                                       \
            function<Newer>();                                                                                     \
    } while (false)

// Tables of tests with no other column.
#define ZEB_GENERATIONS_DATA()                                                                                    \
    do {                                                                                                           \
        QTest::addColumn<Generation>("generation");                                                                \
        QTest::newRow("older") << Generation::Older;                                                               \
        QTest::newRow("newer") << Generation::Newer;                                                               \
    } while (false)

// Collects the debug lines written while it lives.
class DebugLines
{
public:
    // current is set before the handler goes in, so a message that comes at once finds its object.
    // The pointer is shared by the whole class, so one object may live at a time: a nested one
    // would leave current null for the outer one when it ends.
    DebugLines() { current = this; previous = qInstallMessageHandler(handler); }
    // Undoes the constructor in reverse: the previous handler is back before current is cleared.
    ~DebugLines() { qInstallMessageHandler(previous); current = nullptr; }
    QStringList lines;

private:
    static void handler(QtMsgType type, const QMessageLogContext &, const QString &message)
    {
        // Keeps qDebug() output only. Warnings and other types are dropped while the object lives,
        // as nothing is handed on to previous.
        if (type == QtDebugMsg && current)
            current->lines << message;
    }
    // A message handler is a plain function with no argument for user data, so it reaches the
    // object through this static. Being inline, it can be defined in the header.
    static inline DebugLines *current = nullptr;
    QtMessageHandler previous = nullptr;
};
