#pragma once

#include "document/LineEnding.h"
#include "settings/ConnectionParameters.h"

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <optional>

// A saved SQL document's file: UTF-8 text behind the stored-settings header (the connection, the
// statement parameters and the document's options). The text is kept as the file has it, so that saving
// changes nothing the user did not change.
struct SqlDocumentFile {
    // The text behind the header as the file has it, every character and line break.
    QString textAsRead;
    LineEnding lineEnding = LineEnding::Lf;
    // The file starts with a UTF-8 byte order mark, which the text leaves out and saving writes again.
    bool byteOrderMark = false;
    // The file had a readable header; what it held is below.
    bool hasSettings = false;
    // Null for a header written without a connection.
    ConnectionParametersPtr parameters;
    std::optional<QVariantMap> arguments;
    std::optional<QVariantMap> options;

    // Bytes that are not UTF-8 are refused with the reason in error, never read as an empty text.
    static std::optional<SqlDocumentFile> read(const QByteArray &data, QString *error);
    // The options are stamped with who created and modified the file, and when. The text goes behind the
    // header as it is (in the file's line breaks); the header takes the line breaks of the style, and
    // a byte order mark goes in front of it when the file had one.
    static QByteArray write(const QString &fileText, const ConnectionParameters *parameters,
                            const QVariantMap &arguments, QVariantMap &options, LineEnding lineEnding,
                            bool byteOrderMark);
};
