#include "zebLogLineBytes_p.h"

#include <QTextCodec>

namespace {

struct Prepared
{
    // The string the bytes were made from: its storage and length, which a
    // destination compares with the line it is handed.
    const QChar *source = nullptr;
    int size = -1;
    QByteArray bytes;
};

Prepared &prepared()
{
    thread_local Prepared p;
    return p;
}

// Asked for every line: a program may change the locale's codec.
bool localeIsUtf8()
{
    const QTextCodec *codec = QTextCodec::codecForLocale();
    return codec && codec->mibEnum() == 106;
}

// UTF-16 to UTF-8 into storage that is kept between lines. False for text
// with surrogates: those (rare in a log) go through Qt's own conversion,
// which also decides what an unpaired one becomes.
bool encodeUtf8(const QString &line, QByteArray &out)
{
    const int n = line.size();
    const ushort *s = line.utf16();
    out.resize(3 * n + 1);
    char *const begin = out.data();
    char *p = begin;
    for (int i = 0; i < n; ++i) {
        const ushort c = s[i];
        if (c < 0x80) {
            *p++ = char(c);
        } else if (c < 0x800) {
            *p++ = char(0xc0 | (c >> 6));
            *p++ = char(0x80 | (c & 0x3f));
        } else if (c >= 0xd800 && c < 0xe000) {
            return false;
        } else {
            *p++ = char(0xe0 | (c >> 12));
            *p++ = char(0x80 | ((c >> 6) & 0x3f));
            *p++ = char(0x80 | (c & 0x3f));
        }
    }
    *p++ = '\n';
    out.resize(int(p - begin));
    return true;
}

}

void zebLogLineBytes::prepare(const QString &line)
{
    Prepared &p = prepared();
    if (!localeIsUtf8() || !encodeUtf8(line, p.bytes)) {
        p.bytes = line.toLocal8Bit();
        p.bytes.append('\n');
    }
    p.source = line.constData();
    p.size = line.size();
}

const QByteArray *zebLogLineBytes::bytesFor(const QString &line)
{
    const Prepared &p = prepared();
    if (p.source == line.constData() && p.size == line.size() && p.source)
        return &p.bytes;
    return nullptr;
}

void zebLogLineBytes::clear()
{
    Prepared &p = prepared();
    p.source = nullptr;
    p.size = -1;
}
