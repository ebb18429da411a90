#include <zebUpdater_p.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <zlib.h>

#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace {

// A file that cannot be opened reads as empty, just like an empty file. Comparisons with known
// content therefore fail on a missing file, but an expected empty result does not prove that the
// file was there.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Makes the parent folders first, so a test can name a deep path at once. The result of mkpath is
// not looked at, because open fails when the folder is not there. An existing file is overwritten,
// and a short write counts as failure.
bool writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// Runs a tool to its end; its standard error on failure.
QString run(const QString &program, const QStringList &args, const QString &dir = QString())
{
    // An empty result means success, so callers test isEmpty(). On failure the text starts with
    // the command line and is never empty, even when the tool wrote nothing. waitForFinished is
    // also false when the program could not start or runs past 60 seconds; in the latter case the
    // destructor of p kills it.
    QProcess p;
    if (!dir.isEmpty())
        p.setWorkingDirectory(dir);
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return program + ' ' + args.join(' ') + ": " + QString::fromLocal8Bit(p.readAllStandardError());
    return QString();
}

// Copies the libraries of this build that program loads (as ldd resolves
// them) into folder, under the names the loader looks for, readable by
// everyone; an error message when that fails.
QString copyBuildLibraries(const QString &program, const QString &folder)
{
    const QString ldd = QStandardPaths::findExecutable(QStringLiteral("ldd"));
    if (ldd.isEmpty())
        return QStringLiteral("no ldd on PATH");
    // ldd is started here and not through run(), because run() hands back no standard output and
    // the list of libraries is needed.
    QProcess p;
    p.start(ldd, {program});
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return "ldd " + program + ": " + QString::fromLocal8Bit(p.readAllStandardError());
    // chmod sets the mode exactly, whatever umask mkpath worked under. Another user needs the
    // execute bit to enter the folder.
    if (!QDir().mkpath(folder) || ::chmod(QFile::encodeName(folder).constData(), 0755) != 0)
        return "cannot make " + folder;
    // The closing slash keeps neighbours out: with the build in /b/build, the path
    // /b/build-old/libx.so does not start with "/b/build/". Both sides are canonical, so a library
    // reached through a link into the build tree is still recognised.
    const QString build = QFileInfo(QStringLiteral(ZEB_BUILD_DIR)).canonicalFilePath() + '/';
    // Takes the name and the path from a line such as "libx.so.1 => /b/build/libx.so.1 (0x7f00)".
    // Lines with no arrow, or with "not found" after it, do not match and are skipped.
    static const QRegularExpression resolved(QStringLiteral("^\\s*(\\S+) => (/\\S+) \\("));
    for (const QString &line : QString::fromLocal8Bit(p.readAllStandardOutput()).split('\n')) {
        const QRegularExpressionMatch match = resolved.match(line);
        if (!match.hasMatch() || !QFileInfo(match.captured(2)).canonicalFilePath().startsWith(build))
            continue;
        const QString copy = folder + '/' + match.captured(1);
        // QFile::copy does not overwrite, so folder must not hold these names yet. A second call
        // for the same folder ends here with an error as soon as one library matches.
        if (!QFile::copy(match.captured(2), copy) || ::chmod(QFile::encodeName(copy).constData(), 0755) != 0)
            return "cannot copy " + match.captured(2) + " to " + copy;
    }
    return QString();
}

// Every entry below dir: kind, link target or content digest.
QStringList tree(const QString &dir)
{
    // The result is a text picture that two calls can compare, with lines such as "Foo.app/",
    // "keep.txt <digest>" and "Current -> <absolute target>". Modes, owners and times are not in
    // it, so a change of permissions alone leaves two pictures equal. A file that cannot be read
    // gets the digest of empty data.
    QStringList lines;
    // Hidden brings in dot names such as the .zebUpdate- leftovers the tests look for, and System
    // brings in broken links and FIFOs. Links to folders are listed but not entered, so the walk
    // stays below dir.
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        const QString name = QDir(dir).relativeFilePath(path);
        // The link test has to come first: isDir() follows links, so a link to a folder would
        // otherwise be listed as a folder and its target would go unchecked.
        if (info.isSymLink())
            lines << name + " -> " + info.symLinkTarget();
        else if (info.isDir())
            lines << name + "/";
        else
            lines << name + " " + QCryptographicHash::hash(readFile(path), QCryptographicHash::Md5).toHex();
    }
    // The iterator promises no order, so without sorting two pictures of the same tree could
    // differ.
    lines.sort();
    return lines;
}

// The local HTTPS server of the tests, on a free port of 127.0.0.1.
class httpsServer
{
public:
    // Starts the server script and reads the port it picked from its first line: "PORT 43211"
    // gives 43211. The result is false when the process does not start, when no such line comes,
    // or when the number is not positive, since toInt gives 0 for text that is no number. Call it
    // before lines() and requests(), which read the log named here.
    bool start(const QString &root, const QString &cert, const QString &key, const QString &logFile)
    {
        log = logFile;
        process.start(QStringLiteral(ZEB_PYTHON3), {QStringLiteral(ZEB_HTTPS_SERVER), "--root", root, "--cert", cert,
                                                    "--key", key, "--log", log, "--slow", "5", "--lifetime", "120"});
        if (!process.waitForStarted())
            return false;
        // Waits for a whole line and not just for some bytes, since output may arrive in pieces.
        // With 100 rounds of at most 100 ms the wait ends after about ten seconds.
        for (int i = 0; i < 100 && !process.canReadLine(); ++i)
            process.waitForReadyRead(100);
        const QByteArray line = process.readLine().trimmed();
        if (!line.startsWith("PORT "))
            return false;
        port = line.mid(5).toInt();
        return port > 0;
    }
    // The server ends with its object, on every return path of a test. The temporary folder that
    // holds its log and its files is created earlier, so it is destroyed later, when the process
    // no longer uses it.
    ~httpsServer()
    {
        process.kill();
        process.waitForFinished(5000);
    }
    // Reads the log afresh on each call, so the result shows what was logged up to now. A log that
    // does not exist gives an empty list, as does an empty one.
    QStringList lines() const
    {
        QStringList result = QString::fromUtf8(readFile(log)).split('\n', Qt::SkipEmptyParts);
        return result;
    }
    // Keeps the lines that start with "GET " and sorts them, so the order in which requests
    // arrived does not matter. Repeated requests stay in the list, so a test that expects one
    // request fails when there were two.
    QStringList requests() const
    {
        QStringList result = lines().filter(QRegularExpression("^GET "));
        result.sort();
        return result;
    }

    QProcess process;
    QString log;
    // Stays 0 until start() has read the port; the tests build their addresses from it afterwards.
    int port = 0;
};

} // namespace

// QtTest calls the private slots in the order of their declaration, initTestCase before all
// others. A slot whose name ends in _data fills a table, and the slot without that ending then
// runs once for each row, so the two must agree on column names and types.
class tst_zebUpdater : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void versions_data();
    void versions();
    void archiveCheck_data();
    void archiveCheck();
    void bundleParent_data();
    void bundleParent();
    void update_data();
    void update();
    void updaterGoneBeforeTheReply();
    void quitWhileWaiting();
    void noTemporaryFolder();
    void overWhatIsThere_data();
    void overWhatIsThere();
    void failedMoveLeavesTheOldTree_data();
    void failedMoveLeavesTheOldTree();

private:
    QString certPath(const QString &name) const { return base.filePath(name + ".cert.pem"); }
    QString keyPath(const QString &name) const { return base.filePath(name + ".key.pem"); }
    QByteArray sign(const QString &archive, const QString &key);
    QByteArray gzip(const QByteArray &tar);
    QString installTree(const QString &dir, const QString &src, const QStringList &runAs = QStringList());

    // Holds the certificates, the key pairs and the folders "failing" and "slow" with their tar
    // scripts. It lives as long as the test object; tests that write make a temporary folder of
    // their own, so no test depends on what another left behind.
    QTemporaryDir base;
};

// When a check in here fails, QtTest runs none of the tests, so they can count on the contents of
// base.
void tst_zebUpdater::initTestCase()
{
    QVERIFY(base.isValid());
    for (const QString &name : {QStringLiteral("trusted"), QStringLiteral("untrusted")}) {
        const QString error = run(ZEB_OPENSSL, {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                                                "-nodes", "-keyout", keyPath(name), "-out", certPath(name), "-days", "2",
                                                "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"});
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }
    // Two Ed25519 key pairs: updates are signed with "sign", whose public half the driver is
    // given. A signature by "foreign" is well formed but must not match that key.
    for (const QString &name : {QStringLiteral("sign"), QStringLiteral("foreign")}) {
        QString error = run(ZEB_OPENSSL, {"genpkey", "-algorithm", "ed25519", "-out", base.filePath(name + ".pem")});
        QVERIFY2(error.isEmpty(), qPrintable(error));
        error = run(ZEB_OPENSSL, {"pkey", "-in", base.filePath(name + ".pem"), "-pubout", "-out",
                                  base.filePath(name + ".pub.pem")});
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }
    // Stand-in tar programs: one fails after writing part of the tree, one
    // writes part of it and then never ends.
    const QByteArray findDir = "dir=.; while [ $# -gt 0 ]; do [ \"$1\" = -C ] && dir=\"$2\"; shift; done\n"
                               "mkdir -p \"$dir/Foo.app/Contents/Resources\"\n"
                               "echo partial > \"$dir/Foo.app/Contents/Resources/data.txt\"\n";
    // Both scripts search their arguments for -C and take the next word as the folder: "-C /t"
    // puts the partial file at /t/Foo.app/Contents/Resources/data.txt. A run with them thus leaves
    // half a tree behind, and the test can see whether the updater clears it away.
    QVERIFY(writeFile(base.filePath("failing/tar"), "#!/bin/sh\n" + findDir + "echo 'stand-in tar failed' >&2\nexit 2\n"));
    // exec turns the shell itself into sleep, so the process number written just before is still
    // the right one. update() uses it to check that the process has ended.
    QVERIFY(writeFile(base.filePath("slow/tar"), "#!/bin/sh\n" + findDir + "echo $$ > \"$ZEB_TEST_TAR_PID\"\nexec sleep 60\n"));
    // writeFile creates plain files; without the execute bit the search along PATH would pass over
    // them and find the real tar.
    for (const QString &tool : {base.filePath("failing/tar"), base.filePath("slow/tar")})
        QVERIFY(QFile::setPermissions(tool, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
}

// Writes the signature beside the archive under the name the driver asks for, the archive's own
// with ".sig" added. The archive must be finished by then, since the signature covers its bytes as
// they are. The signature is also returned, and an empty result means that openssl failed.
QByteArray tst_zebUpdater::sign(const QString &archive, const QString &key)
{
    const QString out = archive + ".sig";
    const QString error = run(ZEB_OPENSSL, {"pkeyutl", "-sign", "-rawin", "-inkey", key, "-in", archive, "-out", out});
    return error.isEmpty() ? readFile(out) : QByteArray();
}

// Compresses in memory, so that the archive checks need no files. The whole input goes through a
// single deflate call, which can finish only because the buffer is large enough from the start.
QByteArray tst_zebUpdater::gzip(const QByteArray &tar)
{
    // compressBound counts on the short zlib wrapper; the 64 extra bytes leave room for the longer
    // gzip header and trailer.
    QByteArray out(int(compressBound(uLong(tar.size()))) + 64, '\0');
    z_stream zs = {};
    // Adding 16 to the window bits makes zlib write a gzip wrapper in place of its own.
    deflateInit2(&zs, 6, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(tar.constData()));
    zs.avail_in = uInt(tar.size());
    zs.next_out = reinterpret_cast<Bytef *>(out.data());
    zs.avail_out = uInt(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(int(zs.total_out));
    deflateEnd(&zs);
    return out;
}

// The versions differ in ways that plain text order gets wrong: "1.10" sorts before "1.9" as text,
// but 10 is more than 9 as a number. A part that is absent counts as 0, and a suffix matters only
// when the numbers before it are equal: "1.2-rc" is below "1.10" because 2 is less than 10.
void tst_zebUpdater::versions_data()
{
    QTest::addColumn<QString>("application");
    QTest::addColumn<QString>("offered");
    QTest::addColumn<bool>("newer");
    QTest::newRow("equal") << "1.2" << "1.2" << false;
    QTest::newRow("1.9 sees 1.10") << "1.9" << "1.10" << true;
    QTest::newRow("1.10 over 1.9") << "1.10" << "1.9" << false;
    QTest::newRow("missing part is 0") << "1.2" << "1.2.0" << false;
    QTest::newRow("missing part is 0, other way") << "1.2.0" << "1.2" << false;
    QTest::newRow("third part") << "1.2" << "1.2.1" << true;
    QTest::newRow("major") << "2.0" << "10.0" << true;
    QTest::newRow("suffix as text") << "1.0-alpha" << "1.0-beta" << true;
    QTest::newRow("numbers before suffix") << "1.2-rc" << "1.10" << true;
    QTest::newRow("empty application") << "" << "0.1" << true;
    QTest::newRow("empty both") << "" << "" << false;
    QTest::newRow("empty offer") << "1.0" << "" << false;
}

// A negative result means that the offer is newer. The check does not tell equal from older, since
// neither leads to an update.
void tst_zebUpdater::versions()
{
    QFETCH(QString, application);
    QFETCH(QString, offered);
    QFETCH(bool, newer);
    QCOMPARE(zebUpdaterPrivate::compareVersions(application, offered) < 0, newer);
}

// Hand-made tar blocks, for the forms python's tarfile never writes.
static QByteArray header(const QByteArray &name, char type, const QByteArray &link = QByteArray(), int size = 0,
                         const QByteArray &mode = "0000644", bool validSum = true)
{
    // Builds one 512-byte ustar header whose unset fields stay zero. Names and link targets are
    // cut at the 100 bytes of their fields. The mode is copied at its full length, so it may have
    // at most 8 characters or it runs into the next field.
    QByteArray h(512, '\0');
    std::memcpy(h.data(), name.constData(), size_t(qMin(name.size(), 100)));
    std::memcpy(h.data() + 100, mode.constData(), size_t(mode.size()));
    std::memcpy(h.data() + 108, "0000000", 7);
    std::memcpy(h.data() + 116, "0000000", 7);
    // Numbers are octal text: size 4 becomes "00000000004" and size 4096 becomes "00000010000".
    // The size given need not match the data that follows, which is how a truncated entry is made.
    const QByteArray sizeText = QByteArray::number(size, 8).rightJustified(11, '0');
    std::memcpy(h.data() + 124, sizeText.constData(), 11);
    std::memcpy(h.data() + 136, "00000000000", 11);
    h[156] = type;
    std::memcpy(h.data() + 157, link.constData(), size_t(qMin(link.size(), 100)));
    // The literal is split in two because "\000" would be read as one octal escape and give a
    // single zero byte. As written it gives "ustar", a zero byte and "00", 8 bytes in all.
    std::memcpy(h.data() + 257, "ustar\0" "00", 8);
    // The checksum counts its own field as eight spaces, so the spaces must be in place before the
    // sum, and every other field must be filled by then. The field finally holds six octal digits,
    // a zero byte and the last of the spaces.
    std::memset(h.data() + 148, ' ', 8);
    unsigned sum = 0;
    for (char c : h)
        sum += uchar(c);
    if (!validSum)
        sum += 1;
    const QByteArray sumText = QByteArray::number(sum, 8).rightJustified(6, '0');
    std::memcpy(h.data() + 148, sumText.constData(), 6);
    h[154] = '\0';
    return h;
}

// Data is padded with zeros to a full block: 4 bytes get 508 more. The second remainder covers
// data that already fills its blocks, where 512 - 0 would otherwise add a whole empty block.
static QByteArray fileEntry(const QByteArray &name, const QByteArray &data)
{
    QByteArray block = header(name, '0', QByteArray(), data.size()) + data;
    block.append(QByteArray((512 - data.size() % 512) % 512, '\0'));
    return block;
}

// Two blocks of zeros mark the end of a tar archive.
static QByteArray endBlocks()
{
    return QByteArray(1024, '\0');
}

// Each row is an uncompressed tar and a part of the refusal it must cause. Links are the main
// matter: a target has to be followed through the links made by other entries, not just read as
// text, to know whether it stays inside the target folder.
void tst_zebUpdater::archiveCheck_data()
{
    QTest::addColumn<QByteArray>("tar");
    QTest::addColumn<QString>("refusal"); // empty: accepted

    const QByteArray file = fileEntry("Foo.app/Contents/Resources/data.txt", "new\n");
    QTest::newRow("plain files and folders") << header("Foo.app/", '5') + file + endBlocks() << QString();
    QTest::newRow("framework links inside")
        << header("Foo.framework/Foo", '2', "Versions/Current/Foo") + header("Foo.framework/Versions/Current", '2', "A")
               + fileEntry("Foo.framework/Versions/A/Foo", "lib") + endBlocks()
        << QString();
    // lib/x.txt lands in Foo.app/Contents/x.txt. Writing through a link is accepted as long as the
    // place it leads to is inside.
    QTest::newRow("write through a link inside")
        << header("lib", '2', "Foo.app/Contents") + fileEntry("lib/x.txt", "x") + endBlocks() << QString();
    QTest::newRow("entries after the end are not read")
        << file + endBlocks() + header("../evil", '0') << QString();
    // a/b points to "..", which is the target folder itself and still allowed. For c, a/b leads
    // there and the second ".." goes one level above it, so neither link can be judged alone.
    QTest::newRow("link climbs once each, twice in all")
        << header("a/b", '2', "..") + header("c", '2', "a/b/..") + endBlocks() << "outside the target";
    // When a is read, x/y/../.. goes down two levels and up two, ending in the target folder. Once
    // x points to ".", x/y is only one level deep and the same text ends above it, so earlier
    // links must be judged again after a new one.
    QTest::newRow("link made later turns a climb outside")
        << header("a", '2', "x/y/../..") + header("x", '2', ".") + endBlocks() << "earlier link climbs out";
    QTest::newRow("link replaced by a folder")
        << header("b", '2', "sub") + header("b", '5') + endBlocks() << "replaces a link";
    // On a file system that ignores case, b is the link B to the target folder, and b/.. lies
    // outside. If b were taken for a different name, b/.. would look like the target folder
    // itself.
    QTest::newRow("case-folded name reaches a link")
        << header("B", '2', ".") + header("c", '2', "b/..") + endBlocks() << "outside the target";
    // d/s points to ../x, which is x inside the target. A hard link h to it shares the text "../x"
    // but sits one level higher, where the same text leads outside.
    QTest::newRow("hard link to a link read from its new folder")
        << header("d/s", '2', "../x") + header("h", '1', "d/s") + endBlocks() << "outside the target";
    // up leads to the target folder, so up/../secret is a file beside that folder, although the
    // text alone seems to stay inside.
    QTest::newRow("hard link through a link outside")
        << header("up", '2', "Foo.app/..") + header("h", '1', "up/../secret") + endBlocks() << "outside the target";
    QTest::newRow("absolute link target") << header("etc", '2', "/etc") + endBlocks() << "outside the target";
    // Following a leads to b and back without end, so the check has to give up at some point and
    // refuse.
    QTest::newRow("link loop") << header("a", '2', "b") + header("b", '2', "a") + fileEntry("a/x", "x") + endBlocks()
                               << "outside the target";
    QTest::newRow("set-group-ID folder") << header("d/", '5', QByteArray(), 0, "0002755") + endBlocks()
                                         << "set-group-ID";
    QTest::newRow("block device") << header("disk", '4') + endBlocks() << "is a device";
    QTest::newRow("sparse file") << header("sparse", 'S') + endBlocks() << "unknown type";
    QTest::newRow("wrong checksum") << header("x", '0', QByteArray(), 0, "0000644", false) + endBlocks()
                                    << "wrong checksum";
    // The header announces 4096 bytes but only 512 follow.
    QTest::newRow("cut inside a file") << header("big", '0', QByteArray(), 4096) + QByteArray(512, 'a')
                                       << "ends inside entry";
    QTest::newRow("folder carrying data") << header("d", '5', QByteArray(), 512) + QByteArray(512, '\0') + endBlocks()
                                          << "carries data";
}

// Packs the row's tar and hands it to the checker, whose result is empty for an accepted archive
// and a description of the fault otherwise. Only a part of that text is compared, so its wording
// around that part may change.
void tst_zebUpdater::archiveCheck()
{
    QFETCH(QByteArray, tar);
    QFETCH(QString, refusal);
    const QByteArray archive = gzip(tar);
    const QString fault =
        zebUpdaterPrivate::checkArchive(reinterpret_cast<const uchar *>(archive.constData()), archive.size());
    if (refusal.isEmpty())
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    else
        QVERIFY2(fault.contains(refusal), qPrintable(fault));

    // The compressed stream itself: not gzip, data after it, cut short.
    QVERIFY(!zebUpdaterPrivate::checkArchive(reinterpret_cast<const uchar *>(tar.constData()), tar.size()).isEmpty());
    // These variants start from an archive that is accepted, so a refusal can only come from the
    // change made to the stream.
    if (refusal.isEmpty()) {
        const QByteArray trailing = archive + "garbage";
        QVERIFY(zebUpdaterPrivate::checkArchive(reinterpret_cast<const uchar *>(trailing.constData()), trailing.size())
                    .contains("data follows"));
        // A gzip stream ends with 8 bytes of checksum and length. Taking off 9 removes these and
        // the last byte of the compressed data too.
        const QByteArray cut = archive.left(archive.size() - 9);
        QVERIFY(!zebUpdaterPrivate::checkArchive(reinterpret_cast<const uchar *>(cut.constData()), cut.size()).isEmpty());
        // gzip allows several members in a row, which unpack to their joined contents. The cut at
        // 512 puts the first tar header in one member and the rest in another, so the checker must
        // read on across the border.
        const QByteArray twoMembers = gzip(tar.left(512)) + gzip(tar.mid(512));
        QVERIFY(zebUpdaterPrivate::checkArchive(reinterpret_cast<const uchar *>(twoMembers.constData()), twoMembers.size())
                    .isEmpty());
    }
}

// The expected parent is what stays after taking off four path parts:
// /Applications/Foo.app/Contents/MacOS/Foo gives /Applications. An empty parent means that the
// program is not in a bundle, so "/" has to be told apart from it. A folder named just ".app" does
// not count.
void tst_zebUpdater::bundleParent_data()
{
    QTest::addColumn<QString>("executable");
    QTest::addColumn<QString>("parent");
    QTest::newRow("bundle") << "/Applications/Foo.app/Contents/MacOS/Foo" << "/Applications";
    QTest::newRow("bundle at the root") << "/Foo.app/Contents/MacOS/Foo" << "/";
    QTest::newRow("usr/bin") << "/usr/bin/foo" << "";
    QTest::newRow("no .app") << "/opt/Foo/Contents/MacOS/Foo" << "";
    QTest::newRow("only .app") << "/opt/.app/Contents/MacOS/Foo" << "";
    QTest::newRow("not MacOS") << "/opt/Foo.app/Contents/Linux/Foo" << "";
    QTest::newRow("relative") << "Foo.app/Contents/MacOS/Foo" << "";
}

void tst_zebUpdater::bundleParent()
{
    QFETCH(QString, executable);
    QFETCH(QString, parent);
    QCOMPARE(zebUpdaterPrivate::bundleParent(executable), parent);
}

// One row describes a whole update: what the server offers, what the user answers, and what must
// come of it. "requests" must be in sorted order, as httpsServer::requests() gives it, and must be
// complete. "said" may name just some of the messages, but update() takes the absence of the
// completed and installed messages from it as meaning that they must not appear.
void tst_zebUpdater::update_data()
{
    QTest::addColumn<QString>("appVersion");
    QTest::addColumn<QString>("versionXml"); // {base}: https://127.0.0.1:<port>
    QTest::addColumn<QString>("versionPath");
    QTest::addColumn<QString>("archive");   // "good" or a hostile kind
    QTest::addColumn<QString>("signature"); // good, none, wrong, foreign
    QTest::addColumn<QString>("key");       // pem, raw, built-in
    QTest::addColumn<QByteArray>("answers");
    QTest::addColumn<QString>("tar");       // real, failing, slow
    QTest::addColumn<bool>("inBundle");
    QTest::addColumn<bool>("trusted");
    QTest::addColumn<QStringList>("requests");
    QTest::addColumn<QStringList>("said");
    QTest::addColumn<bool>("installed");

    const QString one = "<update version=\"%1\">{base}/update.tar.gz</update>";
    const QStringList all = {"GET /update.tar.gz", "GET /update.tar.gz.sig", "GET /version.xml"};
    const QStringList versionOnly = {"GET /version.xml"};
    const QString done = "Updates have been installed successfully";
    const QString available = "Updates are available (you have ";
    const QString completed = "Download completed, would you like to install ?";
    const QString upToDate = "You are up to date at version";
    auto row = [&](const char *name) -> QTestData & {
        return QTest::newRow(name);
    };
    // The first line answers whether to download, the second whether to install. Rows that end
    // with "n" fetch the archive but leave the target as it was.
    const QByteArray yy = "y\ny\n";

    // The version file and the answers.
    row("equal version") << "1.2" << one.arg("1.2") << "/version.xml" << "good" << "good" << "pem" << yy << "real" << true
                         << true << versionOnly << QStringList{upToDate} << false;
    // Both versions are above 1.0, and the file name requested shows which was taken:
    // update.tar.gz belongs to 1.2, while first.tar.gz must not be asked for.
    row("two newer: the later") << "1.0"
                                << "<list><u version=\"1.1\">{base}/first.tar.gz</u><u version=\"1.2\">{base}/update.tar.gz</u></list>"
                                << "/version.xml" << "good" << "good" << "pem" << yy << "real" << true << true << all
                                << QStringList{available, completed, done} << true;
    // The element for 1.3 has a child before its address and is passed over, though its version is
    // higher. The request for update.tar.gz shows that 1.1 was taken.
    row("newer with a child first: the earlier")
        << "1.0" << "<list><u version=\"1.1\">{base}/update.tar.gz</u><u version=\"1.3\"><c/>{base}/other.tar.gz</u></list>"
        << "/version.xml" << "good" << "good" << "pem" << QByteArray("y\nn\n") << "real" << true << true << all
        << QStringList{available, completed} << false;
    row("1.9 sees 1.10") << "1.9" << one.arg("1.10") << "/version.xml" << "good" << "good" << "pem" << QByteArray("y\nn\n") << "real"
                         << true << true << all << QStringList{available, completed} << false;
    row("1.10 over 1.9") << "1.10" << one.arg("1.9") << "/version.xml" << "good" << "good" << "pem" << yy << "real" << true
                         << true << versionOnly << QStringList{upToDate} << false;
    row("1.2 against 1.2.0") << "1.2" << one.arg("1.2.0") << "/version.xml" << "good" << "good" << "pem" << yy << "real"
                             << true << true << versionOnly << QStringList{upToDate} << false;
    // None of these first lines is taken as consent: "n", a capital "Y" and an empty line all end
    // the run before the archive is asked for, and the second line is of no use. The line breaks
    // are written as \n in the row name to keep it on one line.
    for (const char *answer : {"n\ny\n", "Y\ny\n", "\ny\n"})
        row(qPrintable(QStringLiteral("answer %1").arg(QString(answer).replace('\n', "\\n"))))
            << "1.0" << one.arg("2.0") << "/version.xml" << "good" << "good" << "pem" << QByteArray(answer) << "real"
            << true << true << versionOnly << QStringList{available} << false;
    row("yes then y") << "1.0" << one.arg("2.0") << "/version.xml" << "good" << "good" << "pem" << QByteArray("yes\ny\n")
                      << "real" << true << true << all << QStringList{available, completed, done} << true;
    row("raw key") << "1.0" << one.arg("2.0") << "/version.xml" << "good" << "good" << "raw" << yy << "real" << true
                   << true << all << QStringList{completed, done} << true;

    // The transport.
    row("plain HTTP version file") << "1.0" << one.arg("2.0") << "http:/version.xml" << "good" << "good" << "pem" << yy
                                   << "real" << true << true << QStringList() << QStringList{"only HTTPS"} << false;
    row("plain HTTP archive") << "1.0" << "<u version=\"2.0\">{plain}/update.tar.gz</u>" << "/version.xml" << "good"
                              << "good" << "pem" << yy << "real" << true << true << versionOnly
                              << QStringList{available, "only HTTPS"} << false;
    // The server presents a certificate that the driver was not told to trust, so the connection
    // fails before a request is sent and the list of requests is empty.
    row("untrusted certificate") << "1.0" << one.arg("2.0") << "/version.xml" << "good" << "good" << "pem" << yy << "real"
                                 << true << false << QStringList() << QStringList{"unable to fetch the version file"}
                                 << false;
    // The first part of the path selects the way the server answers. A failed version file ends
    // the run with one request, while a failed archive is noticed after its signature has been
    // requested too.
    for (const char *how : {"404", "500", "redirect", "cut"}) {
        row(qPrintable(QStringLiteral("version file %1").arg(how)))
            << "1.0" << one.arg("2.0") << QStringLiteral("/%1/version.xml").arg(how) << "good" << "good" << "pem" << yy
            << "real" << true << true << QStringList{QStringLiteral("GET /%1/version.xml").arg(how)}
            << QStringList{"unable to fetch the version file"} << false;
        row(qPrintable(QStringLiteral("archive %1").arg(how)))
            << "1.0" << QStringLiteral("<u version=\"2.0\">{base}/%1/update.tar.gz</u>").arg(how) << "/version.xml"
            << "good" << "good" << "pem" << yy << "real" << true << true
            << QStringList{QStringLiteral("GET /%1/update.tar.gz").arg(how), QStringLiteral("GET /%1/update.tar.gz.sig").arg(how),
                           "GET /version.xml"}
            << QStringList{available, "unable to fetch the archive"} << false;
    }

    // The signature.
    row("missing signature") << "1.0" << one.arg("2.0") << "/version.xml" << "good" << "none" << "pem" << yy << "real"
                             << true << true << all << QStringList{completed, "no signature"} << false;
    row("wrong signature") << "1.0" << one.arg("2.0") << "/version.xml" << "good" << "wrong" << "pem" << yy << "real"
                           << true << true << all << QStringList{completed, "does not match"} << false;
    row("foreign key") << "1.0" << one.arg("2.0") << "/version.xml" << "good" << "foreign" << "pem" << yy << "real"
                       << true << true << all << QStringList{completed, "does not match"} << false;
    // "built-in" makes update() pass no --key. The files are still downloaded and the question is
    // asked, since the signature is checked after the user has agreed to install.
    row("no key at all") << "1.0" << one.arg("2.0") << "/version.xml" << "good" << "good" << "built-in" << yy << "real"
                         << true << true << all << QStringList{completed, "unable to verify the update"} << false;

    // Hostile archives, signed with the trusted key all the same.
    const QList<QPair<QString, QString>> hostile = {
        {"absolute", "has an absolute name"},
        {"dotdot", "climbs with \"..\""},
        {"link-outside", "link \"Foo.app/out\" points to \"../../outside\", outside the target"},
        {"link-chain", "link \"c\" points to \"b/..\", outside the target"},
        {"hard-outside", "hard link \"Foo.app/secret\" points outside the target"},
        {"fifo", "is a FIFO"},
        {"device", "is a device"},
        {"setuid", "is set-user-ID or set-group-ID"},
        {"gnu-long-name", "/../../../evil.txt\" climbs with"},
        {"pax-path", "entry \"../evil.txt\" climbs with"}};
    // The first word names the kind of archive for the script that makes it. The signature is good
    // in each row, so the refusal must come from the check of the contents.
    for (const auto &kind : hostile)
        row(qPrintable("hostile " + kind.first))
            << "1.0" << one.arg("2.0") << "/version.xml" << kind.first << "good" << "pem" << yy << "real" << true << true
            << all << QStringList{completed, "the archive is refused: ", kind.second} << false;

    // Where and how it unpacks.
    row("outside a bundle") << "1.0" << one.arg("2.0") << "/version.xml" << "good" << "good" << "pem" << yy << "real"
                            << false << true << all << QStringList{completed, "refused to install"} << false;
    row("tar fails") << "1.0" << one.arg("2.0") << "/version.xml" << "good" << "good" << "pem" << yy << "failing" << true
                     << true << all << QStringList{completed, "tar failed"} << false;
    row("tar too slow") << "1.0" << one.arg("2.0") << "/version.xml" << "good" << "good" << "pem" << yy << "slow" << true
                        << true << all << QStringList{completed, "tar ran longer than"} << false;
}

// Runs one row in a folder of its own: www is served, target holds the installed bundle, and tmp
// is the driver's temporary folder. The order counts: the archive must exist before it is signed,
// and the server must run before the version file is written, because that file contains its port.
void tst_zebUpdater::update()
{
    QFETCH(QString, appVersion);
    QFETCH(QString, versionXml);
    QFETCH(QString, versionPath);
    QFETCH(QString, archive);
    QFETCH(QString, signature);
    QFETCH(QString, key);
    QFETCH(QByteArray, answers);
    QFETCH(QString, tar);
    QFETCH(bool, inBundle);
    QFETCH(bool, trusted);
    QFETCH(QStringList, requests);
    QFETCH(QStringList, said);
    QFETCH(bool, installed);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString www = dir.filePath("www");
    const QString target = dir.filePath("target");
    const QString tmp = dir.filePath("tmp");
    QVERIFY(QDir().mkpath(www) && QDir().mkpath(tmp));

    // The installed application: an old resource, a file of the user's
    // beside the bundle, and a secret above the target.
    const QString macos = target + "/Foo.app/Contents/MacOS";
    QVERIFY(QDir().mkpath(macos));
    // QFile::copy keeps the permissions, so the copy can be run. The updater finds its target from
    // where its program lies, which is why the driver is copied into the bundle.
    QVERIFY(QFile::copy(ZEB_UPDATER_DRIVER, macos + "/updaterDriver"));
    QVERIFY(writeFile(target + "/Foo.app/Contents/Resources/data.txt", "old\n"));
    QVERIFY(writeFile(target + "/keep.txt", "the user's\n"));
    QVERIFY(writeFile(dir.filePath("secret.txt"), "secret\n"));

    // The update: a real tar of a real tree, or a hostile one.
    const QString archivePath = www + "/update.tar.gz";
    if (archive == "good") {
        const QString src = dir.filePath("src");
        QVERIFY(writeFile(src + "/Foo.app/Contents/Resources/data.txt", "new\n"));
        QVERIFY(writeFile(src + "/Foo.app/Contents/Resources/added.txt", "added\n"));
        // The link is relative and so still points to its neighbour after unpacking. It lets the
        // test check that links arrive as links.
        QVERIFY(QFile::link("Resources", src + "/Foo.app/Contents/Current"));
        const QString error = run("tar", {"-czf", archivePath, "-C", src, "Foo.app"});
        QVERIFY2(error.isEmpty(), qPrintable(error));
    } else {
        const QString error = run(ZEB_PYTHON3, {ZEB_HOSTILE_ARCHIVE, archive, archivePath});
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }
    if (signature == "good")
        QVERIFY(!sign(archivePath, base.filePath("sign.pem")).isEmpty());
    else if (signature == "foreign")
        QVERIFY(!sign(archivePath, base.filePath("foreign.pem")).isEmpty());
    else if (signature == "wrong")
        QVERIFY(writeFile(archivePath + ".sig", QByteArray(64, 'w')));
    // The rows for failing archives ask for /404/update.tar.gz and the like, so the same pair of
    // files is laid under each of these names as well.
    if (QFile::exists(archivePath + ".sig")) {
        for (const char *how : {"404", "500", "redirect", "cut"}) {
            QVERIFY(writeFile(www + "/" + how + "/update.tar.gz", readFile(archivePath)));
            QVERIFY(writeFile(www + "/" + how + "/update.tar.gz.sig", readFile(archivePath + ".sig")));
        }
    }

    httpsServer server;
    const QString cert = trusted ? "trusted" : "untrusted";
    QVERIFY(server.start(www, certPath(cert), keyPath(cert), dir.filePath("server.log")));
    const QString host = QStringLiteral("127.0.0.1:%1").arg(server.port);
    // QFETCH makes local copies, so replacing the placeholders here does not change the table.
    QVERIFY(writeFile(www + "/version.xml", versionXml.replace("{base}", "https://" + host)
                                               .replace("{plain}", "http://" + host).toUtf8()));
    // "http:/version.xml" is the table's own mark for a plain address: the first 5 characters are
    // dropped and "/version.xml" is put behind the host. Plain and encrypted addresses name the
    // same port.
    const QString versionUrl = versionPath.startsWith("http:")
        ? "http://" + host + versionPath.mid(5)
        : "https://" + host + versionPath;

    // --ca names the trusted certificate in every row, even when the server presents the other
    // one.
    QStringList args = {versionUrl, "--ca", certPath("trusted"), "--app-version", appVersion};
    if (tar == "slow")
        args << "--tar-timeout" << "1500";
    if (key == "pem") {
        args << "--key" << base.filePath("sign.pub.pem");
    } else if (key == "raw") {
        QProcess der;
        der.start(ZEB_OPENSSL, {"pkey", "-pubin", "-in", base.filePath("sign.pub.pem"), "-outform", "DER"});
        QVERIFY(der.waitForFinished(30000));
        // The DER form of an Ed25519 public key is a fixed prefix followed by the 32 bytes of the
        // key, so the last 32 bytes are the raw key.
        QVERIFY(writeFile(dir.filePath("raw.key"), der.readAllStandardOutput().right(32)));
        args << "--key" << dir.filePath("raw.key");
    }

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TMPDIR", tmp);
    env.insert("ZEB_TEST_TAR_PID", dir.filePath("tar.pid"));
    // Logging rules from the caller's environment could silence the very messages the test reads,
    // and a proxy set there could lead requests away from the local server.
    env.remove("QT_LOGGING_RULES");
    for (const char *proxy : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
        env.remove(proxy);
    if (tar != "real")
        env.insert("PATH", base.filePath(tar) + ":" + env.value("PATH"));

    // Taken after everything in target is in place and before the driver starts, so that any
    // difference later is the driver's doing.
    const QStringList before = tree(target);
    QProcess driver;
    driver.setProcessEnvironment(env);
    driver.start(inBundle ? macos + "/updaterDriver" : QStringLiteral(ZEB_UPDATER_DRIVER), args);
    QVERIFY(driver.waitForStarted());
    // Both answers are sent before any question is asked and wait in the pipe. Closing the channel
    // gives the driver an end of input, so a further question cannot keep it waiting.
    driver.write(answers);
    driver.closeWriteChannel();
    QVERIFY(driver.waitForFinished(60000));
    const QString messages = QString::fromLocal8Bit(driver.readAllStandardError());
    QCOMPARE(driver.exitStatus(), QProcess::NormalExit);
    // The driver ends with 0 for refused and failed updates too. The outcome therefore has to be
    // read from the messages and from the files.
    QCOMPARE(driver.exitCode(), 0);

    for (const QString &text : said)
        QVERIFY2(messages.contains(text), qPrintable(QStringLiteral("missing \"%1\" in:\n%2").arg(text, messages)));
    if (!said.contains("Updates have been installed successfully"))
        QVERIFY2(!messages.contains("Updates have been installed successfully"), qPrintable(messages));
    if (!said.contains("Download completed, would you like to install ?"))
        QVERIFY2(!messages.contains("Download completed"), qPrintable(messages));
    // The lists must be equal, so a request too many fails the test just as one too few. The full
    // log goes into the failure text because it also shows lines that are not requests.
    QStringList seen = server.requests();
    if (QByteArray(QTest::currentDataTag()) == "archive cut") {
        // Qt may drop the signature's request queued behind the cut one.
        seen.removeAll("GET /cut/update.tar.gz.sig");
        // Taking the entry from both lists lets the row pass whether or not the request was sent.
        requests.removeAll("GET /cut/update.tar.gz.sig");
    }
    QVERIFY2(seen == requests, qPrintable(server.lines().join(", ") + "\n" + messages));
    // Compares the whole log and not just the requests, so that even a contact that led to no
    // request would show.
    if (versionPath.startsWith("http:"))
        QCOMPARE(server.lines(), QStringList());

    const QStringList after = tree(target);
    if (installed) {
        QCOMPARE(readFile(target + "/Foo.app/Contents/Resources/data.txt"), QByteArray("new\n"));
        // Read through the link Current, so this needs both the new file and a working link.
        QCOMPARE(readFile(target + "/Foo.app/Contents/Current/added.txt"), QByteArray("added\n"));
        QCOMPARE(QFileInfo(target + "/Foo.app/Contents/Current").symLinkTarget(),
                 QFileInfo(target + "/Foo.app/Contents/Resources").absoluteFilePath());
        QCOMPARE(readFile(target + "/keep.txt"), QByteArray("the user's\n"));
        // Names with .zebUpdate- belong to the updater's work in the target and must be gone after
        // a success. For a failed update the comparison with the earlier picture covers them.
        QVERIFY(after.filter(".zebUpdate-").isEmpty());
    } else {
        QCOMPARE(after, before);
    }
    // secret.txt and any file named evil lie outside target, where an entry that climbs out would
    // land. They are checked in every row, not just in the hostile ones.
    QCOMPARE(readFile(dir.filePath("secret.txt")), QByteArray("secret\n"));
    QCOMPARE(tree(www).filter("evil"), QStringList());
    QCOMPARE(QDir(dir.path()).entryList({"evil*"}), QStringList());
    // The temporary stores went with the updater.
    QCOMPARE(tree(tmp), QStringList());
    if (tar == "slow") {
        const int pid = readFile(dir.filePath("tar.pid")).trimmed().toInt();
        QVERIFY(pid > 0);
        // Signal 0 sends nothing and just asks whether the process exists, so a failing call is
        // the wanted result here.
        QVERIFY2(::kill(pid, 0) != 0, "the stand-in tar is still running");
    }
}

void tst_zebUpdater::updaterGoneBeforeTheReply()
{
    // The application drops its updater at once: the update still runs to
    // its end, and its temporary files go once it has.
    QTemporaryDir dir;
    const QString www = dir.filePath("www");
    const QString target = dir.filePath("target");
    const QString macos = target + "/Foo.app/Contents/MacOS";
    QVERIFY(QDir().mkpath(macos) && QDir().mkpath(www) && QDir().mkpath(dir.filePath("tmp")));
    QVERIFY(QFile::copy(ZEB_UPDATER_DRIVER, macos + "/updaterDriver"));
    QVERIFY(writeFile(dir.filePath("src/Foo.app/Contents/Resources/data.txt"), "new\n"));
    QCOMPARE(run("tar", {"-czf", www + "/update.tar.gz", "-C", dir.filePath("src"), "Foo.app"}), QString());
    QVERIFY(!sign(www + "/update.tar.gz", base.filePath("sign.pem")).isEmpty());

    httpsServer server;
    QVERIFY(server.start(www, certPath("trusted"), keyPath("trusted"), dir.filePath("server.log")));
    const QString url = QStringLiteral("https://127.0.0.1:%1").arg(server.port);
    QVERIFY(writeFile(www + "/version.xml", QStringLiteral("<u version=\"2\">%1/update.tar.gz</u>").arg(url).toUtf8()));

    QProcess driver;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TMPDIR", dir.filePath("tmp"));
    driver.setProcessEnvironment(env);
    // --orphan makes the driver drop its updater. Both answers are still sent, because the
    // questions come later than that.
    driver.start(macos + "/updaterDriver", {url + "/version.xml", "--ca", certPath("trusted"), "--app-version", "1",
                                            "--key", base.filePath("sign.pub.pem"), "--orphan"});
    driver.write("y\ny\n");
    driver.closeWriteChannel();
    QVERIFY(driver.waitForFinished(60000));
    const QString messages = QString::fromLocal8Bit(driver.readAllStandardError());
    QVERIFY2(messages.contains("Updates have been installed successfully"), qPrintable(messages));
    QCOMPARE(readFile(target + "/Foo.app/Contents/Resources/data.txt"), QByteArray("new\n"));
    QCOMPARE(tree(dir.filePath("tmp")), QStringList());
}

void tst_zebUpdater::quitWhileWaiting()
{
    // The application quits while the version file is still on its way:
    // nothing is asked, nothing stays behind.
    QTemporaryDir dir;
    QVERIFY(QDir().mkpath(dir.filePath("www")) && QDir().mkpath(dir.filePath("tmp")));
    QVERIFY(writeFile(dir.filePath("www/version.xml"), "<u version=\"2\">https://127.0.0.1:1/u.tar.gz</u>"));
    httpsServer server;
    QVERIFY(server.start(dir.filePath("www"), certPath("trusted"), keyPath("trusted"), dir.filePath("server.log")));
    // "kept" is just a label for the run without an extra argument; "--orphan" is passed on as it
    // is. Both runs use the same server and temporary folder, so the second also starts from a
    // folder the first left empty.
    for (const char *mode : {"kept", "--orphan"}) {
        QProcess driver;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TMPDIR", dir.filePath("tmp"));
        driver.setProcessEnvironment(env);
        QStringList args = {QStringLiteral("https://127.0.0.1:%1/slow/version.xml").arg(server.port), "--ca",
                            certPath("trusted"), "--app-version", "1", "--quit-after", "300"};
        if (QByteArray(mode) == "--orphan")
            args << mode;
        driver.start(ZEB_UPDATER_DRIVER, args);
        // No answers are written. The address in the version file is never used, since the run
        // ends before the offer is announced.
        driver.closeWriteChannel();
        QVERIFY(driver.waitForFinished(60000));
        QCOMPARE(driver.exitStatus(), QProcess::NormalExit);
        QCOMPARE(driver.exitCode(), 0);
        QVERIFY(!driver.readAllStandardError().contains("Updates are available"));
        QCOMPARE(tree(dir.filePath("tmp")), QStringList());
    }
}

void tst_zebUpdater::noTemporaryFolder()
{
    // No private store can be made: the version file is not read and the
    // archive never requested.
    QTemporaryDir dir;
    QVERIFY(QDir().mkpath(dir.filePath("www")));
    httpsServer server;
    QVERIFY(server.start(dir.filePath("www"), certPath("trusted"), keyPath("trusted"), dir.filePath("server.log")));
    const QString url = QStringLiteral("https://127.0.0.1:%1").arg(server.port);
    QVERIFY(writeFile(dir.filePath("www/version.xml"), QStringLiteral("<u version=\"2\">%1/u.tar.gz</u>").arg(url).toUtf8()));
    QProcess driver;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A file where the temporary folder should be (as root, no folder
    // refuses to be written).
    QVERIFY(writeFile(dir.filePath("not-a-folder"), "x"));
    env.insert("TMPDIR", dir.filePath("not-a-folder"));
    driver.setProcessEnvironment(env);
    // The offer is newer and both answers would be yes, so the temporary folder is the one thing
    // that can stop this update.
    driver.start(ZEB_UPDATER_DRIVER, {url + "/version.xml", "--ca", certPath("trusted"), "--app-version", "1"});
    driver.write("y\ny\n");
    driver.closeWriteChannel();
    QVERIFY(driver.waitForFinished(60000));
    const QString messages = QString::fromLocal8Bit(driver.readAllStandardError());
    // The match is exact, with two spaces between "file" and "for".
    QVERIFY2(messages.contains("Unable to open config file  for writing."), qPrintable(messages));
    QVERIFY2(!messages.contains("Updates are available"), qPrintable(messages));
    // One request shows that the version file was asked for and that the run went no further.
    QCOMPARE(server.requests(), QStringList{"GET /version.xml"});
}

// Publishes src as a signed update and runs the bundle's driver in dir/target
// with both answers yes, through the runAs command when one is given;
// returns its messages.
QString tst_zebUpdater::installTree(const QString &dir, const QString &src, const QStringList &runAs)
{
    // The caller must have put the bundle and its driver into dir/target already. Failures of the
    // preparation come back as text in angle brackets, which contains none of the messages the
    // callers look for, so their checks fail and print it.
    const QString www = dir + "/www";
    QDir().mkpath(www);
    QDir().mkpath(dir + "/tmp");
    // Packs "." and not "Foo.app" as update() does, so the entry names begin with "./" and the
    // updater meets that form too.
    if (!run("tar", {"-czf", www + "/update.tar.gz", "-C", src, "."}).isEmpty()
        || sign(www + "/update.tar.gz", base.filePath("sign.pem")).isEmpty())
        return "<no archive>";
    httpsServer server;
    if (!server.start(www, certPath("trusted"), keyPath("trusted"), dir + "/server.log"))
        return "<no server>";
    const QString url = QStringLiteral("https://127.0.0.1:%1").arg(server.port);
    writeFile(www + "/version.xml", QStringLiteral("<u version=\"2\">%1/update.tar.gz</u>").arg(url).toUtf8());
    QProcess driver;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TMPDIR", dir + "/tmp");
    driver.setProcessEnvironment(env);
    // The driver may run as another user: it reads the certificate and the
    // key from copies of its own, and loads this build's libraries from
    // copies too, since the build tree may lie in a folder only its owner
    // can enter (root's home, a mktemp -d folder).
    QFile::remove(dir + "/ca.pem");
    QFile::remove(dir + "/key.pem");
    if (!QFile::copy(certPath("trusted"), dir + "/ca.pem") || !QFile::copy(base.filePath("sign.pub.pem"), dir + "/key.pem")
        || !QFile::setPermissions(dir + "/ca.pem", QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther)
        || !QFile::setPermissions(dir + "/key.pem", QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther))
        return "<no key>";
    // The program comes first in the list. It is then either started itself or, behind runAs,
    // becomes the last part of a command such as "setpriv ... -- updaterDriver <address> ...".
    const QStringList args = {dir + "/target/Foo.app/Contents/MacOS/updaterDriver", url + "/version.xml", "--ca",
                              dir + "/ca.pem", "--app-version", "1", "--key", dir + "/key.pem"};
    if (!runAs.isEmpty()) {
        const QString libraries = dir + "/lib";
        const QString fault = copyBuildLibraries(args.first(), libraries);
        if (!fault.isEmpty())
            return "<no libraries: " + fault + ">";
        const QString searched = env.value("LD_LIBRARY_PATH");
        // The copies come first, so they are found before other libraries of the same name. An
        // empty old value is left out together with its colon, because the loader reads an empty
        // part as the current folder.
        env.insert("LD_LIBRARY_PATH", searched.isEmpty() ? libraries : libraries + ':' + searched);
        // The process keeps its own copy of the environment from the earlier call, so the added
        // variable has to be set again.
        driver.setProcessEnvironment(env);
    }
    if (runAs.isEmpty())
        driver.start(args.first(), args.mid(1));
    else
        driver.start(runAs.first(), runAs.mid(1) + args);
    driver.write("y\ny\n");
    driver.closeWriteChannel();
    // This is also the result when the driver cannot be started at all.
    if (!driver.waitForFinished(60000))
        return "<driver hangs>";
    return QString::fromLocal8Bit(driver.readAllStandardError());
}

// The update brings Foo.app/Contents/Resources, and each row has something else lying at that
// place. A link or a file gives way to the new folder, but a folder with contents is not given up
// for a file.
void tst_zebUpdater::overWhatIsThere_data()
{
    QTest::addColumn<QString>("present"); // what the target holds at Foo.app/Contents/Resources
    QTest::addColumn<bool>("installed");
    QTest::newRow("a folder: merged") << "folder" << true;
    QTest::newRow("a link to a folder outside: replaced, not followed") << "link" << true;
    QTest::newRow("a file: replaced by the folder") << "file" << true;
    QTest::newRow("a folder where the update has a file: refused") << "folder-for-file" << false;
}

void tst_zebUpdater::overWhatIsThere()
{
    QFETCH(QString, present);
    QFETCH(bool, installed);
    QTemporaryDir dir;
    const QString contents = dir.filePath("target/Foo.app/Contents");
    QVERIFY(QDir().mkpath(contents + "/MacOS"));
    QVERIFY(QFile::copy(ZEB_UPDATER_DRIVER, contents + "/MacOS/updaterDriver"));
    // Has the same name as the file in the update. If the link were followed, "new" would be
    // written over it.
    QVERIFY(writeFile(dir.filePath("outside/data.txt"), "outside\n"));
    if (present == "folder" || present == "folder-for-file")
        QVERIFY(writeFile(contents + "/Resources/old.txt", "old\n"));
    else if (present == "link")
        QVERIFY(QFile::link(dir.filePath("outside"), contents + "/Resources"));
    else
        QVERIFY(writeFile(contents + "/Resources", "a file\n"));

    const QString src = dir.filePath("src");
    if (present == "folder-for-file")
        QVERIFY(writeFile(src + "/Foo.app/Contents/Resources", "now a file\n"));
    else
        QVERIFY(writeFile(src + "/Foo.app/Contents/Resources/data.txt", "new\n"));
    // Info.plist collides with nothing. It shows that the rest of the update arrives, and in the
    // refused row that nothing of it stays behind.
    QVERIFY(writeFile(src + "/Foo.app/Contents/Info.plist", "plist\n"));

    const QStringList before = tree(dir.filePath("target"));
    const QString messages = installTree(dir.path(), src);
    QCOMPARE(messages.contains("Updates have been installed successfully"), installed);
    QCOMPARE(readFile(dir.filePath("outside/data.txt")), QByteArray("outside\n"));
    // One entry means that data.txt is still alone there, so the update added nothing outside the
    // target.
    QCOMPARE(tree(dir.filePath("outside")).size(), 1);
    if (!installed) {
        QVERIFY2(messages.contains("would replace the folder"), qPrintable(messages));
        QCOMPARE(tree(dir.filePath("target")), before);
        return;
    }
    QVERIFY(!QFileInfo(contents + "/Resources").isSymLink());
    QCOMPARE(readFile(contents + "/Resources/data.txt"), QByteArray("new\n"));
    QCOMPARE(readFile(contents + "/Info.plist"), QByteArray("plist\n"));
    // old.txt exists just when the folder was merged; in the other installed rows there was never
    // such a file, and none may appear.
    QCOMPARE(QFileInfo::exists(contents + "/Resources/old.txt"), present == "folder");
    QVERIFY(tree(dir.filePath("target")).filter(".zebUpdate-").isEmpty());
    QCOMPARE(tree(dir.filePath("tmp")), QStringList());
}

// Hands the tree below path to the user and group.
static bool giveTo(const QString &path, uid_t uid, gid_t gid)
{
    // lchown changes a link itself and not what it points to, so nothing outside the tree changes
    // hands. The folder itself comes first, since the iterator lists only what lies below it. When
    // the user already owns the tree, this changes nothing and is allowed without privileges.
    if (::lchown(QFile::encodeName(path).constData(), uid, gid) != 0)
        return false;
    QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        if (::lchown(QFile::encodeName(it.next()).constData(), uid, gid) != 0)
            return false;
    }
    return true;
}

// Unlike the mode given when a folder is made, this one is not reduced by the umask.
static bool setMode(const QString &path, mode_t mode)
{
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

// Moving a file needs write permission in the folder it leaves and in the one it enters, so each
// side gets a row. The last row uses the same files with nothing locked and shows that the
// failures come from the locked folder.
void tst_zebUpdater::failedMoveLeavesTheOldTree_data()
{
    QTest::addColumn<QString>("readOnly"); // where a folder refuses the move: "update", "target" or nowhere
    QTest::newRow("read-only folder in the update") << "update";
    QTest::newRow("read-only folder in the target") << "target";
    QTest::newRow("nothing read-only: installed") << "";
}

// A move that fails part-way (a folder the user may not write) leaves the
// target wholly old: what was moved already goes back. Permissions only hold
// for an unprivileged user, so as root the updater runs as nobody.
void tst_zebUpdater::failedMoveLeavesTheOldTree()
{
    QFETCH(QString, readOnly);
    QStringList runAs;
    // File access goes by the effective user, so this is the one that tells whether permissions
    // hold.
    uid_t uid = ::geteuid();
    gid_t gid = ::getegid();
    if (uid == 0) {
        const QString setpriv = QStandardPaths::findExecutable("setpriv");
        const passwd *nobody = ::getpwnam("nobody");
        if (setpriv.isEmpty() || !nobody)
            QSKIP("running as root without setpriv or the user nobody: no folder refuses root");
        // getpwnam returns memory that later calls may overwrite, so both numbers are copied at
        // once.
        uid = nobody->pw_uid;
        gid = nobody->pw_gid;
        // --clear-groups drops root's other groups, through which the driver could keep access
        // that nobody does not have. Everything after "--" is the command to run.
        runAs = QStringList{setpriv, QStringLiteral("--reuid=%1").arg(uid), QStringLiteral("--regid=%1").arg(gid),
                            "--clear-groups", "--"};
    }

    // The user the driver runs as must reach the folder: below /tmp, not
    // below a TMPDIR that may be private.
    QTemporaryDir dir(runAs.isEmpty() ? QDir::tempPath() + "/tst_zebUpdater-XXXXXX"
                                      : QStringLiteral("/tmp/tst_zebUpdater-XXXXXX"));
    QVERIFY(dir.isValid());
    // QTemporaryDir makes its folder for the owner alone, which would shut out the user nobody.
    QVERIFY(setMode(dir.path(), 0755));
    if (!runAs.isEmpty()) {
        // Walks from the parent of the test folder up to the root, for example /tmp and then /,
        // because a user needs the execute bit on each folder along a path. The root is tested
        // too, since the loop ends only after its check.
        for (QFileInfo up(QFileInfo(dir.path()).canonicalPath()); ; up.setFile(up.path())) {
            struct stat st;
            if (::stat(QFile::encodeName(up.filePath()).constData(), &st) != 0 || !(st.st_mode & S_IXOTH))
                QSKIP(qPrintable("the user nobody cannot enter " + up.filePath() + ", so no unprivileged run is possible"));
            if (up.isRoot())
                break;
        }
    }
    const QString contents = dir.filePath("target/Foo.app/Contents");
    const QString src = dir.filePath("src");
    QVERIFY(QDir().mkpath(contents + "/MacOS"));
    QVERIFY(QFile::copy(ZEB_UPDATER_DRIVER, contents + "/MacOS/updaterDriver"));
    // Twenty files beside the folder that refuses, ten in it: some of them
    // move before the refusal, whatever order the folder lists them in.
    for (int i = 0; i < 20; ++i) {
        // Pads the number to two digits, so the names run from c00.txt to c19.txt.
        const QString name = QStringLiteral("/Foo.app/Contents/c%1.txt").arg(i, 2, 10, QChar('0'));
        QVERIFY(writeFile(dir.filePath("target") + name, "old\n"));
        QVERIFY(writeFile(src + name, "new\n"));
    }
    for (int i = 0; i < 10; ++i) {
        const QString name = QStringLiteral("/Foo.app/Contents/Locked/l%1.txt").arg(i);
        QVERIFY(writeFile(dir.filePath("target") + name, "old\n"));
        QVERIFY(writeFile(src + name, "new\n"));
    }
    // Has no counterpart in the target. After a failed move it must be gone again, which putting
    // back old files alone would not achieve.
    QVERIFY(writeFile(src + "/Foo.app/Contents/Resources/added.txt", "added\n"));
    QVERIFY(QDir().mkpath(dir.filePath("tmp")));
    // The driver's user must own the target to replace files in it, and the temporary folder to
    // work there. This comes before the folders are locked.
    QVERIFY(giveTo(dir.filePath("target"), uid, gid));
    QVERIFY(giveTo(dir.filePath("tmp"), uid, gid));
    // Locked after its files are written, since an unprivileged user could not write them
    // afterwards. In the update, tar records the mode and the unpacked folder becomes read-only;
    // in the target, the installed folder itself refuses.
    if (readOnly == "update")
        QVERIFY(setMode(src + "/Foo.app/Contents/Locked", 0555));
    else if (readOnly == "target")
        QVERIFY(setMode(contents + "/Locked", 0555));

    const QStringList before = tree(dir.filePath("target"));
    const QString messages = installTree(dir.path(), src, runAs);
    // Writable again, so that the temporary folder can go.
    setMode(contents + "/Locked", 0755);
    // Both modes are restored before the checks, because a failing check returns at once and would
    // skip this. The picture of the target holds no modes, so the change does not disturb the
    // comparison with the earlier one.
    setMode(src + "/Foo.app/Contents/Locked", 0755);
    const QStringList after = tree(dir.filePath("target"));
    if (readOnly.isEmpty()) {
        QVERIFY2(messages.contains("Updates have been installed successfully"), qPrintable(messages));
        QCOMPARE(readFile(contents + "/c07.txt"), QByteArray("new\n"));
        QCOMPARE(readFile(contents + "/Locked/l3.txt"), QByteArray("new\n"));
        QCOMPARE(readFile(contents + "/Resources/added.txt"), QByteArray("added\n"));
        QVERIFY(after.filter(".zebUpdate-").isEmpty());
        // Searches for the digest of "old": none of the 30 replaced files may still have its
        // former content.
        QVERIFY(after.filter(QCryptographicHash::hash("old\n", QCryptographicHash::Md5).toHex()).isEmpty());
    } else {
        QVERIFY2(messages.contains("unable to install the update - cannot move"), qPrintable(messages));
        QVERIFY2(!messages.contains("Updates have been installed successfully"), qPrintable(messages));
        QVERIFY2(!messages.contains("could not be undone"), qPrintable(messages));
        // The same names with the same digests as before: files already moved are back, and
        // neither added.txt nor a working folder of the updater is left.
        QCOMPARE(after, before);
    }
    QCOMPARE(tree(dir.filePath("tmp")), QStringList());
}

// Runs the tests with a QCoreApplication, which needs no display. The moc output has to be
// included after it because the class with Q_OBJECT is declared in a source file and not in a
// header.
QTEST_GUILESS_MAIN(tst_zebUpdater)
#include "tst_zebUpdater.moc"
