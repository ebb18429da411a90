#include "zebItemListDelegateUnhtmlize.h"

#include <QTextDocument>
#include <QXmlStreamReader>

QString zebItemListDelegateUnhtmlize(const QString &text)
{
    QString result;
    QXmlStreamReader reader(text);
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::Characters)
            result += reader.text();
    }
    if (!reader.hasError())
        return result;
    // Descriptions are HTML, not XML ("<br>", "&nbsp;", bare text): rather
    // than cutting the text at the first spot an XML reader rejects, take
    // the whole of it as Qt's HTML reader sees it, on the one line a row has.
    QTextDocument document;
    document.setHtml(text);
    QString plain = document.toPlainText();
    for (QChar &c : plain) {
        if (c == QLatin1Char('\n') || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    }
    return plain;
}
