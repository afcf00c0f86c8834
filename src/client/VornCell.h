#pragma once

#include <QAnyStringView>
#include <QByteArray>
#include <QString>

#include <optional>
#include <type_traits>

// One cell of a fetched row as the backend shows it: SQL NULL, text, a character large object (with its
// text, which may be NULL) or a binary value (which may be NULL). The text is a view into the row's
// storage (Latin-1 or UTF-16): it lives as long as the VornRow it came from. A binary value's text is its
// size (a number written as the backend writes numbers: seven bits to a character, lowest first, 0x80
// marking more) followed by its first bytes, one character each; empty when the backend knows neither.
struct VornCell {
    enum class Kind : quint8 { Null, Text, CharacterLob, CharacterLobNull, Binary, BinaryNull };

    Kind kind = Kind::Null;
    QAnyStringView text;

    // The text of a text cell or a character large object (an empty text stays apart from NULL); a null
    // string for every NULL and binary value.
    QString string() const
    {
        if (kind != Kind::Text && kind != Kind::CharacterLob)
            return QString();
        if (text.isEmpty())
            return QStringLiteral("");
        // Converted here by the storage's own kind: the grid converts every cell it shows, and the general
        // conversion is a call that asks the kind again.
        return text.visit([](auto view) {
            if constexpr (std::is_same_v<decltype(view), QLatin1StringView>)
                return QString::fromLatin1(view.data(), view.size());
            else
                return view.toString();
        });
    }

    // What is known of a binary value: its size in bytes (-1 when not known) and its first bytes (all of
    // them when they are as many as the size).
    struct Bytes {
        qint64 size = -1;
        QByteArray first;
    };
    // The bytes of a binary value that is not NULL; none for every other cell.
    std::optional<Bytes> binary() const
    {
        if (kind != Kind::Binary)
            return std::nullopt;
        const QString packed = text.toString();
        Bytes bytes;
        qsizetype position = 0;
        qint64 size = 0;
        for (int shift = 0; position < packed.size() && shift < 63; shift += 7) {
            const char16_t part = packed.at(position++).unicode();
            size |= qint64(part & 0x7F) << shift;
            if (part < 0x80) {
                bytes.size = size;
                break;
            }
        }
        if (bytes.size >= 0)
            bytes.first = packed.mid(position).toLatin1();
        return bytes;
    }
};
