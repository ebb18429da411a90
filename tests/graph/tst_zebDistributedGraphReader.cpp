/*
 * Checks that METIS and Matrix Market graphs, plain or gzipped, become the expected offset,
 * neighbour and value arrays, and that bad input gives a named error and an empty reader. Small
 * texts are parsed from memory; fixtures, writer output and generated gzip files go through
 * readFile(). The larger cases build their own input: long lines and blank filler for the memory
 * limit, millions of bad ids for the warning limit, and one text cut into several gzip members.
 * Those last results are compared with the same text read from a single member.
 */
#include <zebDistributedGraphReader.h>
#include <zebDistributedGraphWriter.h>
#include <zebIOCompressor.h>

#include <QLocale>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <vector>

#include <sys/resource.h>
#include <zlib.h>

using Ids = QVector<qlonglong>;
using Reader = zebDistributedGraphReader;

// The reader hands out std::vector, while the data rows hold QVector, which Qt Test can carry in a
// column; this copy lets QCOMPARE see two values of one type.
static Ids ids(const std::vector<qlonglong> &v)
{
    return Ids(v.begin(), v.end());
}

// The name passed last stands in for a file name and begins the error text, which malformed()
// checks.
static bool parse(Reader &r, const QByteArray &text, int format, bool values = false)
{
    return r.parse(text.constData(), text.size(), format, values, QStringLiteral("memory.graph"));
}

// Qt Test runs the private slots in the order declared here, and a slot whose name ends in _data
// fills the table for the slot of the same name without it.
class tst_zebDistributedGraphReader : public QObject
{
    Q_OBJECT

private slots:
    void metis_data();
    void metis();
    void matrixMarket();
    void malformed_data();
    void malformed();
    void fixturesAgree();
    void missingFile();
    void localeUntouched();
    void writerRoundTrip();
    void graphchkAcceptsOurFiles();
    void hostileFiles_data();
    void hostileFiles();
    void droppedIdsAreCounted();
    void gzipMembers_data();
    void gzipMembers();
};

// The expected arrays are compressed rows: the neighbours of vertex v lie from offsets[v] up to,
// but not including, offsets[v + 1]. Ids count from 1 in the file and from 0 in the arrays. In the
// first row the lines "2", "1 3" and "2" hold 1, 2 and 1 ids, so offsets are 0, 1, 3, 4 and
// neighbours 1, 0, 2, 1.
void tst_zebDistributedGraphReader::metis_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("format");
    QTest::addColumn<Ids>("offsets");
    QTest::addColumn<Ids>("neighbours");

    QTest::newRow("undirected, 3 vertices 2 edges") << QByteArray("3 2\n2\n1 3\n2\n") << int(Reader::UndirectedMetis)
                                                    << Ids{0, 1, 3, 4} << Ids{1, 0, 2, 1};
    // A directed header counts the entries themselves, here 4. An undirected one counts edges, and
    // an edge is listed at both its ends, so "3 2" above also stands for 4 entries.
    QTest::newRow("directed, 3 vertices 4 entries") << QByteArray("3 4\n2 3\n3\n1\n") << int(Reader::DirectedMetis)
                                                    << Ids{0, 2, 3, 4} << Ids{1, 2, 2, 0};
    // Comment lines do not use up a vertex, whether they start with % or #, and blank lines after
    // the last vertex are no extra vertices. The third header field, 0, means no weights.
    QTest::newRow("comments, CRLF, tabs, trailing blank lines")
        << QByteArray("% made by hand\r\n3 2 0\r\n# vertex 1\r\n2\t\r\n  1   3 \r\n2\r\n\r\n\r\n") << int(Reader::UndirectedMetis)
        << Ids{0, 1, 3, 4} << Ids{1, 0, 2, 1};
    // Before the last vertex a blank line does count: the third of these four vertices gets an
    // empty range, seen as the repeated 3 in the offsets.
    QTest::newRow("an empty line is a vertex without neighbours")
        << QByteArray("4 2\n2\n1 4\n\n2\n") << int(Reader::UndirectedMetis)
        << Ids{0, 1, 3, 3, 4} << Ids{1, 0, 3, 1};
    QTest::newRow("file order kept") << QByteArray("3 3\n3 2\n1 3\n2 1\n") << int(Reader::UndirectedMetis)
                                     << Ids{0, 2, 4, 6} << Ids{2, 1, 0, 2, 1, 0};
    // A bad id is reported and dropped; the count covers the kept ids only.
    QTest::newRow("ids 0 and n + 1 dropped") << QByteArray("3 3\n2 0\n1 3\n2 4\n") << int(Reader::UndirectedMetis)
                                             << Ids{0, 1, 3, 4} << Ids{1, 0, 2, 1};
}

void tst_zebDistributedGraphReader::metis()
{
    QFETCH(QByteArray, text);
    QFETCH(int, format);
    QFETCH(Ids, offsets);
    QFETCH(Ids, neighbours);
    // The warning gives the id as written and then the vertex counted from 0: "4 2" is id 4 on the
    // third vertex line. ignoreMessage() has to come before the parse, and the test fails if an
    // announced warning does not appear.
    if (QByteArray(QTest::currentDataTag()).startsWith("ids 0")) {
        QTest::ignoreMessage(QtWarningMsg, "bad vertice id in graph for edge 0 0");
        QTest::ignoreMessage(QtWarningMsg, "bad vertice id in graph for edge 4 2");
    }
    Reader r;
    QVERIFY2(parse(r, text, format), qPrintable(r.errorString()));
    QCOMPARE(r.vertexCount(), qlonglong(offsets.size() - 1));
    QCOMPARE(ids(r.offsets()), offsets);
    QCOMPARE(ids(r.neighbours()), neighbours);
    QCOMPARE(r.entryCount(), qlonglong(neighbours.size()));
}

void tst_zebDistributedGraphReader::matrixMarket()
{
    // The first row is written with column 2 before column 1. The reader sorts a row by column and
    // moves the values along, so -1.5 comes before 2.75. The 1e1 in the last row shows that
    // exponents are read, as 10.
    const QByteArray text("%%MatrixMarket matrix coordinate real general\n% a comment\n%another\n3 3 4\n"
                          "1 2 2.75\n1 1 -1.5\n2 3 3\n3 1 1e1\n");
    Reader r;
    QVERIFY2(parse(r, text, Reader::MatrixMarketCoordinate, true), qPrintable(r.errorString()));
    QCOMPARE(ids(r.offsets()), (Ids{0, 2, 3, 4}));
    QCOMPARE(ids(r.neighbours()), (Ids{0, 1, 2, 0}));
    QCOMPARE(r.values(), (std::vector<double>{-1.5, 2.75, 3, 10}));
    QVERIFY(!r.integerValues());

    // Equal columns keep their file order, with their values.
    const QByteArray ints("%%MatrixMarket matrix coordinate integer general\n2 2 3\n1 2 7\n1 2 8\n2 1 -9\n");
    // The same reader is used again, so this also shows that a new parse replaces the earlier
    // result instead of adding to it.
    QVERIFY(parse(r, ints, Reader::MatrixMarketCoordinate, true));
    QCOMPARE(ids(r.neighbours()), (Ids{1, 1, 0}));
    QCOMPARE(r.values(), (std::vector<double>{7, 8, -9}));
    QVERIFY(r.integerValues());
}

// The error column holds a piece of the expected message, not the whole of it. Where a piece names
// a line, comment and banner lines are counted too, starting from 1.
void tst_zebDistributedGraphReader::malformed_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("error");

    const int metis = Reader::UndirectedMetis;
    const int mm = Reader::MatrixMarketCoordinate;
    QTest::newRow("vertex count 0") << QByteArray("0 10\n") << metis << "line 1: no usable vertex count";
    QTest::newRow("edge count 0") << QByteArray("10 0\n") << metis << "line 1: no usable edge count";
    QTest::newRow("header of one field") << QByteArray("3\n2\n1\n") << metis << "line 1: no usable edge count";
    QTest::newRow("empty file") << QByteArray() << metis << "no usable vertex count";
    QTest::newRow("weights") << QByteArray("2 1 11\n1 2 1\n1 1 1\n") << metis << "weights (format 11)";
    QTest::newRow("more lines than vertices") << QByteArray("2 1\n2\n1\n1\n") << metis << "line 4: more vertex lines";
    QTest::newRow("fewer lines than vertices") << QByteArray("3 1\n2\n1\n") << metis << "announces 3 vertices, the file holds 2";
    QTest::newRow("more entries than edges") << QByteArray("3 1\n2 3\n1\n1\n") << metis << "line 3: more neighbour entries";
    // Three edges ask for 6 entries and the file has 2. The blank third line is a vertex, so the
    // vertex count is right and the entry count is what fails.
    QTest::newRow("fewer entries than edges") << QByteArray("3 3\n2\n1\n\n") << metis << "announces 6 neighbour entries";
    QTest::newRow("not a number") << QByteArray("2 1\n2x\n1\n") << metis << "line 2: \"2x\" is not a vertex id";
    // The sizes in the header must be refused by themselves, before they are used to reserve
    // memory for a file of two short lines.
    QTest::newRow("huge header") << QByteArray("999999999999999 9999999999999\n1\n") << metis << "graph size out of range";
    QTest::newRow("unknown format") << QByteArray("2 1\n2\n1\n") << 7 << "format 7 unknown";

    const QByteArray head("%%MatrixMarket matrix coordinate real general\n");
    QTest::newRow("array") << QByteArray("%%MatrixMarket matrix array real general\n1 1\n") << mm << "not a matrix coordinate";
    QTest::newRow("not a matrix") << QByteArray("%%MatrixMarket vector coordinate real general\n") << mm << "not a matrix coordinate";
    QTest::newRow("short header") << QByteArray("%%MatrixMarket matrix coordinate\n") << mm << "not a matrix coordinate";
    QTest::newRow("pattern") << QByteArray("%%MatrixMarket matrix coordinate pattern general\n") << mm << "field pattern";
    QTest::newRow("complex") << QByteArray("%%MatrixMarket matrix coordinate complex general\n") << mm << "field complex";
    QTest::newRow("symmetric") << QByteArray("%%MatrixMarket matrix coordinate real symmetric\n") << mm << "symmetry symmetric";
    QTest::newRow("3 x 4") << head + "3 4 1\n1 1 1\n" << mm << "line 2: 3 rows and 4 columns";
    QTest::newRow("rows going down") << head + "4 4 5\n1 1 1\n2 2 1\n3 3 1\n4 1 1\n3 3 1\n" << mm << "line 7: row 3 after row 4";
    // The gap shows as soon as row 3 follows row 1, so this error can name a line. In the next
    // case the missing row is the last one, which is known at the end of the file, and the
    // expected text has no line.
    QTest::newRow("empty row") << head + "3 3 2\n1 1 1\n3 3 1\n" << mm << "line 4: row 2 has no entry";
    QTest::newRow("empty last row") << head + "3 3 2\n1 1 1\n2 3 1\n" << mm << "row 3 has no entry";
    QTest::newRow("column out of range") << head + "2 2 2\n1 3 1\n2 1 1\n" << mm << "line 3: entry (1, 3) outside";
    QTest::newRow("row 0") << head + "2 2 2\n0 1 1\n2 1 1\n" << mm << "line 3: entry (0, 1) outside";
    // 4294967297 is 2^32 + 1. Cut to 32 bits it would become 1, a valid row, so the range check
    // has to see the full number.
    QTest::newRow("beyond 32 bits") << head + "2 2 1\n4294967297 1 1\n" << mm << "outside";
    QTest::newRow("more entries") << head + "2 2 1\n1 1 1\n2 2 1\n" << mm << "line 4: more entries than the 1";
    QTest::newRow("fewer entries") << head + "2 2 3\n1 1 1\n2 2 1\n" << mm << "announces 3 entries, the file holds 2";
    QTest::newRow("junk entry") << head + "2 2 2\n1 x 1\n2 2 1\n" << mm << "line 3: an entry needs a row and a column";
    QTest::newRow("missing value") << head + "2 2 2\n1 1\n2 2 1\n" << mm << "line 3: an entry needs a value";
    QTest::newRow("no size line") << head + "% only comments\n" << mm << "no size line";
}

void tst_zebDistributedGraphReader::malformed()
{
    QFETCH(QByteArray, text);
    QFETCH(int, format);
    QFETCH(QString, error);
    Reader r;
    const bool ok = parse(r, text, format, true);
    QVERIFY(!ok);
    QVERIFY2(r.errorString().contains(error), qPrintable(r.errorString()));
    QVERIFY(r.errorString().startsWith("memory.graph"));
    // A failed parse must leave nothing half read: callers that look at the arrays after an error
    // find them empty, with a vertex count of 0.
    QCOMPARE(r.vertexCount(), 0LL);
    QVERIFY(r.offsets().empty() && r.neighbours().empty());
}

void tst_zebDistributedGraphReader::fixturesAgree()
{
    const QString dir = QStringLiteral(ZEB_GRAPH_FIXTURES);
    Reader metis, metisGz, mm, mmGz;
    QVERIFY(metis.readFile(dir + "/grid12.graph", Reader::UndirectedMetis, false));
    QVERIFY(metisGz.readFile(dir + "/grid12.graph.gz", Reader::UndirectedMetis, false));
    QVERIFY(mm.readFile(dir + "/grid12.mtx", Reader::MatrixMarketCoordinate, true));
    QVERIFY(mmGz.readFile(dir + "/grid12.mtx.gz", Reader::MatrixMarketCoordinate, true));
    QCOMPARE(metis.vertexCount(), 12LL);
    QCOMPARE(metis.entryCount(), 40LL);
    QCOMPARE(metisGz.offsets(), metis.offsets());
    QCOMPARE(metisGz.neighbours(), metis.neighbours());
    QCOMPARE(mmGz.neighbours(), mm.neighbours());
    QCOMPARE(mmGz.values(), mm.values());
    // The Matrix Market rows are sorted; the METIS lines keep file order.
    QCOMPARE(mm.offsets(), metis.offsets());
    // The two formats may list the same neighbours in different orders, so a copy of the METIS
    // range is sorted before it is compared with the Matrix Market row.
    for (qlonglong v = 0; v < 12; ++v) {
        std::vector<qlonglong> a(metis.neighbours().begin() + metis.offsets()[v], metis.neighbours().begin() + metis.offsets()[v + 1]);
        std::sort(a.begin(), a.end());
        std::vector<qlonglong> b(mm.neighbours().begin() + mm.offsets()[v], mm.neighbours().begin() + mm.offsets()[v + 1]);
        QCOMPARE(b, a);
        // The fixture's values are computed from their position, so a value that lost its column
        // while sorting shows up: an entry from vertex 2 to vertex 3, counted from 0, carries
        // 203.75.
        for (qlonglong p = mm.offsets()[v]; p < mm.offsets()[v + 1]; ++p)
            QCOMPARE(mm.values()[p], v * 100 + mm.neighbours()[p] + 0.75);
    }
}

void tst_zebDistributedGraphReader::missingFile()
{
    Reader r;
    // Two warnings are expected for one failed read. The first ends with the current directory,
    // which differs from run to run, so a pattern is matched instead of the full text.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("input file is empty/does not exist \"nowhere.graph\" Current dir is"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("nowhere.graph: no such file"));
    QVERIFY(!r.readFile("nowhere.graph", Reader::UndirectedMetis, false));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("input file is empty/does not exist"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("no such file"));
    QVERIFY(!r.readFile(QString(), Reader::UndirectedMetis, false));
}

void tst_zebDistributedGraphReader::localeUntouched()
{
    const QLocale before;
    // German writes the decimal sign as a comma. The file's 2.5 must still be read with a point,
    // and the reader must not reach that by changing the default locale of the program.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    Reader r;
    QVERIFY(parse(r, "%%MatrixMarket matrix coordinate real general\n1 1 1\n1 1 2.5\n", Reader::MatrixMarketCoordinate, true));
    QCOMPARE(r.values(), std::vector<double>{2.5});
    QCOMPARE(QLocale().language(), QLocale::German);
    QLocale::setDefault(before);
}

void tst_zebDistributedGraphReader::writerRoundTrip()
{
    QTemporaryDir dir;
    const QString dirPath = QStringLiteral(ZEB_GRAPH_FIXTURES);
    Reader fixture;
    QVERIFY(fixture.readFile(dirPath + "/grid12.graph", Reader::UndirectedMetis, false));
    for (const QString name : {"out.graph", "out.graph.gz"}) {
        const QString path = dir.filePath(name);
        QVERIFY(zebDistributedGraphWriter::writeMetis(path, fixture.vertexCount(), fixture.offsets().data(),
                                                      fixture.neighbours().data()));
        Reader back;
        QVERIFY2(back.readFile(path, Reader::UndirectedMetis, false), qPrintable(back.errorString()));
        QCOMPARE(back.offsets(), fixture.offsets());
        QCOMPARE(back.neighbours(), fixture.neighbours());
    }
    // An odd number of entries cannot be an undirected graph.
    const qlonglong offsets[] = {0, 1, 1};
    // Vertex 0 lists vertex 1 but not the other way round, which makes one entry, or half an edge.
    // The writer has to refuse before it creates the file.
    const qlonglong neighbours[] = {1};
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("even number of entries"));
    QVERIFY(!zebDistributedGraphWriter::writeMetis(dir.filePath("odd.graph"), 2, offsets, neighbours));
    QVERIFY(!QFile::exists(dir.filePath("odd.graph")));
}

void tst_zebDistributedGraphReader::graphchkAcceptsOurFiles()
{
    const QString graphchk = QStandardPaths::findExecutable("graphchk");
    // The outside checker is optional, so its absence skips the test instead of failing it.
    if (graphchk.isEmpty())
        QSKIP("graphchk (Debian package metis) is not installed; install it to check our METIS files");
    QTemporaryDir dir;
    Reader fixture;
    QVERIFY(fixture.readFile(QStringLiteral(ZEB_GRAPH_FIXTURES) + "/grid12.graph", Reader::UndirectedMetis, false));
    const QString written = dir.filePath("written.graph");
    QVERIFY(zebDistributedGraphWriter::writeMetis(written, fixture.vertexCount(), fixture.offsets().data(),
                                                  fixture.neighbours().data()));
    // The fixture is checked along with the written file, so a complaint about both points at the
    // graph and a complaint about the second alone points at the writer.
    for (const QString &path : {QStringLiteral(ZEB_GRAPH_FIXTURES) + "/grid12.graph", written}) {
        QProcess p;
        p.start(graphchk, {path});
        QVERIFY(p.waitForFinished(30000));
        const QString out = QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError());
        QVERIFY2(p.exitCode() == 0 && out.contains("The format of the graph is correct"), qPrintable(path + ": " + out));
    }
}

// Peak resident memory of this process so far, in KiB.
static long peakKiB()
{
    rusage usage{};
    // On Linux ru_maxrss is in KiB. It is a high-water mark that does not fall when memory is
    // freed, so the difference of two calls shows growth beyond the earlier peak.
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Writes head, then filler repeated until the text holds inflated bytes, as a
// gzip stream: a file of a few megabytes that inflates to far more.
static bool writeBomb(const QString &path, const QByteArray &head, char filler, qint64 inflated)
{
    QFile file(path);
    zebIOCompressor gzip(&file, 1, 1 << 20);
    gzip.setStreamFormat(zebIOCompressor::GzipStream);
    if (!gzip.open(QIODevice::WriteOnly) || gzip.write(head) != head.size())
        return false;
    const QByteArray block(1 << 20, filler);
    // Whole blocks of 1 MiB are written, so the text ends at or a little past the size asked for:
    // 12 bytes of head and a target of 256 MiB give 256 blocks and 12 bytes too many.
    for (qint64 written = head.size(); written < inflated; written += block.size()) {
        if (gzip.write(block) != block.size())
            return false;
    }
    // Closing finishes the gzip stream and writes what is still buffered, so the file's error
    // state is read after it.
    gzip.close();
    return file.error() == QFile::NoError;
}

void tst_zebDistributedGraphReader::hostileFiles_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<char>("filler");
    QTest::addColumn<qint64>("inflated");
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("error");

    // A whole graph followed by 256 MiB of blank lines: read as it inflates,
    // in the memory of the graph.
    QTest::newRow("256 MiB of blank lines") << QByteArray("3 2\n2\n1 3\n2\n") << '\n' << (qint64(256) << 20)
                                          << int(Reader::UndirectedMetis) << QString();
    // A banner line that never ends, and a vertex line past any real one.
    QTest::newRow("endless banner") << QByteArray("%%MatrixMarket matrix coordinate real general") << ' '
                                    << (qint64(256) << 20) << int(Reader::MatrixMarketCoordinate)
                                    << QStringLiteral("line 1: a line longer than 65536 bytes");
    QTest::newRow("endless header") << QByteArray("3 2") << ' ' << (qint64(64) << 20) << int(Reader::UndirectedMetis)
                                    << QStringLiteral("line 1: a line longer than 65536 bytes");
    QTest::newRow("endless entry line") << QByteArray("%%MatrixMarket matrix coordinate real general\n2 2 2\n1 1 ")
                                        << '0' << (qint64(64) << 20) << int(Reader::MatrixMarketCoordinate)
                                        << QStringLiteral("line 3: a line longer than 65536 bytes");
}

void tst_zebDistributedGraphReader::hostileFiles()
{
    QFETCH(QByteArray, head);
    QFETCH(char, filler);
    QFETCH(qint64, inflated);
    QFETCH(int, format);
    QFETCH(QString, error);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bomb.graph.gz"));
    QVERIFY(writeBomb(path, head, filler, inflated));
    // Proves that the input is of the kind meant: 256 MiB of text must fit in less than 4 MiB on
    // disk.
    QVERIFY(QFileInfo(path).size() < inflated / 64);

    // Taken after the file is written, so that the memory used for compressing belongs to the
    // starting value and not to the reader.
    const long before = peakKiB();
    Reader r;
    if (!error.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(error)));
    const bool ok = r.readFile(path, format, false);
    QCOMPARE(ok, error.isEmpty());
    if (ok) {
        QCOMPARE(r.vertexCount(), 3LL);
        QCOMPARE(ids(r.neighbours()), (Ids{1, 0, 2, 1}));
    } else {
        QVERIFY2(r.errorString().startsWith(path) && r.errorString().contains(error), qPrintable(r.errorString()));
    }
    const long grown = peakKiB() - before;
    // The limit is 32 MiB, an eighth of the largest text here; a reader that first inflated a 256
    // MiB file into memory would go far beyond it.
    QVERIFY2(grown < 32 * 1024, qPrintable(QStringLiteral("%1 KiB more for %2 inflated bytes").arg(grown).arg(inflated)));
}

// Static because a Qt message handler is a plain function pointer: the lambda below can be one
// only while it captures nothing.
static QStringList caughtWarnings;

void tst_zebDistributedGraphReader::droppedIdsAreCounted()
{
    // Vertex 1 lists its neighbour and four million ids out of range; each is
    // an entry of the header's count, dropped with a warning.
    const int bad = 4 * 1000 * 1000;
    // The directed header counts entries: the four million bad ids, the 2 that opens the first
    // line and the 1 on the second line. With two vertices, an id of 9 is out of range.
    QByteArray text = "2 " + QByteArray::number(bad + 2) + "\n2";
    text.reserve(text.size() + bad * 2 + 8);
    for (int i = 0; i < bad; ++i)
        text += " 9";
    text += "\n1\n";
    caughtWarnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &m) {
        if (type == QtWarningMsg)
            caughtWarnings << m;
    });
    Reader r;
    const bool ok = parse(r, text, Reader::DirectedMetis);
    // The old handler goes back before the first check, since a failing check returns from the
    // function at once and would leave the lambda installed.
    qInstallMessageHandler(previous);
    QVERIFY2(ok, qPrintable(r.errorString()));
    QCOMPARE(ids(r.neighbours()), (Ids{1, 0}));
    // The first few name their ids, one line counts the rest.
    QCOMPARE(caughtWarnings.size(), 11);
    QCOMPARE(caughtWarnings.filter(QStringLiteral("bad vertice id")).size(), 10);
    // Ten warnings name an id, so the closing line counts 4000000 - 10 = 3999990 more.
    QCOMPARE(caughtWarnings.last(),
             QStringLiteral("zebDistributedGraphReader: %1 more bad vertex ids dropped in memory.graph").arg(bad - 10));
}

// One gzip member holding `text`, as gzip and zlib's gzwrite() write one.
static QByteArray gzipMember(const QByteArray &text)
{
    z_stream zs{};
    // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own.
    if (deflateInit2(&zs, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return QByteArray();
    // deflateBound() is asked after the setup, so its answer includes the gzip wrapper. A buffer
    // of that size lets a single deflate() call with Z_FINISH complete, and the array is cut to
    // the bytes really written afterwards.
    QByteArray member(int(deflateBound(&zs, uLong(text.size()))), Qt::Uninitialized);
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(text.constData()));
    zs.avail_in = uInt(text.size());
    zs.next_out = reinterpret_cast<Bytef *>(member.data());
    zs.avail_out = uInt(member.size());
    const int status = deflate(&zs, Z_FINISH);
    member.resize(int(zs.total_out));
    deflateEnd(&zs);
    // Empty text still gives a header and a trailer, so an empty result means failure and nothing
    // else.
    return status == Z_STREAM_END ? member : QByteArray();
}

// A ring of 2000 vertices with chords, as METIS text.
static QByteArray ringGraph()
{
    const int n = 2000;
    QByteArray text = QByteArray::number(n) + ' ' + QByteArray::number(2 * n) + '\n';
    for (int v = 0; v < n; ++v) {
        // The steps come in opposite pairs, 1 with n - 1 and 7 with n - 7, so an edge is listed at
        // both ends: 4 entries for each of n vertices make the 2n edges of the header. Vertex 1
        // gets the line "2 2000 8 1994". The step n - 7 must stay last because it ends the line.
        for (int step : {1, n - 1, 7, n - 7})
            text += QByteArray::number((v + step) % n + 1) + (step == n - 7 ? '\n' : ' ');
    }
    return text;
}

static bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // QFile buffers its writes, so flush() is part of the result; without it a full disk could go
    // unnoticed here.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

void tst_zebDistributedGraphReader::gzipMembers_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("format");
    // Where each member after the first begins in the text; a cut repeated
    // makes an empty member.
    QTest::addColumn<QVector<int>>("cuts");
    // Bytes after the last member, and the warning or error they give.
    QTest::addColumn<QByteArray>("tail");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<QString>("error");

    const int metis = Reader::UndirectedMetis;
    const QByteArray ring = ringGraph();
    // After 1000 rounds this is the offset just past the header and 999 vertex lines, where the
    // line of vertex 1000 begins.
    int lineEnd = 0;
    for (int line = 0; line < 1000; ++line)
        lineEnd = ring.indexOf('\n', lineEnd) + 1;
    // Vertex 1000's line starts with 1001, so this cut leaves "100" in one member and "1" in the
    // next. A reader that ended a number or a line at the member's end would see other ids.
    const int inLine = lineEnd + 3;
    QVector<int> every500;
    for (int at = 500; at < ring.size(); at += 500)
        every500 << at;
    QFile mtxFile(QStringLiteral(ZEB_GRAPH_FIXTURES) + "/grid12.mtx");
    QVERIFY(mtxFile.open(QIODevice::ReadOnly));
    const QByteArray mtx = mtxFile.readAll();
    QVector<int> everyLine;
    // indexOf() gives -1 when no line end is left, which makes at 0 and stops the loop. A line end
    // at the very end of the text adds no cut either.
    for (int at = mtx.indexOf('\n') + 1; at > 0 && at < mtx.size(); at = mtx.indexOf('\n', at) + 1)
        everyLine << at;
    const QString ignored = QStringLiteral("bytes after the last gzip member ignored");

    QTest::newRow("two members, cut at a line end") << ring << metis << QVector<int>{lineEnd} << QByteArray() << QString() << QString();
    QTest::newRow("two members, cut inside a line") << ring << metis << QVector<int>{inLine} << QByteArray() << QString() << QString();
    QTest::newRow("two members, cut inside the header") << ring << metis << QVector<int>{2} << QByteArray() << QString() << QString();
    QTest::newRow("a member every 500 bytes") << ring << metis << every500 << QByteArray() << QString() << QString();
    // gzipMembers() adds the text's size as the final cut, so two equal cuts give an empty piece
    // in the middle, a cut at 0 one at the front, and a cut at the size one at the end.
    QTest::newRow("an empty member between two") << ring << metis << QVector<int>{inLine, inLine} << QByteArray() << QString() << QString();
    QTest::newRow("an empty member first") << ring << metis << QVector<int>{0} << QByteArray() << QString() << QString();
    QTest::newRow("an empty member last") << ring << metis << QVector<int>{inLine, ring.size()} << QByteArray() << QString() << QString();
    QTest::newRow("Matrix Market, a member per line")
        << mtx << int(Reader::MatrixMarketCoordinate) << everyLine << QByteArray() << QString() << QString();
    // What follows the last member and does not begin another is no part of
    // the graph: read as before, and said.
    QTest::newRow("trailing garbage") << ring << metis << QVector<int>{inLine} << QByteArray("junk\n1 2 3\n")
                                      << QStringLiteral("11 %1").arg(ignored) << QString();
    QTest::newRow("trailing zero bytes") << ring << metis << QVector<int>{inLine} << QByteArray(512, '\0')
                                         << QStringLiteral("512 %1").arg(ignored) << QString();
    // A gzip member starts with the two bytes 1f 8b. The first of them alone does not begin a
    // member, so it counts as trailing bytes; with both present, as in the next row, it is a
    // damaged member.
    QTest::newRow("one byte after the last member") << ring << metis << QVector<int>{inLine} << QByteArray("\x1f")
                                                    << QStringLiteral("1 %1").arg(ignored) << QString();
    // A member that begins and is damaged is an error, as for zcat.
    QTest::newRow("a damaged member") << ring << metis << QVector<int>{inLine} << QByteArray("\x1f\x8bxxxxxxxxxxxxxxxxxx")
                                      << QString() << QStringLiteral("cannot read: Internal zlib error when decompressing");
    // Twelve bytes hold the 10-byte gzip header and the start of the data, so the member begins
    // properly and then stops.
    QTest::newRow("a truncated member") << ring << metis << QVector<int>{inLine} << gzipMember("1 2\n").left(12)
                                        << QString() << QStringLiteral("the compressed stream is truncated");
}

// A file of several gzip members reads as the text they hold together, as
// zcat reads it: the same graph as one member gives.
void tst_zebDistributedGraphReader::gzipMembers()
{
    QFETCH(QByteArray, text);
    QFETCH(int, format);
    QFETCH(QVector<int>, cuts);
    QFETCH(QByteArray, tail);
    QFETCH(QString, warning);
    QFETCH(QString, error);
    QTemporaryDir dir;
    const bool values = format == Reader::MatrixMarketCoordinate;
    const QString single = dir.filePath(QStringLiteral("single.graph.gz"));
    QVERIFY(writeFile(single, gzipMember(text)));
    // The single-member file is the yardstick, so it has to be read without error before anything
    // is compared with it.
    Reader expected;
    QVERIFY2(expected.readFile(single, format, values), qPrintable(expected.errorString()));

    QByteArray members;
    int from = 0;
    // Each piece runs from the previous cut to this one, so the cuts must not go down. The added
    // last cut takes the rest of the text; with no cuts there would be one member.
    for (int cut : cuts + QVector<int>{text.size()}) {
        const QByteArray member = gzipMember(text.mid(from, cut - from));
        QVERIFY(!member.isEmpty());
        members += member;
        from = cut;
    }
    const QString path = dir.filePath(QStringLiteral("members.graph.gz"));
    QVERIFY(writeFile(path, members + tail));

    // A plain string must equal the whole warning, path and byte count included, while the pattern
    // used for errors below needs to match a part of the message.
    if (!warning.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("zebDistributedGraphReader: %1: %2").arg(path, warning)));
    if (!error.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(error)));
    Reader r;
    const bool ok = r.readFile(path, format, values);
    if (!error.isEmpty()) {
        // Thousands of vertices were already read from the member before the damaged one, yet the
        // reader must report failure and give none of them back.
        QVERIFY(!ok);
        QVERIFY2(r.errorString().startsWith(path) && r.errorString().contains(error), qPrintable(r.errorString()));
        QCOMPARE(r.vertexCount(), 0LL);
        return;
    }
    QVERIFY2(ok, qPrintable(r.errorString()));
    QCOMPARE(r.vertexCount(), expected.vertexCount());
    QCOMPARE(r.offsets(), expected.offsets());
    QCOMPARE(r.neighbours(), expected.neighbours());
    QCOMPARE(r.values(), expected.values());
}

// Nothing here opens a window, so a core application is enough and the test runs without a
// display.
QTEST_GUILESS_MAIN(tst_zebDistributedGraphReader)
#include "tst_zebDistributedGraphReader.moc"
