/*
 * Fetches a version file, offers a newer release on the console, then downloads, verifies and
 * installs it over the running application bundle. Control moves through network replies: the
 * version reply leads to downl(), and archiveArrived() runs once both the archive and its
 * signature have ended. extract() checks the signature first, then the archive's entries, and
 * install() unpacks into a staging folder before moving anything into place. Failures are written
 * to the debug output. Paths that stop the update meet in end(), which emits finished() once.
 */
#include "zebUpdater.h"
#include "zebUpdater_p.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QVersionNumber>
#include <QXmlStreamReader>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <zlib.h>

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>

namespace {

// A detached signature is 64 bytes; anything much larger is not one.
const qint64 maxSignatureSize = 4096;
// Names and extended headers of an entry are small; a huge one is an attack.
const qint64 maxExtendedSize = 1 << 20;
// Far beyond any real file, and small enough that no padding overflows.
const quint64 maxEntrySize = quint64(1) << 48;

QByteArray buildTimeKey()
{
#ifdef ZEB_UPDATER_PUBLIC_KEY_HEX
    return QByteArray::fromHex(ZEB_UPDATER_PUBLIC_KEY_HEX);
#else
    return QByteArray();
#endif
}

// One whole line per answer, so that "yes" or an empty line never leaves
// characters behind for the next question.
bool askYes()
{
    // Blocks on standard input, and end of input counts as a refusal. The test looks at the first
    // character and its case matters: "y" and "yes" agree, "Yes" and " y" do not.
    std::string line;
    if (!std::getline(std::cin, line))
        return false;
    return !line.empty() && line[0] == 'y';
}

// tar runs in a process group of its own, so that a time-out also ends the
// compressor it started.
class tarProcess : public QProcess
{
public:
    void killGroup()
    {
        // Must be read before kill(), while the process still runs. A process that has already
        // ended gives 0, and kill() with 0 would signal the caller's own group, so the group
        // signal is sent for a positive id alone. The wait at the end reaps the child.
        const qint64 pid = processId();
        if (pid > 0)
            ::kill(-pid_t(pid), SIGKILL);
        kill();
        waitForFinished(10000);
    }

protected:
    // Runs in the child before tar starts. The new group takes the child's process id as its own
    // id, which is why killGroup() can address it as -pid.
    void setupChildProcess() override { ::setpgid(0, 0); }
};

// ---------------------------------------------------------------- archive

// Inflates the gzip members of an archive held in memory, block by block.
class gzipBlocks
{
public:
    gzipBlocks(const uchar *data, qint64 size) : data(data), size(size)
    {
        std::memset(&zs, 0, sizeof zs);
        if (size < 2 || data[0] != 0x1f || data[1] != 0x8b) {
            fault = QStringLiteral("it is not gzip-compressed");
            return;
        }
        // Adding 16 to the window bits makes zlib accept the gzip format alone and check each
        // member's trailer. The open flag is set after this succeeds, so the destructor does not
        // end a stream that never began.
        if (inflateInit2(&zs, 16 + MAX_WBITS) != Z_OK) {
            fault = QStringLiteral("zlib could not start");
            return;
        }
        open = true;
        zs.next_in = const_cast<uchar *>(data);
        buffer.reset(new uchar[bufferSize]);
    }
    ~gzipBlocks()
    {
        if (open)
            inflateEnd(&zs);
    }

    // Copies (or skips, with dst null) n bytes; returns how many there were.
    qint64 read(uchar *dst, qint64 n)
    {
        // A result smaller than n means the stream ended or failed; the caller tells the two apart
        // by looking at fault.
        qint64 done = 0;
        while (done < n) {
            if (pos == have && !refill())
                break;
            const qint64 take = qMin(n - done, have - pos);
            if (dst)
                std::memcpy(dst + done, buffer.get() + pos, size_t(take));
            pos += take;
            done += take;
        }
        return done;
    }

    QString fault;

private:
    bool refill()
    {
        if (!open || finished || !fault.isEmpty())
            return false;
        pos = have = 0;
        zs.next_out = buffer.get();
        zs.avail_out = bufferSize;
        // Loops until some output appears, because a member may be empty and a call to inflate()
        // may consume nothing but header bytes. A fault leaves pos and have at 0, so read() hands
        // out nothing from the failed round.
        while (zs.avail_out == bufferSize) {
            const qint64 consumed = zs.next_in - data;
            if (zs.avail_in == 0) {
                if (consumed >= size) {
                    fault = QStringLiteral("its compressed data is cut short");
                    return false;
                }
                // zlib counts input in a uInt while the archive's size is 64-bit, so the input is
                // fed in pieces of at most 1 GiB. A single stream of 2.5 GiB takes three. The
                // position comes from next_in, which runs on across pieces.
                zs.avail_in = uInt(qMin<qint64>(size - consumed, 1 << 30));
            }
            const int r = inflate(&zs, Z_NO_FLUSH);
            if (r == Z_STREAM_END) {
                // gzip reads a following member as more of the same stream
                // and ignores zeros after the last one; anything else is not
                // what tar would be given.
                const qint64 at = zs.next_in - data;
                if (size - at >= 2 && data[at] == 0x1f && data[at + 1] == 0x8b) {
                    // The reset restarts the decoder but leaves next_in at the new member.
                    // Clearing avail_in makes the next pass work out the remaining input from
                    // there.
                    inflateReset(&zs);
                    zs.avail_in = 0;
                    continue;
                }
                for (qint64 i = at; i < size; ++i)
                    if (data[i] != 0) {
                        fault = QStringLiteral("data follows its compressed stream");
                        return false;
                    }
                finished = true;
                break;
            }
            // Z_BUF_ERROR with the input used up just asks for more. The next pass supplies it, or
            // reports the data as cut short when there is none left.
            if (r != Z_OK && !(r == Z_BUF_ERROR && zs.avail_in == 0)) {
                fault = QStringLiteral("its compressed data is corrupt");
                return false;
            }
        }
        have = bufferSize - zs.avail_out;
        return have > 0;
    }

    static constexpr uInt bufferSize = 1 << 18;
    const uchar *data;
    qint64 size;
    z_stream zs;
    bool open = false;
    bool finished = false;
    std::unique_ptr<uchar[]> buffer;
    qint64 pos = 0;
    qint64 have = 0;
};

// A field filled to its last byte has no NUL, so the scan is bounded by length: a name of exactly
// 100 characters comes back whole.
QByteArray field(const uchar *h, int length)
{
    const char *s = reinterpret_cast<const char *>(h);
    return QByteArray(s, int(qstrnlen(s, uint(length))));
}

// An octal number as tar writes it: optional leading blanks, digits, then a
// blank, a NUL or the end of the field. Anything else is refused rather than
// read differently from tar.
bool octal(const uchar *h, int length, quint64 *value)
{
    int i = 0;
    while (i < length && h[i] == ' ')
        ++i;
    if (i == length || h[i] < '0' || h[i] > '7')
        return false;
    quint64 v = 0;
    for (; i < length && h[i] >= '0' && h[i] <= '7'; ++i) {
        // Tested before each digit is added: a v below 2^60 becomes at most 2^63 - 1, so the value
        // cannot wrap. The field "0000644" followed by a NUL gives 420.
        if (v >> 60)
            return false;
        v = v * 8 + quint64(h[i] - '0');
    }
    if (i < length && h[i] != ' ' && h[i] != 0)
        return false;
    *value = v;
    return true;
}

// The size field: octal, or the positive base-256 form of large sizes.
bool number(const uchar *h, int length, quint64 *value)
{
    // Eleven octal digits end one byte short of 8 GiB. From there on the first byte is 0x80 and
    // the rest a big-endian number: a field ending in 02 00 00 00 00 means 8 GiB. The negative
    // form starts with 0xff, falls through to octal() and is refused there.
    if (h[0] == 0x80) {
        quint64 v = 0;
        for (int i = 1; i < length; ++i) {
            if (v >> 55)
                return false;
            v = (v << 8) | h[i];
        }
        *value = v;
        return true;
    }
    return octal(h, length, value);
}

struct tarEntry
{
    enum Kind { File, Folder, SymLink, HardLink };
    QByteArray name;
    QByteArray link;
    Kind kind;
};

QByteArray untilNul(const QByteArray &text)
{
    const int nul = text.indexOf('\0');
    return nul < 0 ? text : text.left(nul);
}

// Reads "<length> <key>=<value>\n" records; false when one is malformed.
bool paxRecords(const QByteArray &data, QHash<QByteArray, QByteArray> *records)
{
    int at = 0;
    while (at < data.size()) {
        // The length counts the whole record, its own digits and the newline included. In "12
        // path=a/b\n" the blank is at 2 and the length is 12, so the record is the 8 bytes from 3
        // on, "path=a/b", and the next one starts at 12. A key that repeats keeps its last value.
        int space = data.indexOf(' ', at);
        if (space < 0)
            return false;
        bool ok = false;
        const int length = data.mid(at, space - at).toInt(&ok);
        if (!ok || length <= space - at + 1 || at + length > data.size() || data[at + length - 1] != '\n')
            return false;
        const QByteArray record = data.mid(space + 1, at + length - space - 2);
        const int eq = record.indexOf('=');
        if (eq <= 0)
            return false;
        records->insert(record.left(eq), record.mid(eq + 1));
        at += length;
    }
    return true;
}

// These keys are accepted in global and per-entry headers alike, and readEntries() drops their
// values. Apart from path, linkpath and size in a per-entry header, a key outside this set gets
// the archive refused, so adding one here means tar may act on it unexamined.
bool harmlessPaxKey(const QByteArray &key)
{
    static const QSet<QByteArray> keys = {"mtime", "atime", "ctime", "uid", "gid", "uname", "gname",
                                          "comment", "charset", "hdrcharset"};
    return keys.contains(key) || key.startsWith("SCHILY.") || key.startsWith("LIBARCHIVE.");
}

QString quoted(const QByteArray &name)
{
    return QLatin1Char('"') + QString::fromUtf8(name) + QLatin1Char('"');
}

// Walks the tar headers; fills entries, or returns why the archive is refused.
QString readEntries(gzipBlocks &blocks, QList<tarEntry> *entries)
{
    // What extended headers say about the next real entry. The values outlive the loop pass that
    // read them and are cleared once an entry has used them, so they cannot leak into the one
    // after it.
    QByteArray longName, longLink;
    bool haveLongName = false, haveLongLink = false;
    QHash<QByteArray, QByteArray> pax;
    uchar h[512];
    for (;;) {
        const qint64 got = blocks.read(h, 512);
        if (!blocks.fault.isEmpty())
            return QStringLiteral("the archive is refused: ") + blocks.fault;
        if (got == 0)
            return QString();
        if (got < 512)
            return QStringLiteral("the archive is refused: it ends inside a header");

        quint64 unsignedSum = 0;
        qint64 signedSum = 0;
        for (int i = 0; i < 512; ++i) {
            // The checksum is defined with its own eight bytes counted as blanks. An otherwise
            // empty block therefore sums to 8 * 32 = 256, which is the end test below. The signed
            // sum is kept as well because some old tar programs added the bytes as signed
            // characters.
            const uchar c = (i >= 148 && i < 156) ? uchar(' ') : h[i];
            unsignedSum += c;
            signedSum += qint8(c);
        }
        // tar ends the archive at the first block that is empty but for its
        // checksum field.
        if (unsignedSum == 8 * ' ')
            return QString();
        quint64 recorded = 0;
        if (!octal(h + 148, 8, &recorded) || (recorded != unsignedSum && qint64(recorded) != signedSum))
            return QStringLiteral("the archive is refused: a header has a wrong checksum");

        const char type = char(h[156]);
        quint64 size = 0;
        if (!number(h + 124, 12, &size))
            return QStringLiteral("the archive is refused: a header has an unreadable size");

        if (type == 'x' || type == 'g' || type == 'L' || type == 'K') {
            if (size > quint64(maxExtendedSize))
                return QStringLiteral("the archive is refused: an extended header is too large");
            // Data is padded to whole 512-byte blocks, and the padding must be consumed too or the
            // next header would be read from the wrong place. For 700 bytes the padding is 512 -
            // 188 = 324; for 1024 the outer remainder turns 512 into 0.
            QByteArray data(int(size), '\0');
            if (blocks.read(reinterpret_cast<uchar *>(data.data()), qint64(size)) != qint64(size)
                || blocks.read(nullptr, (512 - qint64(size) % 512) % 512) != (512 - qint64(size) % 512) % 512)
                return QStringLiteral("the archive is refused: it ends inside an extended header");
            if (type == 'L') {
                longName = untilNul(data);
                haveLongName = true;
            } else if (type == 'K') {
                longLink = untilNul(data);
                haveLongLink = true;
            } else {
                QHash<QByteArray, QByteArray> records;
                if (!paxRecords(data, &records))
                    return QStringLiteral("the archive is refused: an extended header is malformed");
                for (auto it = records.cbegin(); it != records.cend(); ++it) {
                    const bool named = it.key() == "path" || it.key() == "linkpath" || it.key() == "size";
                    // A global header holds for the entries after it, while pax here is cleared
                    // after one entry. Path, linkpath and size are therefore accepted in an 'x'
                    // header and refused in a 'g' header.
                    if (type == 'g' ? !harmlessPaxKey(it.key()) : !(named || harmlessPaxKey(it.key())))
                        return QStringLiteral("the archive is refused: its extended header uses \"%1\"")
                            .arg(QString::fromUtf8(it.key()));
                    if (type == 'x' && named)
                        pax.insert(it.key(), it.value());
                }
            }
            continue;
        }

        tarEntry entry;
        // The prefix at byte 345 belongs to the POSIX format, whose magic has a NUL after "ustar".
        // GNU's older format has a blank there and uses those bytes for other data. A prefix "a/b"
        // with the name "c" gives "a/b/c".
        const bool posix = std::memcmp(h + 257, "ustar\0", 6) == 0;
        entry.name = field(h, 100);
        if (posix && h[345])
            entry.name = field(h + 345, 155) + '/' + entry.name;
        entry.link = field(h + 157, 100);
        // Later sources override earlier ones: first the header's own fields, then the 'L' and 'K'
        // headers, then the pax records. The order of these tests decides which name is checked.
        if (haveLongName)
            entry.name = longName;
        if (haveLongLink)
            entry.link = longLink;
        if (pax.contains("path"))
            entry.name = untilNul(pax.value("path"));
        if (pax.contains("linkpath"))
            entry.link = untilNul(pax.value("linkpath"));
        if (pax.contains("size")) {
            bool ok = false;
            const QByteArray text = pax.value("size");
            size = text.toULongLong(&ok);
            // toULongLong() alone would also take leading blanks, so the text must start with a
            // digit.
            if (!ok || text.isEmpty() || text[0] < '0' || text[0] > '9')
                return QStringLiteral("the archive is refused: entry %1 has an unreadable size").arg(quoted(entry.name));
        }
        haveLongName = haveLongLink = false;
        pax.clear();
        // Has to precede the rounding further down: within this limit size + 511 cannot wrap and
        // the padded length fits a qint64.
        if (size > maxEntrySize)
            return QStringLiteral("the archive is refused: entry %1 is too large").arg(quoted(entry.name));

        quint64 mode = 0;
        if (!octal(h + 100, 8, &mode))
            return QStringLiteral("the archive is refused: entry %1 has an unreadable mode").arg(quoted(entry.name));
        if (mode & 06000)
            return QStringLiteral("the archive is refused: entry %1 is set-user-ID or set-group-ID").arg(quoted(entry.name));

        switch (type) {
        case '0':
        case '\0':
        case '7':
            // Types '\0' and '7' are read as regular files, like '0'. Archives older than the
            // folder type mark a folder by a trailing slash on such an entry.
            entry.kind = entry.name.endsWith('/') ? tarEntry::Folder : tarEntry::File;
            break;
        case '5':
            entry.kind = tarEntry::Folder;
            break;
        case '2':
            entry.kind = tarEntry::SymLink;
            break;
        case '1':
            entry.kind = tarEntry::HardLink;
            break;
        case '3':
        case '4':
            return QStringLiteral("the archive is refused: entry %1 is a device").arg(quoted(entry.name));
        case '6':
            return QStringLiteral("the archive is refused: entry %1 is a FIFO").arg(quoted(entry.name));
        default:
            return QStringLiteral("the archive is refused: entry %1 has the unknown type '%2'")
                .arg(quoted(entry.name), QString(QLatin1Char(type)));
        }
        // Only regular files carry data; a size on anything else would be
        // skipped by some tar programs and read as headers by others.
        if (entry.kind != tarEntry::File && size != 0)
            return QStringLiteral("the archive is refused: entry %1 carries data").arg(quoted(entry.name));
        if (entry.kind == tarEntry::File) {
            // Rounds up to whole blocks: 700 becomes 1024, 1024 stays and 0 reads nothing. The
            // contents are skipped, as just names, kinds and links matter here.
            const qint64 padded = qint64((size + 511) / 512 * 512);
            if (blocks.read(nullptr, padded) != padded)
                return blocks.fault.isEmpty()
                    ? QStringLiteral("the archive is refused: it ends inside entry %1").arg(quoted(entry.name))
                    : QStringLiteral("the archive is refused: ") + blocks.fault;
        }
        entries->append(entry);
    }
}

// The tree the archive builds in an empty folder, as far as links go: where
// every entry lands once the links made before it are followed.
class linkModel
{
public:
    explicit linkModel(bool folded) : folded(folded) {}

    // Records the entry and returns an empty string, or returns why it is refused. Entries must
    // come in archive order, since each is judged against the links made before it. Names are
    // compared by their parts, so "./a//b" and "a/b" are one node, and an empty list of parts
    // stands for the target folder.
    QString add(const tarEntry &e)
    {
        const QByteArray name = prepare(e.name);
        if (name.startsWith('/'))
            return QStringLiteral("entry %1 has an absolute name").arg(quoted(e.name));
        QList<QByteArray> parts = split(name);
        if (parts.contains(".."))
            return QStringLiteral("entry %1 climbs with \"..\"").arg(quoted(e.name));
        if (parts.isEmpty())
            return e.kind == tarEntry::Folder ? QString()
                                              : QStringLiteral("entry %1 names the target folder itself").arg(quoted(e.name));
        const QByteArray last = parts.takeLast();
        QList<QByteArray> dir;
        // Follows the parents through links but leaves the entry's own name alone. With a link "a"
        // to "b", the entry "a/x" gives dir = {"b"} and is recorded as "b/x", so different names
        // for one place meet in the same node.
        if (!resolve(&dir, parts, true))
            return QStringLiteral("entry %1 lands outside the target through a link").arg(quoted(e.name));
        // tar makes the missing folders on the way.
        for (int i = 1; i <= dir.size(); ++i) {
            const QByteArray p = join(dir.mid(0, i));
            if (!nodes.contains(p))
                nodes.insert(p, node{node::Folder, QByteArray()});
        }
        const QByteArray path = join(dir + QList<QByteArray>{last});
        // This iterator is used until the end of the method. An insert into nodes could invalidate
        // it, so each insert below is followed by a return; resolve() adds to assumed but not to
        // nodes.
        const auto existing = nodes.constFind(path);
        if (existing != nodes.cend() && existing->kind == node::Link)
            return QStringLiteral("entry %1 replaces a link the archive made").arg(quoted(e.name));

        QByteArray target;
        switch (e.kind) {
        case tarEntry::Folder:
        case tarEntry::File:
            // When a name repeats, the kind recorded first stands. The checks ask whether a node
            // is a link, not whether it is a file or a folder, so that is enough.
            if (existing == nodes.cend())
                nodes.insert(path, node{e.kind == tarEntry::Folder ? node::Folder : node::File, QByteArray()});
            return QString();
        case tarEntry::SymLink:
            target = prepare(e.link);
            break;
        case tarEntry::HardLink: {
            const QByteArray link = prepare(e.link);
            const QList<QByteArray> linkParts = split(link);
            if (link.startsWith('/') || linkParts.contains(".."))
                return QStringLiteral("hard link %1 points outside the target").arg(quoted(e.name));
            QList<QByteArray> to;
            if (!resolve(&to, linkParts, false))
                return QStringLiteral("hard link %1 points outside the target").arg(quoted(e.name));
            // The last part was left unfollowed, so a link shows up here as a link. A name the
            // archive has not made gives a default node, whose kind is File, and is treated like
            // an ordinary file.
            const node linked = nodes.value(join(to));
            if (linked.kind != node::Link) {
                if (existing == nodes.cend())
                    nodes.insert(path, node{node::File, QByteArray()});
                return QString();
            }
            // A hard link to a symbolic link is that link again, now read
            // from the folder of its new name.
            target = linked.target;
            break;
        }
        }
        if (existing != nodes.cend())
            return QStringLiteral("link %1 replaces an entry made before it").arg(quoted(e.name));
        // Closes a gap left by the order of entries. A link "a" to "b/../c" made while "b" is
        // unknown is judged as "c", and "b" is noted in assumed. Were "b" made a link afterwards,
        // "b/.." would lead to the parent of its target instead, and the earlier verdict on "a"
        // would no longer hold.
        if (assumed.contains(path))
            return QStringLiteral("link %1 turns a folder that an earlier link climbs out of into a link").arg(quoted(e.name));
        if (target.isEmpty() || target.startsWith('/'))
            return QStringLiteral("link %1 points to %2, outside the target").arg(quoted(e.name), quoted(e.link));
        // A relative target is read from the folder holding the link, so the walk starts at a copy
        // of dir. For "a/b" pointing to "../c" it leaves "a" and ends at "c". With "../../c" the
        // second ".." finds an empty list and the link is refused.
        QList<QByteArray> at = dir;
        if (!resolve(&at, split(target), true))
            return QStringLiteral("link %1 points to %2, outside the target").arg(quoted(e.name), quoted(e.link));
        nodes.insert(path, node{node::Link, target});
        return QString();
    }

private:
    struct node
    {
        enum Kind { Folder, File, Link };
        Kind kind = File;
        QByteArray target;
    };

    // Case-insensitive, normalising file systems (macOS) see one name where
    // the archive has several: the check runs once as written, once folded.
    QByteArray prepare(const QByteArray &name) const
    {
        return folded ? QString::fromUtf8(name).normalized(QString::NormalizationForm_D).toCaseFolded().toUtf8()
                      : name;
    }
    static QList<QByteArray> split(const QByteArray &path)
    {
        QList<QByteArray> parts;
        for (const QByteArray &part : path.split('/'))
            if (!part.isEmpty() && part != ".")
                parts.append(part);
        return parts;
    }
    static QByteArray join(const QList<QByteArray> &parts)
    {
        QByteArray path;
        for (const QByteArray &part : parts) {
            if (!path.isEmpty())
                path += '/';
            path += part;
        }
        return path;
    }

    // Follows parts from the folder *dir as the kernel would, through the
    // links made so far; false when that leaves the target or loops.
    bool resolve(QList<QByteArray> *dir, const QList<QByteArray> &parts, bool followLast)
    {
        // The parts still to walk. A link's target is put in front of them: with "a" linked to
        // "b/c", the path "a/d" goes from {a, d} to {b, c, d} and ends in *dir as b/c/d. On
        // failure *dir is left part-way, so callers must not use it.
        QList<QByteArray> pending = parts;
        int hops = 0;
        while (!pending.isEmpty()) {
            const QByteArray part = pending.takeFirst();
            if (part.isEmpty() || part == ".")
                continue;
            if (part == "..") {
                if (dir->isEmpty())
                    return false;
                // Climbing out of a name that does not exist yet relies on it
                // becoming a folder, never a link.
                const QByteArray p = join(*dir);
                if (!nodes.contains(p))
                    assumed.insert(p);
                dir->removeLast();
                continue;
            }
            dir->append(part);
            const auto it = nodes.constFind(join(*dir));
            if (it != nodes.cend() && it->kind == node::Link && (followLast || !pending.isEmpty())) {
                // Ends loops. A link "a" pointing to "a" is accepted when it is added, since it is
                // not yet a node then; a later entry "a/x" keeps coming back to it and is refused
                // at the 41st hop.
                if (++hops > 40)
                    return false;
                dir->removeLast();
                if (it->target.startsWith('/'))
                    return false;
                pending = split(it->target) + pending;
            }
        }
        return true;
    }

    bool folded;
    QHash<QByteArray, node> nodes;
    QSet<QByteArray> assumed;
};

// ---------------------------------------------------------------- install

struct pathStat
{
    bool exists = false;
    bool folder = false;
};

pathStat lstatOf(const QByteArray &path)
{
    struct stat st;
    pathStat result;
    // lstat() describes a link itself, so a link to a folder does not count as a folder. When the
    // call fails both flags stay false.
    if (::lstat(path.constData(), &st) == 0) {
        result.exists = true;
        result.folder = S_ISDIR(st.st_mode);
    }
    return result;
}

QList<QByteArray> namesIn(const QByteArray &dir)
{
    // The names are collected before the caller acts on them, because merge() renames entries out
    // of the very folder it walks. A folder that cannot be opened gives an empty list.
    QList<QByteArray> names;
    if (DIR *d = ::opendir(dir.constData())) {
        while (dirent *e = ::readdir(d)) {
            const QByteArray name(e->d_name);
            if (name != "." && name != "..")
                names.append(name);
        }
        ::closedir(d);
    }
    return names;
}

// tar gives folders the archive's modes, read-only ones too: the owner gets
// them back so that the staging folder can always be removed.
void makeRemovable(const QByteArray &dir)
{
    struct stat st;
    if (::lstat(dir.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return;
    // The rights must be restored before the names are read: without them namesIn() would find
    // nothing, or the entries below could not be reached. A folder with mode 0555 becomes 0755.
    if ((st.st_mode & S_IRWXU) != S_IRWXU)
        ::chmod(dir.constData(), (st.st_mode & 07777) | S_IRWXU);
    for (const QByteArray &name : namesIn(dir))
        makeRemovable(dir + '/' + name);
}

struct stagingCleanup
{
    QByteArray dir;
    ~stagingCleanup() { makeRemovable(dir); }
};

// Whether the staged tree can be moved over the target without replacing a
// folder by something else; never follows a link of the target.
QString mergeConflict(const QByteArray &from, const QByteArray &to)
{
    // A dry run that moves nothing, so a foreseeable conflict is reported while the target is
    // still untouched. The walk goes deeper where both sides have a folder. A staged folder facing
    // a file or a link passes, because merge() moves the old entry aside.
    for (const QByteArray &name : namesIn(from)) {
        const pathStat staged = lstatOf(from + '/' + name);
        const pathStat present = lstatOf(to + '/' + name);
        if (!present.exists || !present.folder)
            continue;
        if (!staged.folder)
            return QStringLiteral("it would replace the folder %1 by a file").arg(QString::fromLocal8Bit(to + '/' + name));
        const QString deeper = mergeConflict(from + '/' + name, to + '/' + name);
        if (!deeper.isEmpty())
            return deeper;
    }
    return QString();
}

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// One entry of the update put in the target: where it came from in the
// staging folder, and where the entry it replaced went (empty when the name
// was free).
struct installStep
{
    QByteArray dest;
    QByteArray source;
    QByteArray aside;
    bool placed = false;
};

// Moves the staged tree into the target so that the move can be undone:
// folders merge; every other entry of the target that the update replaces
// (a link is replaced, never followed) is first moved aside whole, and every
// move is recorded. On a failure part-way, rollBack() puts the target back
// as it was.
class installJournal
{
public:
    explicit installJournal(const QByteArray &asideDir) : asideDir(asideDir) {}

    QString merge(const QByteArray &from, const QByteArray &to)
    {
        for (const QByteArray &name : namesIn(from)) {
            const QByteArray source = from + '/' + name;
            const QByteArray dest = to + '/' + name;
            const pathStat staged = lstatOf(source);
            const pathStat present = lstatOf(dest);
            // Existing folders are kept and filled entry by entry. A staged folder whose name is
            // free, or taken by something other than a folder, moves whole in a single rename
            // further down.
            if (staged.folder && present.exists && present.folder) {
                const QString fault = merge(source, dest);
                if (!fault.isEmpty())
                    return fault;
                continue;
            }
            installStep step;
            step.dest = dest;
            step.source = source;
            if (present.exists) {
                // The count of recorded steps serves as the name, "0", "1" and so on. It grows
                // with each recorded move, so entries of the same name from different folders do
                // not collide.
                step.aside = asideDir + '/' + QByteArray::number(steps.size());
                if (::rename(dest.constData(), step.aside.constData()) != 0) {
                    // Saved at once, since building the message may itself change errno.
                    const int error = errno;
                    return QStringLiteral("cannot move %1 aside: %2").arg(QString::fromLocal8Bit(dest), errnoText(error));
                }
            }
            // Recorded between the two renames. If the second one fails, rollBack() still knows
            // where the old entry went and puts it back; placed stays false, so it does not try to
            // take back a new one.
            steps.append(step);
            if (::rename(source.constData(), dest.constData()) != 0) {
                const int error = errno;
                return QStringLiteral("cannot move %1 into place: %2").arg(QString::fromLocal8Bit(dest), errnoText(error));
            }
            steps.last().placed = true;
        }
        return QString();
    }

    // Undoes the moves, the last first; returns the entries that could not
    // be put back as they were.
    QStringList rollBack()
    {
        QStringList left;
        for (int i = steps.size() - 1; i >= 0; --i) {
            const installStep &step = steps.at(i);
            // The old file or link takes its name back over the new one in
            // one rename; a new folder, or a new entry that took a free name,
            // goes back to the staging folder first.
            int failed = 0;
            // Four cases meet here. A placed entry on a free name moves back to staging and is
            // done. A placed folder moves back first, because a file cannot be renamed over a
            // folder. A placed file that replaced something is simply overwritten by the old
            // entry. A step that was never placed needs nothing but its old entry returned, if it
            // had one.
            if (step.placed && (step.aside.isEmpty() || lstatOf(step.dest).folder)
                && ::rename(step.dest.constData(), step.source.constData()) != 0)
                failed = errno;
            if (!failed && !step.aside.isEmpty() && ::rename(step.aside.constData(), step.dest.constData()) != 0)
                failed = errno;
            if (failed)
                left.append(QStringLiteral("%1 (%2)").arg(QString::fromLocal8Bit(step.dest), errnoText(failed)));
        }
        steps.clear();
        return left;
    }

private:
    QByteArray asideDir;
    QList<installStep> steps;
};

} // namespace

// ---------------------------------------------------------------- updater

zebUpdater::zebUpdater(const QUrl &url) : d(new zebUpdaterPrivate(url, buildTimeKey())) {}

zebUpdater::zebUpdater(const QUrl &url, const QByteArray &publicKey) : d(new zebUpdaterPrivate(url, publicKey)) {}

// The private object may outlive this one. Marked as orphaned, it is deleted by end() through
// deleteLater(), which needs a running event loop; without an application, or with the update
// already ended, it is deleted here.
zebUpdater::~zebUpdater()
{
    // A reply still on its way keeps the update going; it ends on its own.
    if (d->ended || !QCoreApplication::instance() || QCoreApplication::closingDown())
        delete d;
    else
        d->orphaned = true;
}

zebUpdaterPrivate *zebUpdaterPrivate::get(const zebUpdater *updater)
{
    return updater->d;
}

zebUpdaterPrivate::zebUpdaterPrivate(const QUrl &url, const QByteArray &key)
    : manager(new QNetworkAccessManager), versionStore(new QTemporaryFile), archiveStore(new QTemporaryFile),
      versionUrl(url), publicKey(key)
{
    // Created new, by exclusive creation, readable by the user only; kept
    // open until the end so that no name is ever opened twice.
    const QString base = QDir(QDir::tempPath()).filePath(QStringLiteral("zebUpdater-XXXXXX"));
    // The template's X's are replaced even though a suffix follows them, so the files keep their
    // extensions.
    versionStore->setFileTemplate(base + QStringLiteral(".xml"));
    archiveStore->setFileTemplate(base + QStringLiteral(".tar.gz"));
    versionStore->open();
    archiveStore->open();

    manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    connect(manager, SIGNAL(finished(QNetworkReply *)), this, SLOT(onRequestFinished(QNetworkReply *)));
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(app, SIGNAL(aboutToQuit()), this, SLOT(onAboutToQuit()));

    if (!checkedUrl(versionUrl)) {
        end();
        return;
    }
    versionReply = get(versionUrl);
}

zebUpdaterPrivate::~zebUpdaterPrivate()
{
    // abort() can emit finished() at once. Cutting the connections first keeps onRequestFinished()
    // from running on an object that is being destroyed.
    manager->disconnect(this);
    for (QNetworkReply *reply : {versionReply, archiveReply, signatureReply}) {
        if (reply) {
            reply->disconnect(this);
            reply->abort();
            delete reply;
        }
    }
    delete manager;
    delete versionStore;
    delete archiveStore;
}

// Applied to the version file's URL and to the archive's, which comes out of the fetched XML. The
// signature's URL needs no check of its own, as it differs from the archive's in the path alone.
bool zebUpdaterPrivate::checkedUrl(const QUrl &url)
{
    if (url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty())
        return true;
    qDebug().noquote() << "zebUpdater: refused to fetch" << url.toString() << "- only HTTPS URLs are fetched";
    return false;
}

QNetworkReply *zebUpdaterPrivate::get(const QUrl &url)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    return manager->get(request);
}

QString zebUpdaterPrivate::replyFault(QNetworkReply *reply) const
{
    if (reply->error() != QNetworkReply::NoError)
        return reply->errorString();
    // Redirects are not followed, and Qt does not report them as an error: a 302 arrives here with
    // NoError and is turned down by its status.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status != 200)
        return QStringLiteral("HTTP status %1").arg(status);
    return QString();
}

void zebUpdaterPrivate::onRequestFinished(QNetworkReply *reply)
{
    // The reply is still emitting its signal, so it may not be deleted directly. The member
    // pointing to it is cleared below, before the deferred deletion takes place.
    reply->deleteLater();
    if (ended)
        return;
    if (reply == versionReply) {
        versionReply = nullptr;
        handleVersionFile(reply);
        return;
    }
    if (reply == archiveReply) {
        archiveFault = replyFault(reply);
        // Takes the bytes that came after the last readyRead(). onArchiveData() reads through
        // archiveReply, so that pointer may be cleared only afterwards.
        if (archiveFault.isEmpty())
            onArchiveData();
        archiveReply = nullptr;
        archiveDone = true;
    } else if (reply == signatureReply) {
        // Tested ahead of replyFault(): onSignatureData() aborts an oversized reply, and the user
        // would otherwise read about a cancelled request instead of the real reason.
        if (signature.size() > maxSignatureSize)
            signatureFault = QStringLiteral("it is larger than %1 bytes").arg(maxSignatureSize);
        else
            signatureFault = replyFault(reply);
        if (signatureFault.isEmpty())
            signature += reply->readAll();
        signatureReply = nullptr;
        signatureDone = true;
    } else {
        return;
    }
    // The two replies may end in either order; whichever comes second gets past this test.
    if (archiveDone && signatureDone)
        archiveArrived();
}

void zebUpdaterPrivate::handleVersionFile(QNetworkReply *reply)
{
    const QString fault = replyFault(reply);
    if (!fault.isEmpty()) {
        qDebug().noquote() << "zebUpdater: unable to fetch the version file" << versionUrl.toString() << "-" << fault;
        end();
        return;
    }
    if (!versionStore->isOpen() || !versionStore->resize(0) || !versionStore->seek(0)) {
        qDebug() << "Unable to open config file  for writing.";
        end();
        return;
    }
    const QByteArray body = reply->readAll();
    if (versionStore->write(body) != body.size() || !versionStore->flush()) {
        qDebug().noquote() << "zebUpdater: unable to save the version file in" << versionStore->fileName();
        end();
        return;
    }
    if (!versionStore->seek(0))
        qDebug() << "Unable to open stream for reading.";

    const QString appVersion = QCoreApplication::applicationVersion();
    QXmlStreamReader xml(versionStore);
    QUrl found;
    bool candidate = false;
    while (!xml.atEnd()) {
        xml.readNext();
        // The URL is the text directly after a start tag whose version is newer than the
        // application's. At 1.2, an element with version="1.3" sets candidate and the next token
        // is taken as its text. A token that is not text falls through, as it may be a start tag
        // itself. With several matches the last one wins, whatever its version.
        if (candidate) {
            candidate = false;
            if (xml.isCharacters()) {
                const QString text = xml.text().toString().trimmed();
                if (!text.isEmpty())
                    found = QUrl(text, QUrl::TolerantMode);
                continue;
            }
        }
        if (xml.isStartElement()) {
            const QXmlStreamAttributes attributes = xml.attributes();
            if (attributes.hasAttribute(QLatin1String("version"))
                && compareVersions(appVersion, attributes.value(QLatin1String("version")).toString()) < 0)
                candidate = true;
        }
    }
    // The error is reported but does not stop the update: a URL found before it is still offered.
    if (xml.hasError())
        qDebug().noquote() << "zebUpdater: the version file ends in error" << int(xml.error()) << xml.errorString();

    if (found.isEmpty()) {
        qDebug() << "You are up to date at version" << appVersion;
        end();
        return;
    }
    qDebug() << "Updates are available (you have " << appVersion << "), would you like to download ?";
    archiveUrl = found;
    if (askYes())
        downl(archiveUrl);
    else
        end();
}

void zebUpdaterPrivate::downl(const QUrl &url)
{
    if (!checkedUrl(url)) {
        end();
        return;
    }
    if (!archiveStore->isOpen() || !archiveStore->resize(0) || !archiveStore->seek(0)) {
        qDebug() << "Unable to open binary file for saving";
        end();
        return;
    }
    // State from an earlier call is cleared before the requests start, because the slots add to it
    // as data arrives.
    archiveDone = signatureDone = archiveWriteFailed = false;
    archiveFault.clear();
    signatureFault.clear();
    signature.clear();

    QUrl signatureUrl = url;
    // The suffix goes on the path, so a query stays behind it: "/a.tar.gz?x=1" becomes
    // "/a.tar.gz.sig?x=1".
    signatureUrl.setPath(url.path() + QStringLiteral(".sig"));
    archiveReply = get(url);
    connect(archiveReply, SIGNAL(readyRead()), this, SLOT(onArchiveData()));
    signatureReply = get(signatureUrl);
    connect(signatureReply, SIGNAL(readyRead()), this, SLOT(onSignatureData()));
}

void zebUpdaterPrivate::onArchiveData()
{
    if (!archiveReply)
        return;
    // Streamed to the store, so that a large archive never sits in memory.
    const QByteArray chunk = archiveReply->readAll();
    // The chunk is read even after a failed write, so the reply's buffer keeps draining. The flag
    // stays set, and archiveArrived() then gives the archive up.
    if (!archiveWriteFailed && archiveStore->write(chunk) != chunk.size())
        archiveWriteFailed = true;
}

void zebUpdaterPrivate::onSignatureData()
{
    if (!signatureReply)
        return;
    // Reads at most one byte past the limit, which is enough to see that the limit is broken.
    // abort() comes last because it can run onRequestFinished() before it returns; that clears
    // signatureReply and, with the archive already in, goes on to archiveArrived().
    signature += signatureReply->read(maxSignatureSize + 1 - signature.size());
    if (signature.size() > maxSignatureSize)
        signatureReply->abort();
}

void zebUpdaterPrivate::archiveArrived()
{
    if (!archiveFault.isEmpty()) {
        qDebug().noquote() << "zebUpdater: unable to fetch the archive" << archiveUrl.toString() << "-" << archiveFault;
        end();
        return;
    }
    if (archiveWriteFailed || !archiveStore->flush()) {
        qDebug().noquote() << "zebUpdater: unable to save the whole archive in" << archiveStore->fileName();
        end();
        return;
    }
    qDebug() << "Download completed, would you like to install ?";
    // extract() returns nothing and reports through the debug output, so the update ends in the
    // same way after a refusal, a failed install and a success.
    if (askYes())
        extract();
    end();
}

void zebUpdaterPrivate::extract()
{
    // Links are resolved first, so an application started through one is updated where it really
    // lies.
    const QString executable = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    const QString target = bundleParent(executable);
    if (target.isEmpty()) {
        qDebug().noquote() << "zebUpdater: refused to install - the application" << executable
                 << "does not lie in <Name>.app/Contents/MacOS";
        return;
    }
    // An empty store is not mapped and ends in the error below. The mapping gives both checks the
    // whole archive as one block of memory without loading it into a buffer; each way out after
    // this point has to unmap it.
    const qint64 size = archiveStore->size();
    uchar *data = size > 0 ? archiveStore->map(0, size) : nullptr;
    if (!data) {
        qDebug().noquote() << "zebUpdater: unable to read the downloaded archive" << archiveStore->fileName();
        return;
    }
    QString fault;
    // The signature comes before checkArchive(), so unsigned bytes do not reach the gzip and tar
    // readers. An empty key or a signature that could not be fetched is a refusal, not a reason to
    // skip the check.
    if (publicKey.isEmpty())
        fault = QStringLiteral("no trusted public key was given");
    else if (!signatureFault.isEmpty())
        fault = QStringLiteral("no signature (%1)").arg(signatureFault);
    else
        fault = verifySignature(data, size, signature, publicKey);
    if (!fault.isEmpty()) {
        archiveStore->unmap(data);
        qDebug().noquote() << "zebUpdater: unable to verify the update -" << fault;
        return;
    }
    fault = checkArchive(data, size);
    archiveStore->unmap(data);
    if (!fault.isEmpty()) {
        qDebug().noquote() << "zebUpdater:" << fault;
        return;
    }
    if (install(target))
        qDebug() << "Updates have been installed successfully";
}

bool zebUpdaterPrivate::install(const QString &target)
{
    // Unpacked beside what it replaces (same file system), moved into place
    // only once tar has finished well: a failing tar leaves nothing behind.
    QTemporaryDir staging(QDir(target).filePath(QStringLiteral(".zebUpdate-XXXXXX")));
    if (!staging.isValid()) {
        qDebug().noquote() << "zebUpdater: unable to unpack the update - no staging folder in" << target << "-"
                 << staging.errorString();
        return false;
    }
    // Declared after staging and therefore destroyed before it: the folders get their owner rights
    // back just before QTemporaryDir deletes them.
    const stagingCleanup cleanup{QFile::encodeName(staging.path())};
    tarProcess tar;
    tar.start(QStringLiteral("tar"), {QStringLiteral("--no-same-owner"), QStringLiteral("-xzf"),
                                      archiveStore->fileName(), QStringLiteral("-C"), staging.path()});
    if (!tar.waitForStarted()) {
        qDebug().noquote() << "zebUpdater: unable to unpack the update - tar did not start:" << tar.errorString();
        return false;
    }
    const bool done = tar.waitForFinished(tarTimeout);
    if (!done || tar.exitStatus() != QProcess::NormalExit || tar.exitCode() != 0) {
        // Collected before killGroup(), which also covers the time-out, when tar is still running.
        const QByteArray errors = tar.readAllStandardError().trimmed();
        tar.killGroup();
        if (!done)
            qDebug().noquote() << "zebUpdater: unable to unpack the update - tar ran longer than" << tarTimeout << "ms";
        else
            qDebug().noquote() << "zebUpdater: unable to unpack the update - tar failed:" << errors;
        return false;
    }
    // What the update replaces waits here, on the same file system, until
    // the whole update is in place; a failure part-way puts it back.
    QTemporaryDir aside(QDir(target).filePath(QStringLiteral(".zebUpdate-XXXXXX")));
    if (!aside.isValid()) {
        qDebug().noquote() << "zebUpdater: unable to install the update - no folder for the replaced files in"
                           << target << "-" << aside.errorString();
        return false;
    }
    const QByteArray from = QFile::encodeName(staging.path());
    const QByteArray to = QFile::encodeName(QDir(target).absolutePath());
    const QList<QByteArray> staged = namesIn(from);
    QString fault;
    // An entry with either name would be merged into the very folder that holds the staged or the
    // replaced files, and would vanish with it on cleanup. The random part of the names is known
    // only now, so the test cannot be made earlier.
    if (staged.contains(QFile::encodeName(QFileInfo(staging.path()).fileName())))
        fault = QStringLiteral("an entry has the name of the staging folder");
    else if (staged.contains(QFile::encodeName(QFileInfo(aside.path()).fileName())))
        fault = QStringLiteral("an entry has the name of the folder for the replaced files");
    else
        fault = mergeConflict(from, to);
    // Created even when a fault is already known, so both cases share the path below; rolling back
    // an empty journal does nothing.
    installJournal journal(QFile::encodeName(aside.path()));
    if (fault.isEmpty())
        fault = journal.merge(from, to);
    if (!fault.isEmpty()) {
        qDebug().noquote() << "zebUpdater: unable to install the update -" << fault;
        const QStringList left = journal.rollBack();
        if (!left.isEmpty()) {
            // The folder now holds the only copy of what could not be put back, and its destructor
            // would delete it.
            aside.setAutoRemove(false);
            qDebug().noquote() << "zebUpdater: the installation could not be undone for" << left.join(QStringLiteral(", "))
                               << "- the files the update replaced are kept in" << aside.path();
        }
        return false;
    }
    // The update is already in place at this point, so leftovers are reported without making the
    // install a failure.
    if (!aside.remove())
        qDebug().noquote() << "zebUpdater: the files the update replaced could not all be removed from" << aside.path();
    return true;
}

void zebUpdaterPrivate::end()
{
    if (ended)
        return;
    // Set before the signal, so a call to end() from a connected slot returns at once and
    // finished() is not emitted again.
    ended = true;
    emit finished();
    if (orphaned)
        deleteLater();
}

void zebUpdaterPrivate::onAboutToQuit()
{
    // Without an event loop no reply will ever come: end the update now, so
    // that its temporary files go with it.
    manager->disconnect(this);
    // Walks the addresses of the members, so that each pointer is cleared as its reply is deleted
    // and the destructor does not delete it a second time.
    for (QNetworkReply **reply : {&versionReply, &archiveReply, &signatureReply}) {
        if (*reply) {
            (*reply)->disconnect(this);
            (*reply)->abort();
            delete *reply;
            *reply = nullptr;
        }
    }
    end();
}

int zebUpdaterPrivate::compareVersions(const QString &a, const QString &b)
{
    // An empty version ranks below a non-empty one, and two empty ones are equal.
    if (a.isEmpty() || b.isEmpty())
        return a.isEmpty() == b.isEmpty() ? 0 : (a.isEmpty() ? -1 : 1);
    int suffixA = 0, suffixB = 0;
    // Normalising drops trailing zeros, so "1.2.0" equals "1.2", and the segments compare as
    // numbers, so "1.10" is above "1.9". On a tie the remaining text decides: "1.2" is below
    // "1.2-beta", because an empty suffix sorts first.
    const QVersionNumber va = QVersionNumber::fromString(a, &suffixA).normalized();
    const QVersionNumber vb = QVersionNumber::fromString(b, &suffixB).normalized();
    const int numbers = QVersionNumber::compare(va, vb);
    if (numbers != 0)
        return numbers < 0 ? -1 : 1;
    const int text = QString::compare(a.mid(suffixA), b.mid(suffixB));
    return text < 0 ? -1 : (text > 0 ? 1 : 0);
}

QString zebUpdaterPrivate::checkArchive(const uchar *data, qint64 size)
{
    gzipBlocks blocks(data, size);
    if (!blocks.fault.isEmpty())
        return QStringLiteral("the archive is refused: ") + blocks.fault;
    QList<tarEntry> entries;
    const QString fault = readEntries(blocks, &entries);
    if (!fault.isEmpty())
        return fault;
    // What follows the end of the archive is still handed to tar's
    // decompressor, which fails on a cut or corrupt stream.
    while (blocks.read(nullptr, 1 << 20) > 0) {
    }
    if (!blocks.fault.isEmpty())
        return QStringLiteral("the archive is refused: ") + blocks.fault;
    // A fresh model for each pass. With a link "Lib" and an entry "lib/x", the plain pass sees two
    // unrelated names, while the folded pass sends the entry through the link, as a
    // case-insensitive file system would.
    for (bool folded : {false, true}) {
        linkModel model(folded);
        for (const tarEntry &entry : qAsConst(entries)) {
            const QString refusal = model.add(entry);
            if (!refusal.isEmpty())
                return QStringLiteral("the archive is refused: ") + refusal;
        }
    }
    return QString();
}

QString zebUpdaterPrivate::verifySignature(const uchar *data, qint64 size, const QByteArray &signature,
                                           const QByteArray &publicKey)
{
    EVP_PKEY *key = nullptr;
    // The key may come in three forms: 32 raw bytes, PEM text or DER. The length is tested first,
    // so 32 bytes are taken as a raw key whatever they contain.
    if (publicKey.size() == 32) {
        key = EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                          reinterpret_cast<const unsigned char *>(publicKey.constData()), 32);
    } else if (publicKey.contains("-----BEGIN")) {
        BIO *bio = BIO_new_mem_buf(publicKey.constData(), publicKey.size());
        if (bio)
            key = PEM_read_bio_PUBKEY(bio, nullptr, nullptr, nullptr);
        BIO_free(bio);
    } else {
        // d2i_PUBKEY() moves the pointer it is given, so it gets a copy.
        const unsigned char *der = reinterpret_cast<const unsigned char *>(publicKey.constData());
        key = d2i_PUBKEY(nullptr, &der, publicKey.size());
    }
    if (!key)
        return QStringLiteral("the trusted public key cannot be read");
    // PEM and DER can carry other key types, which the verify call would handle by their own
    // rules; this keeps the check to one algorithm.
    if (EVP_PKEY_id(key) != EVP_PKEY_ED25519) {
        EVP_PKEY_free(key);
        return QStringLiteral("the trusted public key is not an Ed25519 key");
    }
    QString fault;
    if (signature.size() != 64) {
        fault = QStringLiteral("the signature is not 64 bytes long");
    } else {
        EVP_MD_CTX *context = EVP_MD_CTX_new();
        // The digest is null because Ed25519 does its own hashing. It verifies in one call over
        // the whole message, so the data must lie in one piece. Success is exactly 1: 0 means a
        // mismatch and a negative value an error, so a test for non-zero would accept failures.
        if (!context || EVP_DigestVerifyInit(context, nullptr, nullptr, nullptr, key) != 1)
            fault = QStringLiteral("libcrypto could not start the check");
        else if (EVP_DigestVerify(context, reinterpret_cast<const unsigned char *>(signature.constData()),
                                  size_t(signature.size()), data, size_t(size))
                 != 1)
            fault = QStringLiteral("the signature does not match the archive");
        EVP_MD_CTX_free(context);
    }
    EVP_PKEY_free(key);
    return fault;
}

QString zebUpdaterPrivate::bundleParent(const QString &executable)
{
    const QStringList parts = executable.split(QLatin1Char('/'));
    const int n = parts.size();
    // "/Applications/Zeb.app/Contents/MacOS/zeb" splits into six parts, the first of them empty,
    // and the two before the bundle join to "/Applications". A bundle directly under the root has
    // five parts and joins to an empty string, which becomes "/". A folder called just ".app" is
    // turned down by its size.
    if (n < 5 || !executable.startsWith(QLatin1Char('/')) || parts[n - 2] != QLatin1String("MacOS")
        || parts[n - 3] != QLatin1String("Contents") || !parts[n - 4].endsWith(QLatin1String(".app"))
        || parts[n - 4].size() <= 4 || parts[n - 1].isEmpty())
        return QString();
    const QString parent = parts.mid(0, n - 4).join(QLatin1Char('/'));
    return parent.isEmpty() ? QStringLiteral("/") : parent;
}
