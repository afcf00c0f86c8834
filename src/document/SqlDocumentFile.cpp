/*
 * Reads and writes a saved SQL document. Reading decodes strict UTF-8, records the byte order mark
 * and the style of the first line break, takes the stored-settings header from an LF copy of the
 * text, and keeps the rest of the text as the file has it. Writing stamps the options, renders the
 * header in the file's line-break style and puts it in front of the text, with the byte order mark
 * when asked for.
 */
#include "document/SqlDocumentFile.h"

#include "document/UntouchedText.h"
#include "settings/DocumentHelper.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QStringDecoder>

namespace
{

const QByteArray utf8ByteOrderMark = QByteArrayLiteral("\xEF\xBB\xBF");

// The current time in seconds as a double, with the milliseconds as its fraction, less a fixed
// offset.
double secondsSinceReferenceDate()
{
    return QDateTime::currentMSecsSinceEpoch() / 1000.0 - 978307200.0;
}

} // namespace

std::optional<SqlDocumentFile> SqlDocumentFile::read(const QByteArray &data, QString *error)
{
    // The whole array is decoded in one stateless pass; any invalid sequence sets hasError, so a
    // file that is not UTF-8 is refused rather than opened with replacement characters.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder.decode(data);
    if (decoder.hasError()) {
        if (error)
            *error = QCoreApplication::translate("document",
                                                 "The file is not a text file in UTF-8. Vorn opens SQL "
                                                 "documents only as UTF-8 text, so that nothing of it "
                                                 "is lost when it is saved again.");
        return std::nullopt;
    }
    SqlDocumentFile file;
    file.byteOrderMark = data.startsWith(utf8ByteOrderMark);
    file.lineEnding = lineEndingOf(decoded);
    QString text = withLfLineEndings(decoded);
    file.hasSettings =
        DocumentHelper::obtainStoredSettingsFromSql(text, file.parameters, file.arguments, file.options);
    // startOfHeldEnd finds where, in the decoded file, the part that matches the processed text
    // begins. When it is found, that raw tail keeps every original break; otherwise the LF text is
    // rewritten in the detected style, which turns mixed breaks into one style.
    const qsizetype start = UntouchedText::startOfHeldEnd(decoded, text);
    file.textAsRead = start >= 0 ? decoded.mid(start) : withLineEnding(text, file.lineEnding);
    // A header written without a connection holds an empty one, read as a connection to no server and
    // no database; the document then has none, rather than one it would try to open and show as "@ on".
    if (file.parameters && file.parameters->server().isEmpty() && file.parameters->database().isEmpty())
        file.parameters = nullptr;
    return file;
}

QByteArray SqlDocumentFile::write(const QString &fileText, const ConnectionParameters *parameters,
                                  const QVariantMap &arguments, QVariantMap &options, LineEnding lineEnding,
                                  bool byteOrderMark)
{
    // created and creator are set only once, while modified and modifier are renewed on every
    // write.
    if (!options.contains(QStringLiteral("created")))
        options.insert(QStringLiteral("created"), secondsSinceReferenceDate());
    if (!options.contains(QStringLiteral("creator")))
        options.insert(QStringLiteral("creator"), DocumentHelper::userFullName());
    options.insert(QStringLiteral("modified"), secondsSinceReferenceDate());
    options.insert(QStringLiteral("modifier"), DocumentHelper::userFullName());
    QString header;
    DocumentHelper::createStorageSettingsForSQL(header, parameters, arguments, options);
    // Only the header is converted; fileText goes in unchanged, so a CrLf file gets a CRLF header
    // in front of its text.
    const QByteArray text = (withLineEnding(header, lineEnding) + fileText).toUtf8();
    return byteOrderMark ? utf8ByteOrderMark + text : text;
}
