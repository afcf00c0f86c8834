#pragma once

#include "document/LineEnding.h"
#include "settings/ConnectionParameters.h"

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <optional>

// A saved SQL document's file: UTF-8 text behind the stored-settings header (the connection, the
// statement parameters and the document's options). The text is held with LF line breaks and
// written with those of the file it was read from.
struct SqlDocumentFile {
    QString text;
    LineEnding lineEnding = LineEnding::Lf;
    // The file had a readable header; what it held is below.
    bool hasSettings = false;
    // Null for a header written without a connection.
    ConnectionParametersPtr parameters;
    std::optional<QVariantMap> arguments;
    std::optional<QVariantMap> options;

    // Bytes that are not UTF-8 are refused with the reason in error, never read as an empty text.
    static std::optional<SqlDocumentFile> read(const QByteArray &data, QString *error);
    // The options are stamped with who created and modified the file, and when.
    static QByteArray write(const QString &text, const ConnectionParameters *parameters,
                            const QVariantMap &arguments, QVariantMap &options, LineEnding lineEnding);
};
